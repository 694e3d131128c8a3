#pragma once

#include "text/TextFile.h"

#include <QString>

#include <optional>

class DocumentCommandState;
class DocumentFile;
class DocumentHost;
class TextDocument;

/// Save and Save As of a document window, and the question before it closes with unsaved
/// changes. A saved document is unchanged, is the file it was saved as and goes first in
/// File > Reopen.
class DocumentSaving
{
public:
    DocumentSaving(TextDocument &document, DocumentFile &file, DocumentHost &host,
                   DocumentCommandState &commandState);

    /// Save: to the document's file, or, for a new document, as Save As does.
    bool save();
    /// Asks for a file name, starting at `name`'s folder and name when that folder exists,
    /// and saves there (SaveDocumentAs).
    bool saveAs(const QString &name, std::optional<TextEncoding> encoding = std::nullopt);
    /// Writes the text to the file `name` (a full path) (SaveDocument).
    bool saveTo(const QString &name, std::optional<TextEncoding> encoding = std::nullopt);
    /// With unsaved changes, asks whether to save them under the window's `caption`: false for
    /// Cancel, or when Yes did not save.
    bool askBeforeClose(const QString &caption);

private:
    TextDocument &m_document;
    DocumentFile &m_file;
    DocumentHost &m_host;
    DocumentCommandState &m_commandState;
};
