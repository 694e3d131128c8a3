#pragma once

#include <QRect>
#include <QtGlobal>

#include <memory>

class QPainter;
class QsciScintilla;
class EditorBuffer;

/// Pages of a text whose long lines the view shows in pieces (see TextPositions), laid out as
/// the lines are: each page from a window of the text that begins where the page does, in a
/// Scintilla document of its own that looks as the editor's does. The window holds more than
/// a page can, and its first line is laid out whole, so it is kept short of a long line.
class PrintWindow
{
public:
    PrintWindow(QsciScintilla &editor, const EditorBuffer &buffer);
    ~PrintWindow();

    /// As TRichEdit98::layOutPage, in byte positions of the text.
    qint64 layOutPage(QPainter &painter, const QRect &area, qint64 from, bool draw);

private:
    const EditorBuffer &m_buffer;
    std::unique_ptr<QsciScintilla> m_view;
};
