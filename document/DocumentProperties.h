#pragma once

#include "dialogs/StatisticsForm.h"

class TextDocument;
class TRichEdit98;

/// What the Properties dialog reads of a document: its file, and its text as the editing
/// control holds and shows it.
class DocumentProperties : public PropertiesSource
{
public:
    DocumentProperties(const TextDocument &document, const TRichEdit98 &edit)
        : m_document(document), m_edit(edit)
    {
    }

    QString filePath() const override;
    /// With word wrap on, the rows on the screen are what the user sees as lines.
    int lineCount() const override;
    QByteArrayView text() const override;
    bool literalBreaks() const override;
    QString encoding() const override;
    QString lineBreaks() const override;

private:
    const TextDocument &m_document;
    const TRichEdit98 &m_edit;
};
