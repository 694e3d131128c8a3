/*
 * Starts Xvfb, reads from its output which display it took, then runs openbox on that display and
 * polls with xprop until the manager has announced itself. The order is fixed, as openbox and
 * xprop both need the display's name. One deadline spans both waits, and a failure in either
 * leaves the constructor as an exception. The destructor ends the two processes in reverse order.
 */
#include "XServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <stdexcept>

namespace {

constexpr int StartSeconds = 30;

// Focus follows new windows, so that the frame gets the keyboard as it would on a desktop.
const char OpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
)";

// Asks the process to end and kills it only if it is still there after 5 seconds. A null or
// already ended process is left alone.
void endProcess(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace

// A throw from this body skips ~XServer, but the members are already built: their QProcess
// destructors kill whatever was started.
XServer::XServer(const QString &folder)
    : m_xvfb(std::make_unique<QProcess>()), m_openbox(std::make_unique<QProcess>())
{
    // Xvfb names the display it found free on the descriptor given: its standard output.
    m_xvfb->setStandardErrorFile(folder + QStringLiteral("/xvfb.log"));
    m_xvfb->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x1024x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QDeadlineTimer deadline(StartSeconds * 1000);
    QByteArray number;
    // The number may come in pieces, so only the newline shows that it is whole: "1" could be the
    // start of "12". The wait also fails when Xvfb cannot start or ends, so that case throws
    // without using up the deadline.
    while (!number.endsWith('\n')) {
        if (deadline.hasExpired() || !m_xvfb->waitForReadyRead(int(deadline.remainingTime())))
            throw std::runtime_error("Xvfb did not start (see xvfb.log in the bench folder)");
        number += m_xvfb->readAllStandardOutput();
    }
    m_display = ':' + QString::fromLatin1(number.trimmed());

    const QString config = folder + QStringLiteral("/openbox-rc.xml");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(OpenboxConfig) < 0)
        throw std::runtime_error("cannot write " + config.toStdString());
    // Closing writes out the buffered text, which openbox must find complete when it starts.
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    m_openbox->setProcessEnvironment(environment);
    m_openbox->setStandardOutputFile(QProcess::nullDevice());
    m_openbox->setStandardErrorFile(folder + QStringLiteral("/openbox.log"));
    m_openbox->start(QStringLiteral("openbox"),
                     {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
    while (!windowManagerRunning()) {
        if (deadline.hasExpired() || m_openbox->state() == QProcess::NotRunning)
            throw std::runtime_error("openbox did not take the screen (see openbox.log)");
        QThread::msleep(50);
    }
}

XServer::~XServer()
{
    // The manager goes first, while the server it is connected to still runs.
    endProcess(m_openbox.get());
    endProcess(m_xvfb.get());
}

qint64 XServer::pid() const { return m_xvfb->processId(); }

// The manager's check window carries its name once it is set up.
bool XServer::windowManagerRunning() const
{
    // When xprop fails, its output is empty, which reads as "not running yet" and leads to another
    // try.
    const auto xprop = [this](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral("xprop"),
                      QStringList{QStringLiteral("-display"), m_display} + arguments);
        process.waitForFinished(5000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString check = xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    const qsizetype at = check.indexOf(QStringLiteral("window id # "));
    if (at < 0)
        return false;
    // 12 is the length of "window id # ": from "window id # 0x20000b" and a line break this takes
    // "0x20000b".
    const QString window = check.mid(at + 12).section(QLatin1Char('\n'), 0, 0).trimmed();
    return xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")})
        .contains(QStringLiteral("Openbox"));
}
