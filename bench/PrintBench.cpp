// Printing to a PDF file with the progress the Print command shows: whole, or cancelled.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace bench {

namespace {

bool progressWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return qobject_cast<const QProgressDialog *>(window) && window->isVisible();
    });
}

// What a print shows of itself, in seconds from its start (-1 until seen), page by page.
struct PrintWatch
{
    Clock::time_point start = Clock::now();
    double cancelAfter = 0;
    Progress *progress = nullptr;
    double firstPage = -1;
    double progressShown = -1;
    qint64 pages = 0;
    Clock::time_point cancelled{};

    // Whether printing goes on after this step.
    bool step(const PrintProgress &step)
    {
        const double now = secondsBetween(start, Clock::now());
        if (step.sheet == 2 && firstPage < 0)
            firstPage = now;
        if (progressShown < 0 && progressWindowShown())
            progressShown = now;
        pages = step.sheet - 1;
        if (cancelAfter > 0 && now >= cancelAfter) {
            cancelled = Clock::now();
            return false;
        }
        return progress->advance(step.done, step.total,
                                 QStringLiteral("Printing page %1").arg(step.sheet));
    }
};

} // namespace

// Prints the text to a new PDF file with the progress the Print command shows, and when
// `cancelAfter` seconds have passed, cancels between two pages. The time is until the
// program is idle again. first_page_ms: until the first page is printed; progress_ms: until
// the progress window is up; cancel_to_idle_ms: from Cancel to idle; pages: pages printed.
void benchPrint(benchmark::State &state, const QString &path, double cancelAfter)
{
    if (!openAlone(state, path))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    const QString pdf = setup->root + QStringLiteral("/printed.pdf");
    PrintWatch watch;
    watch.cancelAfter = cancelAfter;
    double cancelToIdle = -1, total = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        std::unique_ptr<Progress> progress = prompter().progress({"Printing", "Printing..."});
        watch.progress = progress.get();
        watch.start = Clock::now();
        watch.cancelled = {};
        edit->print(printer, {{QStringLiteral("1 - bench"), 1}}, {},
                    [&watch](const PrintProgress &step) { return watch.step(step); });
        progress.reset();
        const Clock::time_point idle = settle();
        total = secondsBetween(watch.start, idle);
        state.SetIterationTime(total);
        if (watch.cancelled != Clock::time_point{})
            cancelToIdle = secondsBetween(watch.cancelled, idle);
        else
            watch.pages += 1;
        QFile::remove(pdf);
    }
    state.counters["first_page_ms"] = watch.firstPage * 1e3;
    state.counters["progress_ms"] = watch.progressShown * 1e3;
    state.counters["pages"] = double(watch.pages);
    if (cancelAfter > 0)
        state.counters["cancel_to_idle_ms"] = cancelToIdle * 1e3;
    else
        setBaselineCounters(state, path, total);
    closeDocuments();
}

} // namespace bench
