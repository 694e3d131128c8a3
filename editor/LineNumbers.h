#pragma once

#include <QObject>

class QsciScintilla;
class EditorBuffer;
class EditorLook;

/// The numbers in the line-number margin where the document holds long lines in pieces (see
/// TextPositions): Scintilla would number the pieces, so the margin shows text instead, the
/// number of the text's line on its first piece and nothing on the pieces that go on with
/// it. Only the lines on the screen get their text, so that a large text costs nothing.
class LineNumbers : public QObject
{
    Q_OBJECT

public:
    LineNumbers(QsciScintilla *editor, const EditorLook &look, const EditorBuffer &buffer);

    /// The lines on the screen, or the margin's kind, may have changed.
    void update();
    /// The text beside a line of the document, where the margin shows texts.
    QByteArray textOf(long displayLine) const;

private:
    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;

    QsciScintilla *m_editor;
    const EditorLook &m_look;
    const EditorBuffer &m_buffer;
    // The margin shows the texts set here rather than Scintilla's numbers.
    bool m_texts = false;
};
