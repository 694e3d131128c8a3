/*
 * Supplies the times, memory figures and baselines that the benchmarks report. Memory comes from
 * the /proc entries of this process, so the figures need Linux. Baselines are kept in maps by
 * path: a figure that finds none there pays for five runs and stores their median, and a benchmark
 * that measures the baseline itself stores its own.
 */
#include "Figures.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

namespace {

// `key` includes the colon. A line "VmRSS:   1234 kB" is cut to "1234" and multiplied by 1024,
// which gives 1263616 bytes. The result is 0 when the file cannot be opened or has no such line.
qint64 selfStatusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// The peak resident set (VmHWM) starts again from the resident set of now.
void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // When this cannot be opened, the peak still includes everything since the process started or
    // was last reset.
    if (clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        clearRefs.write("5");
}

qint64 selfPeakBytes() { return selfStatusBytes("VmHWM:"); }

} // namespace

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Sorts its own copy, so the caller's order stays. There must be at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // With 25 values and a fraction of 0.9, 22.5 is rounded up to rank 23, the value at index 22.
    // A fraction of 0 gives rank 0, which the clamp raises to 1 so that the index does not wrap
    // around.
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

qint64 selfResidentBytes() { return selfStatusBytes("VmRSS:"); }

MemoryWatch::MemoryWatch()
{
    // The peak belongs to the whole process, so a new watch also restarts the peak that an older
    // one reads.
    resetPeakResident();
    m_before = selfResidentBytes();
}

double MemoryWatch::peakGrowthMB() const { return (selfPeakBytes() - m_before) / 1e6; }

// Negative when the process has given back more than it took.
double MemoryWatch::growthMB() const { return (selfResidentBytes() - m_before) / 1e6; }

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The memory is fresh from the system each time, as the program's is: how much malloc
// keeps for reuse depends on the size, and would make small files look faster than
// large ones.
qint64 readAndCountLines(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    const size_t size = size_t(fileSize(path));
    // The pages are first touched by the read, so their page faults are part of the time. mmap
    // refuses a length of 0, so an empty file returns -1 as well.
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    char *buffer = static_cast<char *>(memory);
    size_t got = 0;
    // One read may return less than asked for. An error or an early end of the file stops the
    // loop, and what has arrived is counted.
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    qint64 lines = 0;
    const char *end = buffer + got;
    // Each hit moves `p` one past the line break; "a\nb\n" gives 2, and the search then ends with
    // a length of 0.
    for (const char *p = buffer; (p = static_cast<const char *>(std::memchr(p, '\n', end - p)));
         ++p)
        ++lines;
    ::munmap(memory, size);
    return lines;
}

std::map<QString, double> baselines;

double baselineSeconds(const QString &path)
{
    if (const auto found = baselines.find(path); found != baselines.end())
        return found->second;
    // A first run that has to fetch the file from the disk does not decide the median of five.
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(readAndCountLines(path));
        runs.push_back(secondsBetween(start, Clock::now()));
    }
    return baselines[path] = median(runs);
}

void setBaselineCounters(benchmark::State &state, const QString &path, double seconds)
{
    const double baseline = baselineSeconds(path);
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["x_baseline"] = seconds / baseline;
}

void compareWithReference(benchmark::State &state, const std::string &group, bool reference,
                          const char *name, double seconds)
{
    // Lives as long as the process, so the reference has to run before the figures compared with
    // it. With 0.2 s kept, a later 0.5 s gets 200 in `<name>_ms` and 2.5 in `x_<name>`.
    static std::map<std::string, double> references;
    if (reference) {
        references[group] = seconds;
        return;
    }
    const auto found = references.find(group);
    if (found == references.end())
        return;
    state.counters[std::string(name) + "_ms"] = found->second * 1e3;
    state.counters[std::string("x_") + name] = seconds / found->second;
}

// The least a save that keeps the old content safe must do.
double writeAndSync(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".baseline"));
    const Clock::time_point start = Clock::now();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // Without the sync the time would cover little more than a copy into the page cache.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    const double seconds = secondsBetween(start, Clock::now());
    ::unlink(name.constData());
    // A short write or a failed sync yields no time.
    return written == bytes.size() && synced ? seconds : -1;
}

std::map<QString, double> writeBaselines;

double writeBaselineSeconds(const QString &path)
{
    if (const auto found = writeBaselines.find(path); found != writeBaselines.end())
        return found->second;
    // Read once, before the clock starts, so that only writing is measured.
    const QByteArray bytes = fileBytes(path);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(writeAndSync(path, bytes));
    return writeBaselines[path] = median(runs);
}

} // namespace bench
