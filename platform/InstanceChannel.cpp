/*
 * Hands one message from a starting process to the one already listening on a local socket, and
 * keeps the file lock that settles who listens. The sending side is a single blocking call,
 * deliver. The receiving side is driven by signals: accept prepares a connection, and read then
 * moves it from waiting for the message to waiting for the confirmation, with the acknowledged
 * message kept as a property of the connection in between. Either end checks the peer's user
 * before it writes or reads.
 */
#include "InstanceChannel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// On the wire: the message's length as four bytes, big end first, then the message; the
// server acknowledges it with one byte, and the sender confirms with one byte that it took
// the acknowledgement in time. Only a confirmed message counts: a sender that gave up
// waiting has started an instance of its own, which opens the files instead.

namespace {

constexpr char Acknowledgement = 'A';
constexpr char Confirmation = 'C';
const char *const MessageProperty = "quillnoteMessage";
// A connection that has not sent its whole message by then is dropped.
constexpr int ServerPatienceMs = 5000;

// A message of 5 bytes becomes 00 00 00 05 and then the 5 bytes. The cast to 32 bits loses
// nothing, as deliver refuses anything above MaxMessage first.
QByteArray framed(const QByteArray &message)
{
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(message.size()), frame.data());
    return frame + message;
}

// Never below zero, since Qt's wait functions take -1 as no time limit: with 2000 ms allowed and
// 2300 gone, this gives 0, not -300.
int remainingMs(const QElapsedTimer &clock, int timeoutMs)
{
    return int(qMax<qint64>(0, timeoutMs - clock.elapsed()));
}

} // namespace

namespace InstanceChannel {

FolderCheck checkPrivateFolder(const QString &folder)
{
    struct stat info;
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return FolderCheck::Missing;
    if (!S_ISDIR(info.st_mode))
        return FolderCheck::NotAFolder;
    if (info.st_uid != ::geteuid())
        return FolderCheck::OtherOwner;
    // One bit for group or others is enough to fail: 0700 passes, 0750 does not.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        return FolderCheck::OpenToOthers;
    return FolderCheck::Private;
}

bool peerIsSameUser(int socketDescriptor)
{
    struct ucred peer;
    socklen_t size = sizeof peer;
    return ::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
           && size == sizeof peer && peer.uid == ::geteuid();
}

bool isOwnSocket(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode)
           && info.st_uid == ::geteuid();
}

Delivery deliver(const QString &path, const QByteArray &message, int timeoutMs)
{
    if (message.size() > MaxMessage)
        return Delivery::Refused;
    struct stat info;
    // A missing path has to be told apart here, because isOwnSocket is false for it too and the
    // answer would become Refused.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Delivery::NoServer;
    if (!isOwnSocket(path))
        return Delivery::Refused;
    // One clock runs through all the steps, so time spent connecting is taken from what is left
    // for writing and waiting.
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remainingMs(clock, timeoutMs))) {
        const QLocalSocket::LocalSocketError error = socket.error();
        // A socket file whose process has ended refuses the connection, which counts as no server,
        // just like a missing file.
        return error == QLocalSocket::ServerNotFoundError
                       || error == QLocalSocket::ConnectionRefusedError
                   ? Delivery::NoServer
                   : Delivery::NoAnswer;
    }
    if (!peerIsSameUser(int(socket.socketDescriptor())))
        return Delivery::Refused;
    socket.write(framed(message));
    // One wait may send only part of a long message, so it repeats until the buffer is empty.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(clock, timeoutMs)))
            return Delivery::NoAnswer;
    }
    while (socket.bytesAvailable() < 1) {
        const int left = remainingMs(clock, timeoutMs);
        if (left == 0 || !socket.waitForReadyRead(left))
            return Delivery::NoAnswer;
    }
    char answer = 0;
    if (socket.read(&answer, 1) != 1 || answer != Acknowledgement)
        return Delivery::NoAnswer;
    socket.write(&Confirmation, 1);
    // The confirmation gets at least 100 ms, even if the acknowledgement came with 3 ms left.
    return socket.waitForBytesWritten(qMax(remainingMs(clock, timeoutMs), 100))
               ? Delivery::Delivered
               : Delivery::NoAnswer;
}

} // namespace InstanceChannel

InstanceLock::~InstanceLock() { unlock(); }

bool InstanceLock::tryLock(const QString &path)
{
    unlock();
    // The lock belongs to the open file, so a started program that inherited the descriptor would
    // keep it held; O_CLOEXEC prevents that. O_NOFOLLOW makes the open fail if the name is a
    // symbolic link.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::unlock()
{
    // Closing the descriptor is what releases the lock; the file itself stays.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

InstanceServer::InstanceServer(QObject *parent) : QObject(parent) {}

InstanceServer::~InstanceServer() { close(); }

bool InstanceServer::listen(const QString &path)
{
    close();
    m_server = new QLocalServer(this);
    // Takes effect only if set before listen, which creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
    if (m_server->listen(path))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError
        && QLocalServer::removeServer(path) && m_server->listen(path))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void InstanceServer::close()
{
    if (!m_server)
        return;
    // Connections are children of the server, so deleting it drops those still open, and their
    // unconfirmed messages are not emitted.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void InstanceServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        if (!InstanceChannel::peerIsSameUser(int(connection->socketDescriptor()))) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        // Nothing stops this timer once the message is in, so the confirmation must arrive within
        // the same 5000 ms.
        QTimer::singleShot(ServerPatienceMs, connection, &QLocalSocket::abort);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { read(connection); });
        // Bytes that came before readyRead was connected would bring no signal of their own.
        read(connection);
    }
}

void InstanceServer::read(QLocalSocket *connection)
{
    const QVariant acknowledged = connection->property(MessageProperty);
    // An empty message is still a valid variant, so the test tells the two stages apart even for
    // length 0.
    if (acknowledged.isValid()) {
        char confirmation = 0;
        if (connection->read(&confirmation, 1) != 1)
            return;
        // Disconnected first, so that further bytes cannot emit the same message again.
        disconnect(connection, &QLocalSocket::readyRead, this, nullptr);
        connection->disconnectFromServer();
        if (confirmation == Confirmation)
            emit received(acknowledged.toByteArray());
        return;
    }
    if (connection->bytesAvailable() < 4)
        return;
    char header[4];
    // Peeking leaves the length in the buffer for the next call: for a message of 10 bytes, read
    // returns until 14 are there.
    connection->peek(header, 4);
    const qint64 length = qFromBigEndian<quint32>(header);
    if (length > InstanceChannel::MaxMessage) {
        connection->abort();
        return;
    }
    if (connection->bytesAvailable() < 4 + length)
        return;
    connection->skip(4);
    // One message per connection; what follows it is the confirmation.
    connection->setProperty(MessageProperty, connection->read(length));
    connection->write(&Acknowledgement, 1);
    connection->flush();
    // Bytes already buffered may bring no new signal. The property is now set, so this inner call
    // ends in the confirmation branch.
    if (connection->bytesAvailable() > 0)
        read(connection);
}
