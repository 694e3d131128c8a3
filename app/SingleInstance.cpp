/*
 * Lets one process per display take the files of later starts over a local socket. instanceName()
 * turns the display into a file name, from which the constructor derives a socket path and a lock
 * path in the same folder. start() then either gets the lock and listens, or sends its encoded
 * files to the process that listens already. What arrives there is decoded and leaves as the
 * handedOver signal. The lock decides who may serve; the socket only carries messages.
 */
#include "SingleInstance.h"

#include "platform/FileName.h"
#include "platform/RegularFile.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QThread>

namespace {

constexpr char Magic[] = "quillnote-handover-1";
// Far more than a command line holds; a message that claims more is no handover.
constexpr quint32 MaxFiles = 100000;
// How long a start waits between two tries while the running instance is still starting.
constexpr int RetryMs = 50;

// The X display without its screen: ":0.1" and ":0" are one display; "unix:0" is ":0".
QString displayOnly(QString display)
{
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    // The dot is looked for only after the last colon, so the dots of a host name stay:
    // "my.host:0.1" becomes "my.host:0".
    const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
    if (dot >= 0)
        display.truncate(dot);
    if (display.startsWith(QLatin1String("unix:")))
        display.remove(0, 4);
    return display;
}

// The last occurrence wins, as later matches overwrite the value, and "--display" counts as
// "-display". An option that ends the list has no value and is passed over.
QString optionValue(const QByteArrayList &arguments, const char *option)
{
    QString value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QByteArray argument = arguments.at(i);
        if (argument.startsWith("--"))
            argument.remove(0, 1);
        if (argument == option)
            value = QString::fromLocal8Bit(arguments.at(i + 1));
    }
    return value;
}

// The result becomes part of a path, so a slash must not survive: "host/a:0" gives "host_a:0".
QString socketSafe(QString name)
{
    for (QChar &c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                           || QStringLiteral("._:+-").contains(c);
        if (!plain)
            c = QLatin1Char('_');
    }
    return name;
}

} // namespace

QByteArray encodeHandover(const Handover &handover)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Both ends fix the stream format, so two processes running with different Qt 6 releases still
    // understand each other.
    out.setVersion(QDataStream::Qt_6_0);
    // Written raw, with no length before it, and with its closing null: 21 bytes, which
    // decodeHandover() reads back and compares.
    out.writeRawData(Magic, int(sizeof Magic));
    out << handover.activationToken << quint32(handover.files.size());
    for (const CommandLineFile &file : handover.files)
        out << file.name << qint32(file.line);
    return bytes;
}

std::optional<Handover> decodeHandover(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    char magic[sizeof Magic];
    if (in.readRawData(magic, int(sizeof magic)) != int(sizeof magic)
        || QByteArrayView(magic, sizeof magic) != QByteArrayView(Magic, sizeof Magic))
        return std::nullopt;
    Handover handover;
    quint32 count = 0;
    in >> handover.activationToken >> count;
    if (in.status() != QDataStream::Ok || count > MaxFiles)
        return std::nullopt;
    for (quint32 i = 0; i < count; ++i) {
        CommandLineFile file;
        qint32 line = 0;
        in >> file.name >> line;
        // A read past the end only sets the stream's status, so it is checked before the entry is
        // used. A relative name is turned down because it would be resolved from this process's
        // working folder, not the sender's.
        if (in.status() != QDataStream::Ok || line < 0 || !QFileInfo(file.name).isAbsolute())
            return std::nullopt;
        file.line = line;
        handover.files.append(file);
    }
    // Bytes left over mean another format, so the whole message is dropped.
    if (!in.atEnd())
        return std::nullopt;
    return handover;
}

QList<CommandLineFile> commandLineFilesHere(const QStringList &arguments)
{
    QList<CommandLineFile> files = commandLineFiles(
        arguments, [](const QString &name) { return fileKind(name) == FileKind::Regular; });
    for (CommandLineFile &file : files)
        file.name = absoluteFileName(file.name);
    return files;
}

QString instanceName(const QString &platformName, const QByteArrayList &qtArguments,
                     const QString &x11Display, const QString &waylandDisplay)
{
    QString display;
    QString kind;
    if (platformName == QLatin1String("xcb")) {
        const QString given = optionValue(qtArguments, "-display");
        // The option given to Qt outranks the environment. With no option and DISPLAY at ":0.1",
        // the name ends up as "quillnote-x11-:0".
        display = displayOnly(given.isEmpty() ? x11Display : given);
        kind = QStringLiteral("x11");
    } else if (platformName.startsWith(QLatin1String("wayland"))) {
        display = waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : waylandDisplay;
        kind = QStringLiteral("wayland");
    }
    // Also reached by an X display without a colon, which displayOnly() turns into nothing.
    if (display.isEmpty())
        return QString();
    return socketSafe(QStringLiteral("quillnote-%1-%2").arg(kind, display));
}

SingleInstance::SingleInstance(const QString &folder, const QString &name)
{
    // Shared only through a folder that is the user's alone; elsewhere every start is one
    // of its own.
    if (name.isEmpty()
        || InstanceChannel::checkPrivateFolder(folder) != InstanceChannel::FolderCheck::Private)
        return;
    // Both paths stay empty after the early return above, which start() takes as the sign to run
    // alone.
    m_socketPath = folder + QLatin1Char('/') + name + QStringLiteral(".socket");
    m_lockPath = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
    connect(&m_server, &InstanceServer::received, this, [this](const QByteArray &message) {
        if (const std::optional<Handover> handover = decodeHandover(message))
            emit handedOver(*handover);
    });
}

SingleInstance::Role SingleInstance::start(const Handover &handover, bool separate,
                                           int patienceMs)
{
    if (m_socketPath.isEmpty())
        return Role::Alone;
    // A separate instance still serves when the lock is free, so later starts can hand over to it.
    if (separate)
        return serve() ? Role::Primary : Role::Alone;
    const QByteArray message = encodeHandover(handover);
    QElapsedTimer clock;
    clock.start();
    // The lock tells whether an instance runs; one that has it may not be listening yet.
    for (;;) {
        // Tried again on each pass, because the holder of the lock may have ended since the last
        // one.
        if (serve())
            return Role::Primary;
        const int left = int(qMax<qint64>(0, patienceMs - clock.elapsed()));
        switch (InstanceChannel::deliver(m_socketPath, message, left)) {
        case InstanceChannel::Delivery::Delivered: return Role::HandedOver;
        case InstanceChannel::Delivery::Refused:
        case InstanceChannel::Delivery::NoAnswer: return Role::Alone;
        // Only a missing server is worth another try; the other failures end the wait at once.
        case InstanceChannel::Delivery::NoServer: break;
        }
        // Gives up when the next pause would use up the time: with 2000 ms of patience, a check at
        // 1950 ms returns and one at 1949 ms still sleeps.
        if (clock.elapsed() + RetryMs >= patienceMs)
            return Role::Alone;
        QThread::msleep(RetryMs);
    }
}

// The socket closes before the lock goes, since the next holder of the lock treats any socket it
// finds as left over.
void SingleInstance::stop()
{
    m_server.close();
    m_lock.unlock();
}

bool SingleInstance::serve()
{
    if (!m_lock.tryLock(m_lockPath))
        return false;
    // Whatever socket is there was left by an instance that is gone: it held the lock.
    if (m_server.listen(m_socketPath))
        return true;
    // Without a socket the lock must not be kept, or other starts would wait for a server that
    // never comes.
    m_lock.unlock();
    return false;
}
