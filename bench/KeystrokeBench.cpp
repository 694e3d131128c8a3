// Keystrokes at the end of the 100 MB document, in process: to idle, without the journal,
// and to the status bar.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "document/DocumentJournal.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace bench {

namespace {

// Whether a key event reaches the text on this platform: one "x" typed to find out.
bool keyEventsArrive(TRichEdit98 *edit, QWidget *target)
{
    const int before = edit->buffer().length();
    typeKey(target);
    settle();
    return edit->buffer().length() == before + 1;
}

// The recovery journal of what was typed, as it is when the typing ends.
double journalBytes(TRichEdit98 *edit)
{
    edit->buffer().flushEdits();
    const QString journal = frame->activeDocument()->journal().fileName();
    return journal.isEmpty() ? 0.0 : double(QFileInfo(journal).size());
}

} // namespace

// One "x" typed at the end of the document per iteration, status bar and paint included.
// The key goes in as a key event to the control's focus widget; should that not reach the
// text on this platform, the text is inserted with setSelText instead, and the label says so.
void benchKeystroke(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    edit->setSelStart(edit->buffer().length());
    QWidget *target = keyTarget(edit);
    settle();

    const bool keyEvents = keyEventsArrive(edit, target);
    state.SetLabel(keyEvents ? "key event" : "setSelText");
    const int expected = edit->buffer().length() + int(state.max_iterations);
    const quint64 paintsBefore = activity->paints;
    double slowest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (keyEvents)
            typeKey(target);
        else
            edit->setSelText(QStringLiteral("x"));
        const double seconds = secondsBetween(start, settle());
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    // One slow keystroke among fast ones is a hitch the user feels; the mean hides it.
    state.counters["max_ms"] = slowest * 1e3;
    state.counters["paints"] = benchmark::Counter(double(activity->paints - paintsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["journal_bytes"] = journalBytes(edit);
    if (edit->buffer().length() != expected)
        state.SkipWithError("the typed characters did not all arrive");
    closeDocuments();
}

// The same keystrokes with no recovery journal (its folder cannot be made): the difference
// to Keystroke is what journaling costs.
void benchKeystrokeWithoutJournal(benchmark::State &state, const QString &path)
{
    const QString blocked = setup->root + QStringLiteral("/no-journal");
    QFile file(blocked);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(blocked));
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocked + QStringLiteral("/state")));
    benchKeystroke(state, path);
    qunsetenv("XDG_STATE_HOME");
}

// One "x" typed at the end of the document, timed until the status bar shows the caret's new
// column: what the user sees of a keystroke. The program settles between keystrokes.
void benchKeystrokeStatus(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    edit->setSelStart(edit->buffer().length());
    QWidget *target = keyTarget(edit);
    settle();
    QLabel *caretPanel = document->statusBar()->panel(3);
    double total = 0;
    double slowest = 0;
    for (auto _ : state) {
        const QString shown = QStringLiteral("%1:%2").arg(edit->caretColumn() + 2)
                                  .arg(edit->caretLine() + 1);
        const Clock::time_point start = Clock::now();
        typeKey(target);
        if (!processEventsUntil([&] { return caretPanel->text() == shown; })) {
            state.SkipWithError(qPrintable(QStringLiteral("the status bar shows %1, not %2")
                                               .arg(caretPanel->text(), shown)));
            break;
        }
        const double seconds = secondsBetween(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
        slowest = std::max(slowest, seconds);
        settle();
    }
    state.counters["max_ms"] = slowest * 1e3;
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
    closeDocuments();
}

} // namespace bench
