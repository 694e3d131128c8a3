#pragma once

#include <QString>
#include <QStringList>

#include <memory>

/// How to start the program for one measurement.
struct ProgramStart
{
    QString program;
    QStringList arguments;
    /// Its working directory and HOME, so that it finds its settings file there.
    QString workFolder;
    QString home;
    /// Where its standard output and error go.
    QString logFile;
    /// Bytes the program must have read (or hold resident) before its window can be
    /// complete: the size of the file it opens, or 0.
    qint64 mustRead = 0;
    /// The Qt platform it runs on ("offscreen", or "xcb" with `display`).
    QString platform = QStringLiteral("offscreen");
    QString display;
    /// Variables set for it besides the above, as NAME=value.
    QStringList environment;
    /// How long it may take to go idle before the measurement is given up.
    int giveUpSeconds = 60;
};

struct IdleResult
{
    /// From just before the process was started to its last CPU work before going idle.
    double secondsToIdle = 0;
    /// Its resident set once idle.
    qint64 residentBytes = 0;
    /// The most it ever held resident up to then (VmHWM).
    qint64 peakBytes = 0;
    /// Set when the program died or never went idle.
    QString error;
};

/// Starts the program on its platform, waits until it has done its work and
/// sits idle, then kills it.
IdleResult runUntilIdle(const ProgramStart &start);

class Spawned;

/// The program started and watched until it sits idle, as `runUntilIdle` does, then left
/// running for figures taken on the idle program; it is killed when the object goes.
class RunningProgram
{
public:
    explicit RunningProgram(const ProgramStart &start);
    ~RunningProgram();

    /// How it went idle; `error` is set when it died or never did.
    const IdleResult &idle() const { return m_idle; }
    /// Its process id, 0 when it could not be started.
    qint64 pid() const;

private:
    std::unique_ptr<Spawned> m_process;
    IdleResult m_idle;
};

/// Nanoseconds the threads of a process alive now have spent on the CPU.
qint64 processCpuNanoseconds(qint64 pid);
