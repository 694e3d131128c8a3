// Reading a file (the baseline), opening it in a document window, the memory it holds
// there, and saving it.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "document/MainChildForm.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace bench {

void benchBaseline(benchmark::State &state, const QString &path)
{
    qint64 lines = 0;
    std::vector<double> runs;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Keeps the compiler from dropping the count, and the read with it, as an unused result.
        benchmark::DoNotOptimize(lines = readAndCountLines(path));
        runs.push_back(secondsBetween(start, Clock::now()));
        state.SetIterationTime(runs.back());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["lines"] = double(lines);
    // Replaces a value baselineSeconds may have stored earlier; figures taken from now on are
    // divided by this one.
    baselines[path] = median(runs);
    state.counters["baseline_ms"] = baselines[path] * 1e3;
}

void benchOpen(benchmark::State &state, const QString &path, const QString &note)
{
    // Documents left open by an earlier benchmark would otherwise count in this one.
    closeDocuments();
    double total = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (reportFailure(state, [&] { seconds = openAndSettle(path, note); }))
            break;
        state.SetIterationTime(seconds);
        total += seconds;
        // Closing comes after the time was taken, so it is not part of the figure, and the next
        // pass again starts with no document open.
        closeDocuments();
    }
    // Needed after a failed open, which leaves the loop before the close inside it.
    closeDocuments();
    if (state.iterations() > 0) {
        setBaselineCounters(state, path, total / state.iterations());
        compareWithAsciiText(state, "Open", path, total / state.iterations());
    }
}

void benchResidentMemory(benchmark::State &state, const QString &path)
{
    closeDocuments();
    for (auto _ : state) {
        const qint64 before = selfResidentBytes();
        double seconds = 0;
        if (reportFailure(state, [&] { seconds = openAndSettle(path); }))
            break;
        // Read while the document is still open, since closing it may give the memory back.
        const qint64 grown = selfResidentBytes() - before;
        state.SetIterationTime(seconds);
        // Set anew in each pass, so the last one stays. Growth of 250 MB for a file of 100 MB
        // gives an `x_file` of 2.5.
        state.counters["rss_MB"] = grown / 1e6;
        state.counters["x_file"] = double(grown) / fileSize(path);
        closeDocuments();
    }
}

void benchWriteBaseline(benchmark::State &state, const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    std::vector<double> runs;
    for (auto _ : state) {
        runs.push_back(writeAndSync(path, bytes));
        // Returns before the median is stored, so a failed write does not become the divisor of
        // the save figures.
        if (runs.back() < 0) {
            state.SkipWithError("the bytes could not be written");
            return;
        }
        state.SetIterationTime(runs.back());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    writeBaselines[path] = median(runs);
    state.counters["baseline_ms"] = writeBaselines[path] * 1e3;
}

namespace {

// Saves the open document over `copy` once per iteration; returns the seconds of the first
// save, -1 when none was timed. A question asked spoils the figure.
double timeSaves(benchmark::State &state, const QString &copy, double &total)
{
    TMainChildForm *document = frame->activeDocument();
    double first = -1;
    for (auto _ : state) {
        // Clears a question left from before, so that the one looked for after the save comes from
        // the save itself.
        recordingPrompter->takeQuestion();
        const Clock::time_point start = Clock::now();
        const bool saved = document->SaveDocument(copy);
        // Taken as soon as SaveDocument returns, without waiting for the program to be idle.
        const double seconds = secondsBetween(start, Clock::now());
        if (const QString question = recordingPrompter->takeQuestion(); !question.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the program asked: ") + question));
            break;
        }
        if (!saved) {
            state.SkipWithError("the document was not saved");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        if (first < 0)
            first = seconds;
        // Work the save left in the event queue is done here, outside the clock, and not during
        // the next save.
        settle();
    }
    return first;
}

} // namespace

// File Save of the opened, unchanged file over itself, against writing the same bytes to a
// new file.
void benchSave(benchmark::State &state, const QString &path)
{
    closeDocuments();
    // For "/tmp/a.txt" this is "/tmp/saved-a.txt". It lies in the same folder as the file of the
    // write baseline, so both times are for the same file system, and the original is not written
    // to.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/saved-")
                         + QFileInfo(path).fileName();
    // QFile::copy does not overwrite, so a copy left by an interrupted run would make it fail.
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) {
        state.SkipWithError("cannot copy the file to save");
        return;
    }
    if (reportFailure(state, [&] { openAndSettle(copy); })) {
        QFile::remove(copy);
        return;
    }
    double total = 0;
    const double first = timeSaves(state, copy, total);
    closeDocuments();
    // The first save of a run also pays for memory and file pages fresh from the system.
    if (first >= 0)
        state.counters["first_ms"] = first * 1e3;
    // A save that loses or adds bytes must not pass as a fast one. Only the sizes are compared,
    // not the contents.
    if (fileSize(copy) != fileSize(path))
        state.SkipWithError("the saved file differs in size from the opened one");
    QFile::remove(copy);
    if (state.iterations() > 0) {
        // Uses the median benchWriteBaseline stored, or else measures one now, after the saves
        // have been timed.
        const double baseline = writeBaselineSeconds(path);
        state.counters["baseline_ms"] = baseline * 1e3;
        state.counters["x_baseline"] = total / state.iterations() / baseline;
    }
}

// The look at a file whose time alone changed (touch): the document's bytes compared with
// the file's, against reading the file.
void benchTouchCheck(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    const QByteArray name = QFile::encodeName(path);
    double total = 0;
    double peak = 0;
    qint64 second = 0;
    for (auto _ : state) {
        // UTIME_OMIT leaves the access time alone. The modification time goes to 1000000001
        // seconds in the first pass, 1000000002 in the second and so on, so the file's time moves
        // between checks while its bytes stay the same.
        const timespec touched[2] = {{UTIME_OMIT, UTIME_OMIT}, {1'000'000'000 + ++second, 0}};
        if (::utimensat(AT_FDCWD, name.constData(), touched, 0) != 0) {
            state.SkipWithError("cannot touch the file");
            break;
        }
        recordingPrompter->takeQuestion();
        // Made before the clock starts, because its constructor reads and writes under /proc.
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        document->checkFileOnDisk();
        const double seconds = secondsBetween(start, Clock::now());
        // The bytes are unchanged, so the check has nothing to ask; a question means another path
        // was timed.
        if (const QString question = recordingPrompter->takeQuestion(); !question.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the program asked: ") + question));
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        // The highest growth of all passes is reported, not their mean.
        peak = std::max(peak, memory.peakGrowthMB());
    }
    closeDocuments();
    state.counters["peak_MB"] = peak;
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
}

} // namespace bench
