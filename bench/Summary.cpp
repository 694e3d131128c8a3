/*
 * Collects every run while Google Benchmark prints its own output, then prints one line for each,
 * with budgets beside the figures. ReportRuns must have received the runs before printSummary is
 * called, which prints them in the order they came. printRun joins a run to the rows of Budgets by
 * name alone, so a renamed benchmark or counter has to be renamed in the table too.
 */
#include "Summary.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace bench {

namespace {

// One upper limit for one figure of a benchmark; a benchmark with several limits has several rows.
struct Budget
{
    // Compared whole with the name up to "/iterations", so a part of a name matches nothing.
    const char *benchmark;
    const char *counter; // nullptr: the time in ms
    // In milliseconds for the time, in the counter's own unit otherwise. The limit itself is
    // already too much.
    double limit;
    // Only printed, never parsed: it has to be changed by hand together with the limit.
    const char *text;
};

// The order of the rows is the order in which a benchmark's budgets appear on its line. Rows for
// benchmarks that did not run print nothing. Times are in milliseconds even where the text speaks
// of seconds, so "< 3 s" has the limit 3000.
const Budget Budgets[] = {
    {"Process/text-100MB", nullptr, 300, "open to idle window < 300 ms"},
    {"Process/text-100MB", "rss_x_file", 1.4, "resident < 1.4 x file"},
    {"Process/text-100MB", "peak_x_file", 1.5, "peak < 1.5 x file"},
    {"Process/text-utf8-100MB", "x_ascii", 1.3, "non-ASCII < 1.3 x the ASCII file"},
    {"Open/text-utf8-100MB", "x_ascii", 1.3, "non-ASCII < 1.3 x the ASCII file"},
    {"Process/no-file", nullptr, 400, "start to idle window < 400 ms"},
    {"Process/single-line-1MB", nullptr, 3000, "open to idle < 3 s"},
    {"Process/single-line-10MB", nullptr, 3000, "open to idle < 3 s"},
    {"Process/single-line-10MB", "peak_x_file", 3, "peak < 3 x file"},
    {"Process/text-1GB", nullptr, 3000, "open to idle < 3 s"},
    {"Process/text-1GB", "rss_x_file", 1.2, "resident < 1.2 x file"},
    {"Process/text-1GB", "peak_x_file", 1.5, "peak < 1.5 x file"},
    {"Process/single-line-256MB", "peak_x_file", 3, "peak < 3 x file"},
    {"Process/zeros-1GiB", "peak_x_file", 3, "peak < 3 x file"},
    {"ResidentMemory/text-100MB", "x_file", 1.4, "resident growth < 1.4 x file"},
    {"Keystroke/text-100MB", nullptr, 5, "one keystroke < 5 ms"},
    {"Keystroke/text-100MB", "max_ms", 5, "slowest keystroke < 5 ms"},
    {"KeystrokeStatus/text-100MB", nullptr, 5, "keystroke to status bar < 5 ms"},
    {"KeystrokeStatus/text-100MB", "max_ms", 5, "slowest < 5 ms"},
    {"SelectAll/text-100MB", nullptr, 20, "select all, status bar < 20 ms"},
    {"SelectAll/text-100MB", "idle_ms", 20, "to idle < 20 ms"},
    {"SelectAll/text-100MB", "rss_MB", 5, "growth < 5 MB"},
    {"SelectAllCopy/text-100MB", nullptr, 300, "select all and copy, read < 300 ms"},
    {"SelectAllCopy/text-100MB", "peak_x_file", 2, "peak < 2 x file"},
    {"UpperCase/text-100MB", nullptr, 1000, "to idle < 1 s"},
    {"UpperCase/text-100MB", "undo_rss_MB", 5, "after Undo < 5 MB"},
    {"LowerCase/text-100MB", nullptr, 1000, "to idle < 1 s"},
    {"LongLineKeystroke/single-line-1MB", nullptr, 50, "keystroke < 50 ms"},
    {"LongLineKeystroke/single-line-10MB", nullptr, 50, "keystroke < 50 ms"},
    {"LongLineScroll/single-line-1MB", nullptr, 50, "scroll step < 50 ms"},
    {"LongLineScroll/single-line-10MB", nullptr, 50, "scroll step < 50 ms"},
    {"Save/text-100MB", "x_baseline", 2, "save < 2 x writing the bytes"},
    {"StoreSettings/settings-100MB", nullptr, 1000, "close's settings, 100 MB file < 1 s"},
    {"SearchMissing/text-100MB", nullptr, 500, "search for a missing text < 500 ms"},
    {"RegexMissing/text-100MB", nullptr, 1000, "regex search for a missing pattern < 1 s"},
    {"FindPreviousMissing/text-100MB", "x_next", 1.2, "Find Previous < 1.2 x Find Next"},
    {"ReplaceAll/text-100MB", nullptr, 1500, "Replace All, 1.5 M hits < 1.5 s"},
    {"ReplaceAll/text-100MB", "x_file", 1, "peak growth < 1 x file"},
    {"ReplaceAll/text-100MB", "undo_ms", 1000, "Undo < 1 s"},
    {"CountText/text-100MB", nullptr, 500, "properties counts < 500 ms"},
    {"Properties/text-100MB", nullptr, 500, "properties dialog filled < 500 ms"},
    {"PrintCancel/text-100MB", "progress_ms", 600, "progress shown < 600 ms"},
    {"PrintCancel/text-100MB", "cancel_to_idle_ms", 100, "Cancel to idle < 100 ms"},
    {"LinkKeystroke/links-parentheses", "x_control", 2, "keystroke < 2 x control line"},
    {"FindLinks/parentheses-80k", "x_control", 2, "link detection < 2 x control line"},
    {"KeyToRepaint/short-lines", "median_ms", 3, "key to repaint median < 3 ms"},
    {"KeyToRepaint/short-lines", "p90_ms", 5, "p90 < 5 ms"},
    {"KeyToRepaint/wide-lines", "median_ms", 3, "key to repaint median < 3 ms"},
    {"KeyToRepaint/wide-lines", "p90_ms", 5, "p90 < 5 ms"},
    {"KeyToRepaint/text-100MB", "median_ms", 3, "key to repaint median < 3 ms"},
    {"KeyToRepaint/text-100MB", "p90_ms", 5, "p90 < 5 ms"},
    {"KeyToRepaint/single-line-10MB", "median_ms", 3, "key to repaint median < 3 ms"},
    {"KeyToRepaint/single-line-10MB", "p90_ms", 5, "p90 < 5 ms"},
    {"KeyToRepaint/single-line-100MB", "median_ms", 8, "key to repaint median < 8 ms"},
};

using Run = benchmark::BenchmarkReporter::Run;

// Gives -1 for a counter the run does not have. Zero can be a real value, so the baseline columns
// test for >= 0.
double counterValue(const Run &run, const char *key)
{
    const auto found = run.counters.find(key);
    return found == run.counters.end() ? -1.0 : found->second.value;
}

// One line of the summary: the figure, its baseline and ratio, its budgets, its label.
void printRun(const Run &run)
{
    // The name as registered, without the run options Google Benchmark appends.
    const std::string name = run.benchmark_name();
    // "Process/text-100MB/iterations:5" becomes "Process/text-100MB". Without that suffix find
    // gives npos, and substr keeps the whole name.
    const std::string shortName = name.substr(0, name.find("/iterations"));
    // A run with an error has no time worth judging, so it gets its message and neither columns
    // nor budgets.
    if (run.error_occurred) {
        // A figure this platform cannot take says so in its own words ("not taken ...").
        const char *failed = run.error_message.rfind("not taken", 0) == 0 ? "" : "failed: ";
        // The message follows the name directly; the prefix "failed: " is left out only when the
        // message itself begins with "not taken".
        std::printf("%-34s %s%s\n", shortName.c_str(), failed, run.error_message.c_str());
        return;
    }
    // The adjusted time is in the run's own unit and the multiplier is that unit's count per
    // second, so the quotient is in seconds. A run of 250000 microseconds gives 250000 / 1e6 * 1e3
    // = 250 ms.
    const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    const auto counter = [&](const char *key) { return counterValue(run, key); };
    // The widths here and below are those of the heading in printSummary; change them together.
    std::printf("%-34s %10.1f", shortName.c_str(), ms);
    // A benchmark may report a baseline with its ratio, a baseline alone, or neither. Blanks of
    // the same width fill the missing columns, so that the budgets start at the same place on each
    // line.
    if (counter("x_baseline") >= 0)
        std::printf(" %12.1f %10.2f", counter("baseline_ms"), counter("x_baseline"));
    else if (counter("baseline_ms") >= 0)
        std::printf(" %12.1f %10s", counter("baseline_ms"), "");
    else
        std::printf(" %12s %10s", "", "");
    // The loop does not stop at the first match, since a benchmark can have more rows further on.
    for (const Budget &budget : Budgets) {
        if (shortName != budget.benchmark)
            continue;
        const double value = budget.counter ? counter(budget.counter) : ms;
        // The comparison uses the full value, the print two decimals: against a limit of 5, 4.999
        // shows as 5.00 and is ok, while exactly 5 is EXCEEDED.
        std::printf("  %s: %.2f %s", budget.text, value, value < budget.limit ? "ok" : "EXCEEDED");
    }
    // What the figure stands for, where the benchmark says ("no undo step").
    if (!run.report_label.empty())
        std::printf("  [%s]", run.report_label.c_str());
    // The prints above leave the line open for the next part; it ends here.
    std::printf("\n");
}

} // namespace

// Colours only on a terminal, as Google Benchmark's own console output does.
SummaryReporter::SummaryReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
{
}

// Takes a copy of the runs, because the reference is good only for this call, and passes them on
// so that the usual console output still appears.
void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs)
        m_runs.push_back(run);
    ConsoleReporter::ReportRuns(runs);
}

void SummaryReporter::printSummary(const QString &platform) const
{
    std::printf("\nPlatform: %s\n", qPrintable(platform));
    // The name is aligned left and the figures right, as printRun prints them.
    std::printf("%-34s %10s %12s %10s  %s\n", "Summary", "ms", "baseline ms", "x baseline",
                "budget");
    for (const Run &run : m_runs)
        printRun(run);
}

} // namespace bench
