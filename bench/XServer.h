#pragma once

#include <QString>

#include <memory>

class QProcess;

/// A private X server (Xvfb) with a window manager (openbox) for the real-X figures: what a
/// desktop adds to the work (the X11 selections, focus, paint through the server) is seen
/// there and not on the offscreen platform. Both go when the object does.
class XServer
{
public:
    /// Starts both in `folder` and waits until the window manager has taken the screen.
    /// Throws std::runtime_error when either does not come up.
    explicit XServer(const QString &folder);
    ~XServer();

    /// The DISPLAY of the server, such as ":5".
    QString display() const { return m_display; }
    /// The server's process id.
    qint64 pid() const;

private:
    bool windowManagerRunning() const;

    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_openbox;
    QString m_display;
};
