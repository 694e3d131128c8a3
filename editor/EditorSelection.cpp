#include "EditorSelection.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorClipboard.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

} // namespace

EditorSelection::EditorSelection(QsciScintillaBase &editor, EditorBuffer &buffer,
                                 EditorClipboard &clipboard)
    : m_editor(editor),
      m_buffer(buffer),
      m_clipboard(clipboard)
{
}

long EditorSelection::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

qint64 EditorSelection::characterAt(qint64 displayPosition) const
{
    return m_buffer.characterPosition(m_buffer.textPosition(displayPosition));
}

qint64 EditorSelection::selStart() const { return characterAt(sci(Sci::SCI_GETSELECTIONSTART)); }

void EditorSelection::setSelStart(qint64 position)
{
    placeCaret(m_buffer.displayPosition(m_buffer.bytePosition(position)));
}

// Up and Down keep the column they were last given, so that they pass short lines: a caret
// the program puts somewhere gives them its own.
void EditorSelection::placeCaret(qint64 displayPosition)
{
    sci(Sci::SCI_GOTOPOS, displayPosition);
    sci(Sci::SCI_CHOOSECARETX);
}

qint64 EditorSelection::selLength() const
{
    if (!sci(Sci::SCI_SELECTIONISRECTANGLE)) {
        const qint64 start = m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONSTART));
        const qint64 end = m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONEND));
        // On one line, as every caret is, its characters are counted: no index of the lines.
        if (m_buffer.lineOfByte(start) == m_buffer.lineOfByte(end))
            return m_buffer.charactersIn(start, end);
        return m_buffer.characterPosition(end) - m_buffer.characterPosition(start);
    }
    // No line break lies inside a line's piece: Scintilla counts its characters.
    qint64 length = 0;
    for (long i = 0; i < sci(Sci::SCI_GETSELECTIONS); ++i) {
        length += m_buffer.charactersIn(m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONNSTART, i)),
                                         m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONNEND, i)));
    }
    return length;
}

void EditorSelection::setSelLength(qint64 length)
{
    const qint64 start = sci(Sci::SCI_GETSELECTIONSTART);
    const qint64 endByte = m_buffer.bytePosition(characterAt(start) + length);
    const qint64 end = std::max(start, m_buffer.displayEnd(endByte));
    selectRange(start, end);
    sci(Sci::SCI_SCROLLRANGE, start, end);
}

// Scintilla's own ways of selecting copy the whole selection for the X11 primary selection at
// once (a large one costs seconds and twice its size in memory); this one leaves that to the
// primary selection, which reads the text when it is asked for.
void EditorSelection::selectRange(qint64 anchor, qint64 caret)
{
    sci(Sci::SCI_SETSELECTION, caret, anchor);
    sci(Sci::SCI_SETSELECTIONNCARET, 0, caret);
    sci(Sci::SCI_CHOOSECARETX);
    if (anchor != caret)
        m_clipboard.select(std::min(anchor, caret), std::max(anchor, caret));
}

QString EditorSelection::selText() const
{
    return QString::fromUtf8(m_buffer.displayedBytes(sci(Sci::SCI_GETSELECTIONSTART),
                                                      sci(Sci::SCI_GETSELECTIONEND)));
}

void EditorSelection::setSelText(const QString &text)
{
    const qint64 end = m_buffer.replace(m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONSTART)),
                                         m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONEND)),
                                         m_buffer.bytesOf(text));
    placeCaret(m_buffer.displayPosition(end));
}

void EditorSelection::selectAll() { selectRange(0, m_buffer.displayLength()); }

int EditorSelection::caretLine() const
{
    return int(m_buffer.lineOfByte(m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONSTART))));
}

void EditorSelection::setCaretLine(int line)
{
    if (line < 0)
        return;
    const int column = caretColumn();
    moveCaret(std::min(line, int(m_buffer.byteLines()) - 1), column);
}

int EditorSelection::caretColumn() const
{
    const qint64 position = m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONSTART));
    return int(m_buffer.charactersIn(m_buffer.lineByteStart(m_buffer.lineOfByte(position)),
                                      position));
}

void EditorSelection::setCaretColumn(int column)
{
    if (column >= 0)
        moveCaret(caretLine(), column);
}

// Caret to a column of a line, or to the line's end when it is shorter.
void EditorSelection::moveCaret(int line, int column)
{
    const qint64 start = m_buffer.lineByteStart(line);
    const qint64 length = m_buffer.charactersIn(start, m_buffer.lineByteEnd(line));
    const qint64 target = m_buffer.characterPosition(start) + std::min<qint64>(column, length);
    placeCaret(m_buffer.displayPosition(m_buffer.bytePosition(target)));
}

void EditorSelection::insertLine(int i, const QString &s)
{
    const qint64 end = m_buffer.insertLine(i, s);
    if (end >= 0)
        placeCaret(m_buffer.displayPosition(end));
}

void EditorSelection::goToLine(int i)
{
    const qint64 line = std::clamp<qint64>(i, 0, m_buffer.byteLines() - 1);
    sci(Sci::SCI_GOTOLINE, m_buffer.positions().firstDisplayLine(line));
    sci(Sci::SCI_CHOOSECARETX);
}

bool EditorSelection::applyEdits(const QList<TextEdit> &edits)
{
    if (!m_buffer.applyEdits(edits))
        return false;
    if (!edits.isEmpty()) {
        const TextEdit &last = edits.last();
        placeCaret(m_buffer.displayPosition(last.position + last.inserted.size()));
    }
    return true;
}
