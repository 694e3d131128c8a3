#pragma once

#include "platform/Printing.h"

#include <QtGlobal>

#include <functional>

/// How far printing is, reported before each page and while pages are laid out unprinted.
struct PrintProgress
{
    /// The job being printed, from 0.
    int job = 0;
    /// Laying out pages without printing them: those before a range, or all of them first
    /// when the last page is to come first.
    bool layingOut = false;
    /// The page about to be printed, counted from 1 over all jobs and copies, and how many
    /// there are in all: 0 until the pages in the range are known.
    qint64 sheet = 0;
    qint64 sheets = 0;
    /// How far the whole print is, `done` of `total`, for a bar.
    qint64 done = 0;
    qint64 total = 0;
    bool operator==(const PrintProgress &) const = default;
};

/// How a print ended.
struct PrintOutcome
{
    enum Result { Printed, Cancelled, NoPagesInRange };
    Result result = Printed;
    /// The pages of the text, where known: always when no page was in the range.
    int pageCount = 0;
};

/// What a print plan asks of the pages of the text it prints, counted from 0.
struct PrintedPages
{
    /// Lays the text out, unprinted, as far as page `page`; false when there is no such page
    /// or the printing is to stop.
    std::function<bool(int page)> reach;
    /// The pages laid out so far: all of them once `reach` has said there is no further one.
    std::function<int()> known;
    /// Prints the page; false when the printing is to stop.
    std::function<bool(int page)> print;
};

/// Prints the pages of one job that holds `copies` copies of the selected pages, in their
/// order: collated one whole copy after the other, else each page as often as there are
/// copies. Pages are laid out no further than the next page to print, so that the first
/// comes at once and pages after a range are never laid out; only for the last page first
/// are all of them laid out before the first is printed. False when `print` stopped it.
bool printPlannedPages(const PageSelection &pages, int copies, const PrintedPages &text);

/// The progress as the next page is about to be printed: `before` as it stood, `pagesKnown`
/// pages laid out so far (all of them when `allKnown`), `copies` copies in all jobs, the
/// page's first byte and the text's length in bytes. Until the pages in the range are known
/// the bar follows the text through the first copy's share.
PrintProgress progressBeforePage(const PrintProgress &before, const PageSelection &pages,
                                 int pagesKnown, bool allKnown, int copies, qint64 pageStart,
                                 qint64 textLength);
