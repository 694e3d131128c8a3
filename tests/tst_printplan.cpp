/*
 * Checks the order in which a print run lays out and prints pages, and the figures its progress
 * display gets. Each row of the plan test drives printPlannedPages with callbacks into a fake
 * text, whose recorded steps are joined and compared with the expected trace, along with whether
 * the run finished. The progress test instead makes a single progressBeforePage call per row and
 * compares the returned fields.
 */
#include "editor/PrintPlan.h"

#include <QStringList>
#include <QTest>

namespace {

// A text of `count` pages that learns where each begins as the editing control does: the
// first page's start is known at once, the next one's when a page is laid out, and that there
// is no further page when the last one is. It records what it lays out ("l2") and prints
// ("p2"), and stops at the print numbered `stopAt` (from 1) if given.
struct FakePages
{
    int count = 0;
    int stopAt = 0;
    // Count of pages whose start is known, so also the index of the first page not yet reachable.
    // It never passes `count`.
    int known = 1;
    bool allKnown = false;
    int prints = 0;
    QStringList steps;

    void layOut(int page, bool draw)
    {
        steps << QStringLiteral("%1%2").arg(draw ? 'p' : 'l').arg(page);
        // Printing a page again, as for a second copy, must not advance `known`: with three pages
        // known, p0 still counts as a step but teaches nothing.
        if (page + 1 < known)
            return;
        if (page + 1 >= count)
            allKnown = true;
        else
            ++known;
    }

    // The callbacks capture this object by pointer, so it has to outlive the run and stay in
    // place.
    PrintedPages pages()
    {
        return {[this](int page) {
                    // Lays out the last known page until the asked one is reached or the text
                    // ends. Page 7 of a 3-page text gives l0 l1 l2, then false because 7 is not
                    // below 3.
                    while (page >= known && !allKnown)
                        layOut(known - 1, false);
                    return page < known;
                },
                [this] { return known; },
                [this](int page) {
                    // Counted before laying out, so the refused print leaves no step. A `stopAt`
                    // of 0 never matches, as the count is already 1 here.
                    if (++prints == stopAt)
                        return false;
                    layOut(page, true);
                    return true;
                }};
    }
};

} // namespace

class TestPrintPlan : public QObject
{
    Q_OBJECT

private slots:
    // `first` and `last` count pages from 1, with a `last` of 0 running to the end, while the
    // pages in `steps` count from 0: the range 2 to 3 prints p1 and p2.
    void plan_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("lastPageFirst");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("finished");
        QTest::newRow("each page laid out as it is printed")
            << 3 << 1 << 0 << true << false << 1 << 0 << "p0 p1 p2" << true;
        QTest::newRow("collated copies learn the pages once")
            << 3 << 1 << 0 << true << false << 2 << 0 << "p0 p1 p2 p0 p1 p2" << true;
        QTest::newRow("copies not collated")
            << 3 << 1 << 0 << false << false << 2 << 0 << "p0 p0 p1 p1 p2 p2" << true;
        QTest::newRow("a range: pages before it unprinted, none after it")
            << 5 << 2 << 3 << true << false << 1 << 0 << "l0 p1 p2" << true;
        QTest::newRow("a range after the end prints nothing")
            << 3 << 7 << 9 << true << false << 1 << 0 << "l0 l1 l2" << true;
        QTest::newRow("a range past the end stops at it")
            << 3 << 2 << 9 << false << false << 2 << 0 << "l0 p1 p1 p2 p2" << true;
        QTest::newRow("last page first: all laid out before the first print")
            << 3 << 1 << 0 << true << true << 1 << 0 << "l0 l1 l2 p2 p1 p0" << true;
        // Even page l3, beyond the range, is laid out before printing starts; each collated copy
        // then runs backwards.
        QTest::newRow("last page first, a range, collated copies")
            << 4 << 2 << 3 << true << true << 2 << 0 << "l0 l1 l2 l3 p2 p1 p2 p1" << true;
        QTest::newRow("an empty text is one page")
            << 1 << 1 << 0 << true << false << 2 << 0 << "p0 p0" << true;
        QTest::newRow("stopped at the third print")
            << 3 << 1 << 0 << true << false << 2 << 3 << "p0 p1" << false;
        QTest::newRow("stopped at the first of the last page first")
            << 3 << 1 << 0 << true << true << 1 << 1 << "l0 l1 l2" << false;
    }

    void plan()
    {
        QFETCH(int, pageCount);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, collate);
        QFETCH(bool, lastPageFirst);
        QFETCH(int, copies);
        QFETCH(int, stopAt);
        // Filled by position, so `count` and `stopAt` must remain the first two fields.
        FakePages text{pageCount, stopAt};
        const bool finished =
            printPlannedPages({first, last, collate, lastPageFirst}, copies, text.pages());
        QTEST(text.steps.join(' '), "steps");
        QTEST(finished, "finished");
    }

    void progress_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("pagesKnown");
        QTest::addColumn<bool>("allKnown");
        QTest::addColumn<qint64>("sheets");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        // Two copies in all, the second page (from byte 40 of 100) about to print after
        // three sheets.
        QTest::newRow("count unknown: the bar follows the text")
            << 0 << 2 << false << qint64(0) << qint64(40) << qint64(200);
        // Five pages in two copies make 10 sheets; 3 are done while the fourth is about to print.
        QTest::newRow("all pages known") << 0 << 5 << true << qint64(10) << qint64(3) << qint64(10);
        QTest::newRow("a range within the pages known")
            << 2 << 3 << false << qint64(4) << qint64(3) << qint64(4);
        // Page 4 is not among the three known and may not exist, so sheets stay 0 and progress is
        // in bytes: 40 of 2 × 100.
        QTest::newRow("a range reaching past the pages known")
            << 4 << 3 << false << qint64(0) << qint64(40) << qint64(200);
    }

    void progress()
    {
        QFETCH(int, last);
        QFETCH(int, pagesKnown);
        QFETCH(bool, allKnown);
        PrintProgress before;
        // Set to true so that the check below proves the call clears it.
        before.layingOut = true;
        before.sheet = 3;
        const PrintProgress next =
            progressBeforePage(before, {1, last, true, false}, pagesKnown, allKnown, 2, 40, 100);
        QVERIFY(!next.layingOut);
        QCOMPARE(next.sheet, qint64(4));
        QTEST(next.sheets, "sheets");
        QTEST(next.done, "done");
        QTEST(next.total, "total");
    }
};

QTEST_APPLESS_MAIN(TestPrintPlan)
#include "tst_printplan.moc"
