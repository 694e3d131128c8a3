#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

/// The local socket through which a second start of the program hands its work to the one
/// that runs. Only the user's own processes take part: the socket lives in a folder nobody
/// else may enter, the socket file must be the user's, and the process at the other end must
/// run as the user; both ends check that with the peer's credentials.
namespace InstanceChannel {

/// Whether a folder may hold the socket.
enum class FolderCheck { Private, Missing, NotAFolder, OtherOwner, OpenToOthers };

/// Looks at the folder itself, a symbolic link not followed: it must be a folder of the
/// effective user that no one else may enter, list or write.
FolderCheck checkPrivateFolder(const QString &folder);

/// True when the process at the other end of a connected local socket runs as the
/// effective user.
bool peerIsSameUser(int socketDescriptor);

/// True when `path` is a socket that belongs to the effective user (the name itself, not
/// followed).
bool isOwnSocket(const QString &path);

/// The longest message either end takes.
inline constexpr qint64 MaxMessage = 16 * 1024 * 1024;

enum class Delivery {
    Delivered, ///< the running instance has the message
    NoServer,  ///< nothing listens at the socket (yet, or any more)
    Refused,   ///< the socket or the process behind it is not the user's: not used
    NoAnswer,  ///< connected, but no acknowledgement in time
};

/// Sends `message` to the instance listening at `path` and waits for its acknowledgement,
/// all within `timeoutMs`; the message counts only when it is Delivered.
Delivery deliver(const QString &path, const QByteArray &message, int timeoutMs);

} // namespace InstanceChannel

/// Held by the one instance that serves a display: an exclusive lock on a file, which the
/// system releases however the process ends. Not inherited by programs started from it.
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    /// Takes the lock without waiting; false while another holds it, or when the file cannot
    /// be made.
    bool tryLock(const QString &path);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

/// The running instance's end of the channel: takes the messages of the user's own
/// processes, acknowledges each, and hands it on once its sender has confirmed that the
/// acknowledgement came in time; a connection of anyone else is dropped unread.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;

    /// Listens at `path`, replacing a socket a dead instance left there: the caller holds
    /// the lock that makes it the only one to serve.
    bool listen(const QString &path);
    /// Stops listening and removes the socket.
    void close();

signals:
    void received(const QByteArray &message);

private:
    void accept();
    void read(QLocalSocket *connection);

    QLocalServer *m_server = nullptr;
};
