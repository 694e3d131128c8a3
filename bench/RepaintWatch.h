#pragma once

#include <QString>

#include <memory>

/// Keys typed into another program's window through the X server's XTest extension, each
/// timed from its press to the end of the repaint it brings, read from the XDamage events
/// of that window: what a user sees of a key, timers and deferred work included. See
/// RepaintWatch.cpp for where a repaint is taken to end.
class RepaintWatch
{
public:
    /// Seconds from a key's press to its first and to its last damage event.
    struct Repaint
    {
        double first = 0;
        double last = 0;
        int events = 0;
    };

    /// Connects to the X server of `display`, finds the top-level window of process `pid`,
    /// has the window manager activate it and watches it for damage. Throws
    /// std::runtime_error when any of it fails.
    RepaintWatch(const QString &display, qint64 pid);
    ~RepaintWatch();

    /// Returns once the window has gone unpainted for the quiet period; throws when it
    /// never does.
    void waitForQuiet();

    /// Presses and releases the "x" key, and returns once the quiet period has passed since
    /// the last damage it brought; throws when none comes at all.
    Repaint typeKey();

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};
