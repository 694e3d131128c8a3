#pragma once

#include "text/TextEdit.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class QsciScintillaBase;
class EditorBuffer;
class EditorClipboard;

/// The selection and the caret of the editing control in characters, and their lines and
/// columns: Scintilla's display positions converted through the buffer (see TRichEdit98).
class EditorSelection
{
public:
    EditorSelection(QsciScintillaBase &editor, EditorBuffer &buffer, EditorClipboard &clipboard);

    /// The character at a display position.
    qint64 characterAt(qint64 displayPosition) const;

    /// Start of the selection (the caret), in characters from the start of the text.
    qint64 selStart() const;
    /// Puts the caret there and empties the selection.
    void setSelStart(qint64 position);
    /// The characters selected; of a rectangular selection those of each of its lines.
    qint64 selLength() const;
    /// Selects `length` characters from the selection start and scrolls them into view.
    void setSelLength(qint64 length);
    /// The selected text, its line breaks as the text holds them.
    QString selText() const;
    /// Replaces the selection, as one undo step, also in a read-only text. Line breaks in
    /// the text are kept as they are where the text keeps literal breaks, and become "\n"
    /// otherwise.
    void setSelText(const QString &text);
    void selectAll();
    /// Selects from anchor to caret (display positions) and offers it as the primary selection.
    void selectRange(qint64 anchor, qint64 caret);
    /// An empty selection at the display position, the column Up and Down go on from with it.
    void placeCaret(qint64 displayPosition);

    /// 0-based line of the selection start; setting it keeps the column where the line is
    /// long enough.
    int caretLine() const;
    void setCaretLine(int line);
    /// Selection start minus the start of its line.
    int caretColumn() const;
    void setCaretColumn(int column);

    /// Inserts s and a line break of the text's kind before line i (at the end when i is the
    /// line count), as one undo step, also in a read-only text.
    void insertLine(int i, const QString &s);
    /// Puts the caret at the start of line i (clamped to the text) and scrolls it into view,
    /// wrapped rows above it counted as the screen shows them.
    void goToLine(int i);
    /// Makes the edits of a journal on the text (see EditorBuffer::applyEdits) and puts the
    /// caret where the last one ended.
    bool applyEdits(const QList<TextEdit> &edits);

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    void moveCaret(int line, int column);

    QsciScintillaBase &m_editor;
    EditorBuffer &m_buffer;
    EditorClipboard &m_clipboard;
};
