#pragma once

#include "editor/PrintPlan.h"

#include <QList>
#include <QRect>

#include <functional>

class QPainter;
class QPrinter;
class TRichEdit98;

/// One Print command of an editing control: the planned jobs one after the other, each page
/// laid out by the control as the print plan asks for it. Where each page begins is learnt as
/// pages are laid out or printed, and kept for every later job.
class PagePrinter
{
public:
    using Between = std::function<bool(const PrintProgress &)>;

    PagePrinter(TRichEdit98 &edit, const PageSelection &pages, const Between &between);

    PrintOutcome print(QPrinter &printer, const QList<PlannedJob> &jobs);

private:
    /// One job's pages onto `painter`; false when it stopped before the end.
    bool printJob(QPainter &painter, const QRect &area, const std::function<bool()> &newPage,
                  int copies);
    /// Lays out the page at m_starts[page], painted or not, and notes where the next begins.
    void layOut(QPainter &painter, const QRect &area, int page, bool draw);
    bool reach(QPainter &painter, const QRect &area, int page);
    /// The user may cancel here; false once they have.
    bool report();

    TRichEdit98 &m_edit;
    const PageSelection m_pages;
    const Between m_between;
    qint64 m_end = 0;
    int m_copies = 0;
    QList<qint64> m_starts{0};
    bool m_allKnown = false;
    PrintProgress m_progress;
    bool m_cancelled = false;
};
