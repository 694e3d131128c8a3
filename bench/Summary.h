#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

namespace bench {

/// Google Benchmark's console output, and after it a summary: every figure with its
/// baseline, the ratio to it, and the budgets it answers to marked ok or EXCEEDED.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    void printSummary(const QString &platform) const;

private:
    std::vector<Run> m_runs;
};

} // namespace bench
