#include "EditorPrinting.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorLook.h"
#include "editor/PagePrinter.h"
#include "editor/PrintWindow.h"
#include "editor/TypedTextDevice.h"

#include <Qsci/qsciscintilla.h>

#include <QPainter>

namespace {

using Sci = QsciScintillaBase;

} // namespace

EditorPrinting::EditorPrinting(QsciScintilla &editor, const EditorBuffer &buffer,
                               const EditorLook &look)
    : m_editor(editor),
      m_buffer(buffer),
      m_look(look)
{
}

EditorPrinting::~EditorPrinting() = default;

long EditorPrinting::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

PrintOutcome EditorPrinting::print(TRichEdit98 &edit, QPrinter &printer,
                                   const QList<PlannedJob> &jobs, const PageSelection &pages,
                                   const std::function<bool(const PrintProgress &)> &between)
{
    // Words go whole to the next row where they can; a word wider than the page is broken
    // between characters, so nothing is ever cut at the right edge.
    sci(Sci::SCI_SETPRINTWRAPMODE, Sci::SC_WRAP_WORD);
    sci(Sci::SCI_SETPRINTCOLOURMODE, m_look.printColourMode());
    sci(Sci::SCI_SETPRINTMAGNIFICATION, 0);
    // A line in pieces prints whole, from a window of the text.
    const qint64 length = m_buffer.displayLength();
    if (m_buffer.positions().nextSoftBreak(0, length) < length)
        m_printWindow = std::make_unique<PrintWindow>(m_editor, m_buffer);
    const PrintOutcome outcome = PagePrinter(edit, pages, between).print(printer, jobs);
    m_printWindow.reset();
    return outcome;
}

qint64 EditorPrinting::layOutPage(QPainter &painter, const QRect &area, qint64 from, bool draw)
{
    TypedTextDevice device(painter);
    QPainter typed(&device);
    if (m_printWindow)
        return m_printWindow->layOutPage(typed, area, from, draw);
    return m_editor.SendScintilla(Sci::SCI_FORMATRANGE, draw, &typed, area, long(from),
                                  long(m_buffer.displayLength()));
}
