/*
 * Makes named pipes and Unix sockets through POSIX calls, with paths turned into file-system bytes
 * by QFile::encodeName. A pipe or socket that cannot be made ends the program through qFatal.
 */
#include "SpecialFiles.h"

#include <QFile>
#include <QtGlobal>

#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

QString makeNamedPipe(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        qFatal("cannot make the named pipe %s", qPrintable(path));
    return path;
}

bool isNamedPipe(const QString &path)
{
    // Follows symbolic links, so a link to a pipe counts as one.
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

BoundSocket::BoundSocket(const QString &path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, to keep a byte for the closing zero: a 108-byte sun_path takes
    // names up to 107 bytes.
    if (size_t(name.size()) >= sizeof address.sun_path)
        qFatal("socket path too long: %s", name.constData());
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        qFatal("cannot bind a socket at %s", name.constData());
}

BoundSocket::~BoundSocket()
{
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_path).constData());
}

// The thread starts in the initializer list and reads m_stop, so m_stop must stay declared before
// m_thread.
PipeUnblocker::PipeUnblocker(const QString &path, const QByteArray &content)
    : m_thread([this, name = QFile::encodeName(path), content] {
          while (!m_stop) {
              // Opening to write without waiting succeeds only while someone reads.
              const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) {
                  if (::write(fd, content.constData(), size_t(content.size())) < 0)
                      qWarning("cannot write to the named pipe");
                  ::close(fd);
              }
              // Keeps the loop from spinning; the destructor may have to wait this long.
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
      })
{
}

PipeUnblocker::~PipeUnblocker()
{
    // Must come before join(), which would otherwise wait forever on the loop.
    m_stop = true;
    m_thread.join();
}
