#pragma once

#include <QString>
#include <QStringList>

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
