// Files in one long line: a keystroke at the line's end, a scroll step along it, and the
// links found on it again, against a control line of the same length.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "text/LinkDetector.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QScrollBar>

#include <map>
#include <string>

namespace bench {

namespace {

// Seconds per keystroke of the last LinkKeystroke and FindLinks runs on the control line,
// which the runs on the line of parentheses are measured against.
std::map<std::string, double> controlSeconds;

void setControlCounter(benchmark::State &state, const std::string &group, bool control,
                       double seconds)
{
    if (control) {
        controlSeconds[group] = seconds;
    } else if (const auto found = controlSeconds.find(group); found != controlSeconds.end()) {
        state.counters["control_ms"] = found->second * 1e3;
        state.counters["x_control"] = seconds / found->second;
    }
}

struct TypedAtLineEnd
{
    double mean = -1; // seconds; -1 when nothing was measured
    double slowest = 0;
};

// One "x" typed at the end of the file's first line per iteration, as key events, until the
// program is idle: the line laid out anew, its links found anew.
TypedAtLineEnd typeAtLineEnd(benchmark::State &state, const QString &path)
{
    TypedAtLineEnd typed;
    if (!openAlone(state, path))
        return typed;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    const qint64 secondLine = edit->lineStart(1);
    edit->setSelStart(secondLine >= 0 ? secondLine - 1 : edit->buffer().length());
    QWidget *target = keyTarget(edit);
    settle();
    const int expected = edit->buffer().length() + int(state.max_iterations);
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        typeKey(target);
        const double seconds = secondsBetween(start, settle());
        state.SetIterationTime(seconds);
        total += seconds;
        typed.slowest = std::max(typed.slowest, seconds);
    }
    if (edit->buffer().length() != expected)
        state.SkipWithError("the typed characters did not all arrive");
    else if (state.iterations() > 0)
        typed.mean = total / state.iterations();
    closeDocuments();
    return typed;
}

QScrollBar *horizontalScrollBar(TRichEdit98 *edit)
{
    QScrollBar *bar = nullptr;
    for (QScrollBar *candidate : edit->findChildren<QScrollBar *>()) {
        if (candidate->orientation() == Qt::Horizontal)
            bar = candidate;
    }
    return bar;
}

} // namespace

// One "x" typed at the end of a file's one long line, to the idle program.
void benchLongLineKeystroke(benchmark::State &state, const QString &path)
{
    const TypedAtLineEnd typed = typeAtLineEnd(state, path);
    state.counters["max_ms"] = typed.slowest * 1e3;
    if (typed.mean >= 0)
        setBaselineCounters(state, path, typed.mean);
}

// The view moved along the file's one long line a page at a time, as the horizontal scroll
// bar does it, to the idle program (the new part painted, its links marked).
void benchLongLineScroll(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    QScrollBar *bar = horizontalScrollBar(frame->activeDocument()->richEdit());
    if (!bar) {
        state.SkipWithError("no horizontal scroll bar");
        return;
    }
    settle();
    double total = 0;
    double slowest = 0;
    for (auto _ : state) {
        const int before = bar->value();
        const Clock::time_point start = Clock::now();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const double seconds = secondsBetween(start, settle());
        if (bar->value() == before) {
            state.SkipWithError("the view did not move");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        slowest = std::max(slowest, seconds);
    }
    state.counters["max_ms"] = slowest * 1e3;
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
    closeDocuments();
}

void benchLinkKeystroke(benchmark::State &state, const QString &path, bool control)
{
    const TypedAtLineEnd typed = typeAtLineEnd(state, path);
    if (typed.mean >= 0)
        setControlCounter(state, "LinkKeystroke", control, typed.mean);
}

// Link detection alone over a line of 80,000 bytes.
void benchFindLinks(benchmark::State &state, const QByteArray &line, bool control)
{
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(findLinks(line));
        const double seconds = secondsBetween(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        setControlCounter(state, "FindLinks", control, total / state.iterations());
}

} // namespace bench
