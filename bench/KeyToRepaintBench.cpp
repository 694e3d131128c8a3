// Key to repaint on a real X server: keys typed into the real program through XTest, each
// timed to the end of the repaint it brings (XDamage; see RepaintWatch.cpp), with the CPU
// time the program and the X server spent on it.

#include "Benchmarks.h"
#include "ProcessIdle.h"
#include "RepaintWatch.h"
#include "Session.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bench {

namespace {

struct KeyFigures
{
    std::vector<double> last;
    std::vector<double> first;
    std::vector<double> cpuMs;
    std::vector<double> serverCpuMs;
};

// One "x" per iteration at the caret of the opened file, its start.
KeyFigures typeKeys(benchmark::State &state, RepaintWatch &watch, qint64 pid)
{
    KeyFigures figures;
    for (auto _ : state) {
        const qint64 cpu = processCpuNanoseconds(pid);
        const qint64 serverCpu = processCpuNanoseconds(setup->xServerPid);
        RepaintWatch::Repaint repaint;
        if (reportFailure(state, [&] { repaint = watch.typeKey(); }))
            break;
        figures.cpuMs.push_back((processCpuNanoseconds(pid) - cpu) / 1e6);
        figures.serverCpuMs.push_back((processCpuNanoseconds(setup->xServerPid) - serverCpu) / 1e6);
        figures.last.push_back(repaint.last);
        figures.first.push_back(repaint.first);
        state.SetIterationTime(repaint.last);
    }
    return figures;
}

} // namespace

// `median_ms` and `p90_ms` of the keys' times to their last damage event (the `Time` column
// is their mean), `first_ms` the median time to the first one; `cpu_ms` and `x_cpu_ms` the
// median CPU time per key of the program and of the X server.
void benchKeyToRepaint(benchmark::State &state, const QString &path)
{
    if (setup->display.isEmpty()) {
        state.SkipWithError("not taken offscreen: key to repaint needs a real X server (--x11)");
        return;
    }
    // The program is killed after typing, which leaves a recovery journal for the next
    // start to offer back: each one keeps its journals in a folder of its own.
    const QTemporaryDir journals(setup->root + QStringLiteral("/state-XXXXXX"));
    ProgramStart start = programStart(path, 300, false);
    start.environment = {QStringLiteral("XDG_STATE_HOME=") + journals.path()};
    const RunningProgram program(start);
    if (!program.idle().error.isEmpty()) {
        state.SkipWithError(qPrintable(program.idle().error));
        return;
    }
    std::unique_ptr<RepaintWatch> watch;
    if (reportFailure(state, [&] {
            watch = std::make_unique<RepaintWatch>(setup->display, program.pid());
            watch->waitForQuiet();
        }))
        return;
    const KeyFigures figures = typeKeys(state, *watch, program.pid());
    if (figures.last.empty())
        return;
    state.counters["median_ms"] = median(figures.last) * 1e3;
    state.counters["p90_ms"] = percentile(figures.last, 0.9) * 1e3;
    state.counters["first_ms"] = median(figures.first) * 1e3;
    state.counters["cpu_ms"] = median(figures.cpuMs);
    state.counters["x_cpu_ms"] = median(figures.serverCpuMs);
}

} // namespace bench
