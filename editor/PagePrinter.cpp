/*
 * Prints the planned jobs while finding out page by page where the text breaks. print() hands each
 * job to the print backend, which calls back into printJob(); there printPlannedPages() decides
 * which pages are needed and asks for them through reach() and the printing callback. m_starts
 * holds the start of each page known so far and grows in layOut(), until m_allKnown says that the
 * last entry is the last page.
 */
#include "PagePrinter.h"

#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

PagePrinter::PagePrinter(TRichEdit98 &edit, const PageSelection &pages, const Between &between)
    : m_edit(edit),
      m_pages(pages),
      m_between(between),
      m_end(edit.buffer().byteLength()),
      m_allKnown(m_end == 0)
{
}

PrintOutcome PagePrinter::print(QPrinter &printer, const QList<PlannedJob> &jobs)
{
    // Summed before the first job starts, because the progress of every page is worked out from
    // the total.
    for (const PlannedJob &job : jobs)
        m_copies += job.copies;
    for (const PlannedJob &job : jobs) {
        const int copies = job.copies;
        const bool sent = printBackend().printJob(
            printer, job.title,
            [&](QPainter &painter, const QRect &area, const std::function<bool()> &newPage) {
                return printJob(painter, area, newPage, copies);
            });
        ++m_progress.job;
        if (!sent)
            break;
    }
    PrintOutcome outcome;
    // The count is given only when the end of the text was reached; 0 stands for not known.
    outcome.pageCount = m_allKnown ? int(m_starts.size()) : 0;
    if (m_cancelled)
        outcome.result = PrintOutcome::Cancelled;
    else if (m_progress.sheet == 0)
        outcome.result = PrintOutcome::NoPagesInRange;
    return outcome;
}

bool PagePrinter::printJob(QPainter &painter, const QRect &area,
                           const std::function<bool()> &newPage, int copies)
{
    int printed = 0;
    const PrintedPages text{
        [&](int page) { return reach(painter, area, page); },
        [this] { return int(m_starts.size()); },
        [&](int page) {
            m_progress = progressBeforePage(m_progress, m_pages, int(m_starts.size()),
                                            m_allKnown, m_copies, m_starts.at(page), m_end);
            // The user is asked before the new page is begun, so cancelling leaves no blank sheet
            // behind. The first sheet needs no newPage(): three sheets make two calls.
            if (!report() || (printed > 0 && !newPage()))
                return false;
            layOut(painter, area, page, true);
            ++printed;
            return true;
        }};
    return printPlannedPages(m_pages, copies, text) && !m_cancelled && printed > 0;
}

void PagePrinter::layOut(QPainter &painter, const QRect &area, int page, bool draw)
{
    const qint64 from = m_starts.at(page);
    const qint64 next = m_edit.layOutPage(painter, area, from, draw);
    // Only the last known page can teach a new start. With starts 0 and 1800, laying out page 0
    // again adds nothing, while page 1 either adds a third start or ends the list.
    if (page + 1 < m_starts.size())
        return;
    // A page that takes nothing (an area too small for one row) would repeat forever.
    if (next >= m_end || next <= from)
        m_allKnown = true;
    else
        m_starts.append(next);
}

bool PagePrinter::reach(QPainter &painter, const QRect &area, int page)
{
    // Pages must be laid out in order, as each start comes from the page before. Asked for page 3
    // with only page 0 known, this lays out pages 0, 1 and 2 without painting. False means
    // cancelled or past the last page.
    while (page >= m_starts.size() && !m_allKnown) {
        m_progress.layingOut = true;
        m_progress.done = m_starts.last();
        m_progress.total = m_end;
        if (!report())
            return false;
        layOut(painter, area, int(m_starts.size()) - 1, false);
    }
    return page < m_starts.size();
}

bool PagePrinter::report()
{
    // Once cancelled it stays so, and m_between is not called again.
    m_cancelled = m_cancelled || !m_between(m_progress);
    return !m_cancelled;
}
