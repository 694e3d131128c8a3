/*
 * Hands the tab settings to Scintilla and makes Return carry the indent on to the new line.
 * apply() stores the settings and passes the tab ones to the document the control holds. newLine()
 * takes the indent from the buffer, in text positions, then edits through Scintilla, in display
 * positions, and has SoftBreakCutter go over the lines it touched.
 */
#include "Indentation.h"

#include "editor/EditorBuffer.h"
#include "editor/SoftBreakCutter.h"
#include "platform/ViewSettings.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// The start of a line is read in pieces of this size: a line of megabytes costs no copy.
constexpr qint64 indentPiece = 256;

bool isReturn(const QKeyEvent &key)
{
    // Scintilla makes a line break of Return with Shift as well.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
           && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

Indentation::Indentation(QsciScintilla &editor, EditorBuffer &buffer)
    : m_editor(editor), m_buffer(buffer)
{
}

long Indentation::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void Indentation::apply(const ViewSettings &settings)
{
    m_tabWidth = settings.tabWidth;
    m_insertSpaces = settings.insertSpaces;
    m_autoIndent = settings.autoIndent;
    applyToText();
}

void Indentation::applyToText()
{
    sci(Sci::SCI_SETTABWIDTH, m_tabWidth);
    sci(Sci::SCI_SETUSETABS, m_insertSpaces ? 0 : 1);
}

// A false result comes before anything is changed, so the caller can still let the control handle
// the key.
bool Indentation::newLine(const QKeyEvent &key)
{
    if (!m_autoIndent || !isReturn(key) || m_buffer.isReadOnly())
        return false;
    // Both positions are taken before the edit, because SCI_NEWLINE replaces the selection.
    const qint64 selectionStart = sci(Sci::SCI_GETSELECTIONSTART);
    const qint64 start = m_buffer.textPosition(selectionStart);
    QByteArray indent;
    for (qint64 from = m_buffer.lineByteStart(m_buffer.lineOfByte(start)); from < start;
         from += indentPiece) {
        // Capped at the selection start: with the caret between the two tabs of an indent, only
        // one tab is kept. 600 blanks before the caret are read as 256, 256 and 88.
        const QByteArray piece = m_buffer.bytes(from, std::min(start, from + indentPiece));
        const auto blank = std::find_if(piece.cbegin(), piece.cend(),
                                        [](char c) { return c != ' ' && c != '\t'; });
        indent.append(piece.cbegin(), blank - piece.cbegin());
        if (blank != piece.cend())
            break;
    }
    sci(Sci::SCI_BEGINUNDOACTION);
    // This leaves the caret at the start of the new line, where SCI_REPLACESEL then puts the
    // indent.
    sci(Sci::SCI_NEWLINE);
    if (!indent.isEmpty())
        m_editor.SendScintilla(Sci::SCI_REPLACESEL, 0UL, indent.constData());
    // A soft break next to the new line break goes (see TextPositions).
    SoftBreakCutter(m_editor, m_buffer)
        .cutLines(std::max<qint64>(0, selectionStart - 1), sci(Sci::SCI_GETCURRENTPOS));
    sci(Sci::SCI_ENDUNDOACTION);
    return true;
}
