#pragma once

#include <QtGlobal>

class QDropEvent;
class QObject;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QsciScintilla;
class EditorBuffer;

/// The keys of the editing control where its document holds a long line in pieces (see
/// TextPositions): they act on the text's own line, as if the soft breaks were not there.
/// Left and Right step over a soft break and a character at once; Home and End go to the
/// line's start and end, not the piece's; Backspace and Delete remove a character, not a
/// soft break; and a key that makes a piece too long, or joins pieces or puts a line break
/// next to a soft break, cuts the line anew within the key's undo step, as text from an
/// input method or a drop does.
class PieceKeys
{
public:
    PieceKeys(QsciScintilla &editor, EditorBuffer &buffer) : m_editor(editor), m_buffer(buffer) {}

    /// Acts on the key where the control would act on it otherwise; true when it was taken.
    bool take(QKeyEvent &key);
    /// Text that an input method puts in goes in as a key's, and may be long.
    bool take(QInputMethodEvent &input);
    /// So does text dropped on the view.
    bool take(QDropEvent &drop);
    /// True while a key taken here goes on to the control.
    bool isDelivering() const { return m_delivering; }

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    bool stepOverBreak(bool right, bool extend);
    bool toLineEdge(bool end, bool extend);
    /// Moves the caret off the soft breaks before it (or after it).
    void leaveBreaks(bool forward);
    /// Whether the key edits in a way that may leave a piece too long or a soft break next to
    /// a line break.
    bool needsCut(const QKeyEvent &key) const;
    /// The event goes to the control and the lines it touched are cut anew, as one undo step.
    void deliverAndCut(QEvent &event, QObject *receiver = nullptr);
    void moveTo(qint64 caret, bool extend);

    QsciScintilla &m_editor;
    EditorBuffer &m_buffer;
    bool m_delivering = false;
};
