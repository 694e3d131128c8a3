/*
 * Lays out each page in a separate Scintilla view that holds only the text from the page's start
 * on. The constructor copies the editor's look once, so later changes of its settings do not reach
 * the view. Each call of layOutPage fills the view afresh and needs nothing from the page before.
 */
#include "PrintWindow.h"

#include "editor/EditorBuffer.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdint>

namespace {

using Sci = QsciScintillaBase;

// Far more than a page holds, far less than Scintilla lays out slowly.
constexpr qint64 windowLength = 64 * 1024;

// What the printed text looks like: the editor's font, colours, tabs and print settings.
constexpr unsigned int copiedSettings[][2] = {
    {Sci::SCI_GETTABWIDTH, Sci::SCI_SETTABWIDTH},
    {Sci::SCI_GETVIEWWS, Sci::SCI_SETVIEWWS},
    {Sci::SCI_GETPRINTWRAPMODE, Sci::SCI_SETPRINTWRAPMODE},
    {Sci::SCI_GETPRINTCOLOURMODE, Sci::SCI_SETPRINTCOLOURMODE},
    {Sci::SCI_GETPRINTMAGNIFICATION, Sci::SCI_SETPRINTMAGNIFICATION},
};

} // namespace

PrintWindow::PrintWindow(QsciScintilla &editor, const EditorBuffer &buffer)
    : m_buffer(buffer), m_view(std::make_unique<QsciScintilla>())
{
    QsciScintilla &view = *m_view;
    view.SendScintilla(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
    // Each page clears and refills the view, which would otherwise pile up as undo steps.
    view.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    view.setFont(editor.font());
    for (const unsigned int message : {Sci::SCI_STYLESETFORE, Sci::SCI_STYLESETBACK}) {
        const unsigned int get = message == Sci::SCI_STYLESETFORE ? Sci::SCI_STYLEGETFORE
                                                                  : Sci::SCI_STYLEGETBACK;
        view.SendScintilla(message, Sci::STYLE_DEFAULT,
                           editor.SendScintilla(get, Sci::STYLE_DEFAULT));
    }
    // Gives every style the default one's look, so it has to come after the colours are set.
    view.SendScintilla(Sci::SCI_STYLECLEARALL);
    for (const auto &[get, set] : copiedSettings)
        view.SendScintilla(set, static_cast<unsigned long>(editor.SendScintilla(get)));
}

PrintWindow::~PrintWindow() = default;

qint64 PrintWindow::layOutPage(QPainter &painter, const QRect &area, qint64 from, bool draw)
{
    const QByteArray text =
        m_buffer.bytes(from, std::min(m_buffer.byteLength(), from + windowLength));
    m_view->SendScintilla(Sci::SCI_CLEARALL);
    m_view->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(text.size()), text.constData());
    // Scintilla answers with a position in the window, which `from` turns into one of the text: a
    // page from 100000 that takes 3000 bytes gives 103000.
    return from + m_view->SendScintilla(Sci::SCI_FORMATRANGE, draw, &painter, area, 0L,
                                        long(text.size()));
}
