#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

/// Makes a named pipe at path and returns the path; ends the test program if it cannot.
QString makeNamedPipe(const QString &path);
bool isNamedPipe(const QString &path);

/// A Unix socket bound at a path for as long as it lives.
class BoundSocket
{
public:
    explicit BoundSocket(const QString &path);
    ~BoundSocket();
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;

    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

/// While it lives, a writer comes and goes on the named pipe, so that code opening it to read
/// and waiting for a writer goes on (and fails its test) instead of hanging the test. Each
/// time it writes `content`: code that reads a pipe it should have left alone gets that.
class PipeUnblocker
{
public:
    explicit PipeUnblocker(const QString &path, const QByteArray &content = QByteArray());
    ~PipeUnblocker();
    PipeUnblocker(const PipeUnblocker &) = delete;
    PipeUnblocker &operator=(const PipeUnblocker &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
