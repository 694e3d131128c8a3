// The real program, started as a user would start it, until it sits idle.

#include "Benchmarks.h"
#include "ProcessIdle.h"
#include "Session.h"

#include <algorithm>

namespace bench {

// See ProcessIdle.cpp for how its idle moment is found from outside. `rss_MB` is its
// resident set when idle, `peak_MB` the most it held up to then.
void benchProcess(benchmark::State &state, const QString &path, int giveUpSeconds,
                  bool refusable)
{
    const ProgramStart start = programStart(path, giveUpSeconds, refusable);
    double total = 0;
    qint64 resident = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        const IdleResult result = runUntilIdle(start);
        if (!result.error.isEmpty()) {
            state.SkipWithError(qPrintable(result.error + QStringLiteral(" (see ") + start.logFile + ')'));
            break;
        }
        state.SetIterationTime(result.secondsToIdle);
        total += result.secondsToIdle;
        resident = std::max(resident, result.residentBytes);
        peak = std::max(peak, result.peakBytes);
    }
    state.counters["rss_MB"] = resident / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    if (!path.isEmpty() && state.iterations() > 0) {
        state.counters["rss_x_file"] = double(resident) / fileSize(path);
        state.counters["peak_x_file"] = double(peak) / fileSize(path);
        setBaselineCounters(state, path, total / state.iterations());
        compareWithAsciiText(state, "Process", path, total / state.iterations());
    } else if (state.iterations() > 0) {
        setBaselineCounters(state, setup->files.text, total / state.iterations());
    }
}

} // namespace bench
