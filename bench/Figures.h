#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <exception>
#include <map>
#include <string>
#include <vector>

// What every figure is made of: the clock, the memory of this process, and the baselines a
// figure is divided by, measured in the same run.
namespace bench {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to);

/// The middle value (the upper one of an even count).
double median(std::vector<double> values);

/// The value that `fraction` of the values do not exceed (nearest rank).
double percentile(std::vector<double> values, double fraction);

qint64 selfResidentBytes();

/// How much an operation adds to the resident set: at its peak, and once it is over.
class MemoryWatch
{
public:
    MemoryWatch();
    double peakGrowthMB() const;
    double growthMB() const;

private:
    qint64 m_before = 0;
};

qint64 fileSize(const QString &path);
QByteArray fileBytes(const QString &path);

/// The baseline: the whole file read into fresh memory, its line breaks counted with
/// memchr. Returns the number of line breaks, -1 when the file cannot be read.
qint64 readAndCountLines(const QString &path);

/// The baseline of each file in seconds: the median of the Baseline benchmark's runs, or of
/// a few runs made when another figure needs it first (or the Baseline ones are filtered out).
extern std::map<QString, double> baselines;
double baselineSeconds(const QString &path);
void setBaselineCounters(benchmark::State &state, const QString &path, double seconds);

/// A figure measured against the same figure on another file of the same run: `reference`
/// keeps the seconds of the figure `group` on the file it is given first; a later figure of
/// that group gets `<name>_ms` and `x_<name>`, its seconds divided by those.
void compareWithReference(benchmark::State &state, const std::string &group, bool reference,
                          const char *name, double seconds);

/// The baseline of saving: the bytes written to a new file in the same folder and synced.
/// Returns the seconds, -1 when it failed.
double writeAndSync(const QString &path, const QByteArray &bytes);
extern std::map<QString, double> writeBaselines;
double writeBaselineSeconds(const QString &path);

/// Runs `work`; what it throws spoils the benchmark and returns true.
template <typename Work>
bool reportFailure(benchmark::State &state, Work &&work)
{
    try {
        work();
        return false;
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return true;
    }
}

/// Runs `measure` once per iteration; it returns the seconds its work took. The mean goes
/// beside the file's baseline.
template <typename Measure>
void timeEachIteration(benchmark::State &state, const QString &path, Measure &&measure)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = measure();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
}

} // namespace bench
