/*
 * Drives one print job through the caller's `reach`, `known` and `print`, and works out the
 * progress to show before a page. Both functions turn the selection's bounds, counted from 1, into
 * pages counted from 0 with the same two helpers, so they agree on the range.
 */
#include "PrintPlan.h"

#include <limits>

namespace {

constexpr int noLimit = std::numeric_limits<int>::max();

int firstSelected(const PageSelection &pages) { return qMax(pages.first, 1) - 1; }

// A last page of 0 or less leaves the range open: 3 to 0 runs from page 2 on.
int lastSelected(const PageSelection &pages) { return pages.last > 0 ? pages.last - 1 : noLimit; }

} // namespace

bool printPlannedPages(const PageSelection &pages, int copies, const PrintedPages &text)
{
    const int first = firstSelected(pages);
    const int last = lastSelected(pages);
    if (pages.lastPageFirst) {
        // The answer is not needed: the call is there to make `known` the full count, which the
        // sequence is built from.
        text.reach(noLimit);
        for (int page : printSequence(text.known(), pages, copies)) {
            if (!text.print(page))
                return false;
        }
        return true;
    }
    if (pages.collate) {
        for (int copy = 0; copy < copies; ++copy) {
            // The range is tested first, so `reach` never lays out a page after it.
            for (int page = first; page <= last && text.reach(page); ++page) {
                if (!text.print(page))
                    return false;
            }
        }
        return true;
    }
    for (int page = first; page <= last && text.reach(page); ++page) {
        for (int copy = 0; copy < copies; ++copy) {
            if (!text.print(page))
                return false;
        }
    }
    return true;
}

PrintProgress progressBeforePage(const PrintProgress &before, const PageSelection &pages,
                                 int pagesKnown, bool allKnown, int copies, qint64 pageStart,
                                 qint64 textLength)
{
    const int first = firstSelected(pages);
    const int last = lastSelected(pages);
    // Every page with a start exists; how many there are in all is known at the end of the
    // text.
    const qint64 inRange = allKnown || last < pagesKnown
                               ? qMax(0, qMin(last, pagesKnown - 1) + 1 - first)
                               : 0;
    // Pages 3 to 5 in 2 copies with 10 pages known give 3 in range and 6 sheets.
    PrintProgress progress = before;
    progress.layingOut = false;
    ++progress.sheet;
    progress.sheets = copies * inRange;
    progress.done = inRange > 0 ? progress.sheet - 1 : pageStart;
    progress.total = inRange > 0 ? progress.sheets : textLength * copies;
    return progress;
}
