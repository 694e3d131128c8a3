#include "ProcessIdle.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

// The program has no way to say "my window is up and I am done", and must not get one just
// for measuring. So it is watched from outside instead: the CPU time of its threads (in
// nanoseconds, from /proc/PID/task/*/schedstat; the clock ticks of /proc/PID/stat where
// that is missing) is polled every 2 ms. CPU use comes in bursts, polls with growth less
// than BurstGap apart. A burst of more than IdleBlip of CPU is work; a smaller one is the
// blinking caret, which wakes the program every half second for a millisecond or two and,
// counted as work, would move the idle moment whenever it blinked soon after the real work
// had ended. The program counts as idle once no work has been seen for IdleQuiet, and the
// figure is the moment work was last seen. When it opens a file, it must first have read
// that file (read() bytes in /proc/PID/io, or the file's size resident, should it map the
// file instead), so that a pause before loading cannot pass for idle. The figure is exact
// to about a poll interval; a pause of more than IdleQuiet without CPU before the window is
// complete (a slow D-Bus answer, say) would end the measurement early.

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto PollInterval = std::chrono::milliseconds(2);
constexpr auto IdleQuiet = std::chrono::milliseconds(200);
constexpr auto BurstGap = std::chrono::milliseconds(20);
constexpr qint64 IdleBlip = 5'000'000; // nanoseconds of CPU

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    // /proc files report no size: read until the end.
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

// Nanoseconds on the CPU of the threads alive now; from the clock ticks of the whole
// process where the kernel keeps no per-thread figures.
qint64 cpuNanoseconds(pid_t pid)
{
    qint64 nanoseconds = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray schedstat = readProcFile(tasks + '/' + task + QStringLiteral("/schedstat"));
        nanoseconds += schedstat.left(schedstat.indexOf(' ')).toLongLong();
    }
    if (nanoseconds > 0)
        return nanoseconds;
    // Fields 14 and 15 (utime, stime) follow the command name, which may hold spaces.
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
    return ticks * (1'000'000'000 / sysconf(_SC_CLK_TCK));
}

qint64 statusValue(const QByteArray &text, const QByteArray &key)
{
    const qsizetype at = text.indexOf('\n' + key);
    if (at < 0)
        return 0;
    const qsizetype start = at + 1 + key.size();
    return text.mid(start, text.indexOf('\n', start) - start).trimmed().split(' ').first().toLongLong();
}

qint64 statusBytes(pid_t pid, const QByteArray &key)
{
    return statusValue('\n' + readProcFile(QStringLiteral("/proc/%1/status").arg(pid)), key) * 1024;
}

qint64 residentBytes(pid_t pid) { return statusBytes(pid, "VmRSS:"); }

qint64 bytesRead(pid_t pid)
{
    return statusValue('\n' + readProcFile(QStringLiteral("/proc/%1/io").arg(pid)), "rchar:");
}

std::vector<std::string> childEnvironment(const ProgramStart &start)
{
    std::vector<std::string> replaced{"QT_QPA_PLATFORM", "HOME", "XDG_CONFIG_HOME", "DISPLAY"};
    for (const QString &variable : start.environment)
        replaced.push_back(QFile::encodeName(variable.section('=', 0, 0)).toStdString());
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end())
            result.push_back(variable);
    }
    result.push_back("QT_QPA_PLATFORM=" + start.platform.toStdString());
    if (!start.display.isEmpty())
        result.push_back("DISPLAY=" + start.display.toStdString());
    result.push_back("HOME=" + QFile::encodeName(start.home).toStdString());
    for (const QString &variable : start.environment)
        result.push_back(QFile::encodeName(variable).toStdString());
    return result;
}

} // namespace

class Spawned
{
public:
    explicit Spawned(const ProgramStart &start)
    {
        std::vector<std::string> arguments{QFile::encodeName(start.program).toStdString()};
        for (const QString &argument : start.arguments)
            arguments.push_back(QFile::encodeName(argument).toStdString());
        std::vector<std::string> environment = childEnvironment(start);
        std::vector<char *> argv, envp;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        const QByteArray work = QFile::encodeName(start.workFolder);
        const QByteArray log = QFile::encodeName(start.logFile);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, work.constData());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failure = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failure != 0) {
            m_pid = 0;
            m_error = QStringLiteral("cannot start %1: %2").arg(start.program, strerror(failure));
        }
    }

    ~Spawned()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }
    QString error() const { return m_error; }

    bool hasEnded()
    {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return false;
        m_error = WIFSIGNALED(status) ? QStringLiteral("the program died of signal %1").arg(WTERMSIG(status))
                                      : QStringLiteral("the program ended with %1").arg(WEXITSTATUS(status));
        m_pid = 0;
        return true;
    }

private:
    pid_t m_pid = 0;
    QString m_error;
};

namespace {

// Watches the started process until it sits idle.
IdleResult waitUntilIdle(Spawned &process, const ProgramStart &start, Clock::time_point started)
{
    IdleResult result;
    qint64 lastSum = 0;
    qint64 burstCpu = 0;
    Clock::time_point lastGrowth = started;
    Clock::time_point lastWork = started;
    bool fileRead = start.mustRead == 0;
    for (;;) {
        std::this_thread::sleep_for(PollInterval);
        if (process.hasEnded()) {
            result.error = process.error();
            return result;
        }
        // A thread that ends takes its time out of the sum: only growth counts.
        const qint64 sum = cpuNanoseconds(process.pid());
        const qint64 grown = sum - lastSum;
        lastSum = sum;
        const Clock::time_point now = Clock::now();
        if (grown > 0) {
            if (now - lastGrowth > BurstGap)
                burstCpu = 0;
            burstCpu += grown;
            lastGrowth = now;
            if (burstCpu > IdleBlip)
                lastWork = now;
        }
        if (!fileRead) {
            fileRead = bytesRead(process.pid()) >= start.mustRead
                       || residentBytes(process.pid()) >= start.mustRead;
        }
        if (fileRead && now - lastWork >= IdleQuiet)
            break;
        if (now - started > std::chrono::seconds(start.giveUpSeconds)) {
            result.error = QStringLiteral("the program did not go idle within %1 s")
                               .arg(start.giveUpSeconds);
            return result;
        }
    }
    result.secondsToIdle = std::chrono::duration<double>(lastWork - started).count();
    result.residentBytes = residentBytes(process.pid());
    result.peakBytes = statusBytes(process.pid(), "VmHWM:");
    return result;
}

} // namespace

IdleResult runUntilIdle(const ProgramStart &start)
{
    return RunningProgram(start).idle();
}

RunningProgram::RunningProgram(const ProgramStart &start)
{
    const Clock::time_point started = Clock::now();
    m_process = std::make_unique<Spawned>(start);
    if (m_process->pid() == 0)
        m_idle.error = m_process->error();
    else
        m_idle = waitUntilIdle(*m_process, start, started);
}

RunningProgram::~RunningProgram() = default;

qint64 RunningProgram::pid() const { return m_process->pid(); }

qint64 processCpuNanoseconds(qint64 pid) { return cpuNanoseconds(pid_t(pid)); }
