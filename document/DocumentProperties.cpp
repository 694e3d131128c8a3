/*
 * Answers the Properties dialog from the live document and editing control, fetching each value
 * when asked and storing none.
 */
#include "DocumentProperties.h"

#include "document/DocumentFormat.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "text/Encodings.h"

QString DocumentProperties::filePath() const { return m_document.path(); }

int DocumentProperties::lineCount() const
{
    return m_edit.wordWrap() ? m_edit.displayLineCount() : m_edit.lineCount();
}

// A view, not a copy: it must not be kept past the next change of the buffer.
QByteArrayView DocumentProperties::text() const { return m_edit.buffer().textView(); }

bool DocumentProperties::literalBreaks() const { return m_edit.buffer().literalBreaks(); }

QString DocumentProperties::encoding() const { return encodingName(m_document.format().encoding); }

QString DocumentProperties::lineBreaks() const { return lineBreaksText(m_document.format()); }
