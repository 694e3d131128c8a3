/*
 * Makes keys, input methods and drops work in a text whose long lines are held in pieces, so that
 * soft breaks do not act as characters. Caret keys are worked out here and moved directly. Edits
 * that could join pieces, lengthen one too far or leave a soft break beside a real one are sent on
 * to the control by deliverAndCut(), which then has SoftBreakCutter cut the touched lines anew.
 * Each take() returns true when the event has been dealt with and must not be handled again.
 */
#include "PieceKeys.h"

#include "editor/EditorBuffer.h"
#include "editor/SoftBreakCutter.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

using Sci = QsciScintillaBase;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

long PieceKeys::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

// Caret keys come before the read-only check, since they work in a text that may not be edited.
// Even when this returns false the caret may have moved, by leaveBreaks(), ready for the control
// to delete.
bool PieceKeys::take(QKeyEvent &key)
{
    const qint64 length = m_buffer.displayLength();
    if (m_buffer.literalBreaks() || m_buffer.positions().nextSoftBreak(0, length) == length)
        return false;
    // Arrow, Home and End keys on the keypad carry this modifier and should count as plain.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = !(modifiers & ~Qt::ShiftModifier);
    const bool extend = modifiers & Qt::ShiftModifier;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        return plain && stepOverBreak(key.key() == Qt::Key_Right, extend);
    case Qt::Key_Home:
    case Qt::Key_End:
        return plain && toLineEdge(key.key() == Qt::Key_End, extend);
    default:
        break;
    }
    if (m_buffer.isReadOnly())
        return false;
    // Has to run before needsCut(), which looks at the selection this may move.
    const bool deleting = key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
    if (deleting && sci(Sci::SCI_GETSELECTIONEMPTY))
        leaveBreaks(key.key() == Qt::Key_Delete);
    if (!needsCut(key))
        return false;
    deliverAndCut(key);
    return true;
}

// Passes the soft breaks at the caret and one character more, so that one key press moves one
// character of text. With a soft break at 3 and the caret there, Right goes to 4 and on to 5 past
// a one-byte character. Where no soft break adjoins the caret, or no text lies beyond it, the
// control moves the caret itself.
bool PieceKeys::stepOverBreak(bool right, bool extend)
{
    const qint64 caret = sci(Sci::SCI_GETCURRENTPOS);
    // An arrow without Shift only collapses a selection, which the control does.
    if (!extend && !sci(Sci::SCI_GETSELECTIONEMPTY))
        return false;
    const TextPositions &positions = m_buffer.positions();
    qint64 target = caret;
    if (right) {
        while (positions.isSoftBreak(target))
            ++target;
        if (target == caret || target >= m_buffer.displayLength())
            return false;
        target = sci(Sci::SCI_POSITIONAFTER, target);
    } else {
        while (target > 0 && positions.isSoftBreak(target - 1))
            --target;
        if (target == caret || target == 0)
            return false;
        target = sci(Sci::SCI_POSITIONBEFORE, target);
    }
    moveTo(target, extend);
    return true;
}

// Goes to the edge of the whole text line rather than of the piece the caret is in. A line held in
// one piece is left to the control.
bool PieceKeys::toLineEdge(bool end, bool extend)
{
    const qint64 caret = sci(Sci::SCI_GETCURRENTPOS);
    const qint64 line = m_buffer.lineOfByte(m_buffer.textPosition(caret));
    const qint64 start = m_buffer.displayPosition(m_buffer.lineByteStart(line));
    const qint64 stop = m_buffer.displayEnd(m_buffer.lineByteEnd(line));
    if (m_buffer.positions().softBreaksIn(start, stop) == 0)
        return false;
    if (end) {
        moveTo(stop, extend);
        return true;
    }
    // As Scintilla's Home: to the line's first character that is no blank, from there to its
    // start.
    const QByteArrayView first = m_buffer.displayView(start, m_buffer.positions().nextSoftBreak(start, stop));
    // Only the first piece is searched, so a very long line costs little. For a line at 100 with
    // four blanks, Home goes from 250 to 104, from 104 to 100, and from 100 back to 104.
    qsizetype blanks = 0;
    while (blanks < first.size() && isBlank(first[blanks]))
        ++blanks;
    const qint64 text = start + blanks;
    moveTo(caret == text ? start : text, extend);
    return true;
}

void PieceKeys::moveTo(qint64 caret, bool extend)
{
    // SCI_SETSELECTION keeps the anchor but does not scroll, unlike SCI_GOTOPOS, so the caret is
    // brought into view separately.
    if (extend) {
        sci(Sci::SCI_SETSELECTION, caret, sci(Sci::SCI_GETANCHOR));
        sci(Sci::SCI_SCROLLCARET);
    } else {
        sci(Sci::SCI_GOTOPOS, caret);
    }
    // Makes later Up and Down keys keep to the new column instead of the one before the move.
    sci(Sci::SCI_CHOOSECARETX);
}

// Without this, Backspace or Delete beside a soft break would remove the break and no character of
// the text. With a soft break at 3, Backspace at 4 first moves the caret to 3 and then deletes
// what lies before it.
void PieceKeys::leaveBreaks(bool forward)
{
    const TextPositions &positions = m_buffer.positions();
    qint64 caret = sci(Sci::SCI_GETCURRENTPOS);
    const qint64 from = caret;
    if (forward) {
        while (positions.isSoftBreak(caret))
            ++caret;
    } else {
        while (caret > 0 && positions.isSoftBreak(caret - 1))
            --caret;
    }
    if (caret != from)
        sci(Sci::SCI_SETEMPTYSELECTION, caret);
}

bool PieceKeys::needsCut(const QKeyEvent &key) const
{
    const qint64 start = sci(Sci::SCI_GETSELECTIONSTART);
    const qint64 end = sci(Sci::SCI_GETSELECTIONEND);
    const TextPositions &positions = m_buffer.positions();
    // Ctrl and Alt combinations are left out, as they are commands rather than typed text.
    const bool typing = !key.text().isEmpty() && key.text().front().isPrint()
                        && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool lineBreak = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    const bool deleting = key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete;
    if (!typing && !lineBreak && !deleting)
        return false;
    // Pieces join, or a soft break would stand next to the line break.
    if (positions.softBreaksIn(start, end) > 0)
        return true;
    if (lineBreak)
        return (start > 0 && positions.isSoftBreak(start - 1)) || positions.isSoftBreak(end);
    // Typing into a shorter piece cannot make it too long yet, so the control takes such keys
    // directly.
    return typing && sci(Sci::SCI_LINELENGTH, sci(Sci::SCI_LINEFROMPOSITION, start))
                         >= SoftBreakCutter::longestPiece;
}

// Only committed text goes into the document for good; an event that merely changes the
// composition is left alone. The length is not checked first, as a commit may bring many
// characters.
bool PieceKeys::take(QInputMethodEvent &input)
{
    if (m_buffer.literalBreaks() || m_buffer.isReadOnly() || input.commitString().isEmpty())
        return false;
    deliverAndCut(input);
    return true;
}

// The viewport is the receiver, being the widget that drops arrive at.
bool PieceKeys::take(QDropEvent &drop)
{
    if (m_buffer.literalBreaks() || m_buffer.isReadOnly())
        return false;
    deliverAndCut(drop, m_editor.viewport());
    return true;
}

// sendEvent() returns only after the control has made its edit, so the positions read afterwards
// show the result. The undo action joins that edit and the cut. m_delivering stays set throughout,
// marking the event as one sent from here.
void PieceKeys::deliverAndCut(QEvent &event, QObject *receiver)
{
    m_delivering = true;
    // Kept from before the edit, as the edit may move it either way: typing at 50 leaves the caret
    // at 51, Backspace at 49. The smaller of old and new start covers both.
    const qint64 start = sci(Sci::SCI_GETSELECTIONSTART);
    sci(Sci::SCI_BEGINUNDOACTION);
    QCoreApplication::sendEvent(receiver ? receiver : &m_editor, &event);
    // What went in is selected (a drop) or ends at the caret.
    const qint64 from = std::min<qint64>(start, sci(Sci::SCI_GETSELECTIONSTART));
    const qint64 to = std::max(sci(Sci::SCI_GETCURRENTPOS), sci(Sci::SCI_GETSELECTIONEND));
    // Starting one position earlier takes in a soft break directly before the edit.
    SoftBreakCutter(m_editor, m_buffer).cutLines(std::max<qint64>(0, from - 1), to);
    sci(Sci::SCI_ENDUNDOACTION);
    m_delivering = false;
}
