#include "RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileKind kindOf(const struct stat &status)
{
    if (S_ISREG(status.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(status.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(status.st_mode))
        return FileKind::NamedPipe;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return FileKind::Device;
    if (S_ISSOCK(status.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
}

} // namespace

FileKind fileKind(const QString &path)
{
    struct stat status;
    // stat follows links, so a link whose target is gone counts as Unreadable.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return FileKind::Unreadable;
    return kindOf(status);
}

QString notRegularFileMessage(const QString &path, FileKind kind)
{
    const QString what = [kind] {
        switch (kind) {
        case FileKind::Folder: return QStringLiteral("a folder, not a regular file");
        case FileKind::NamedPipe: return QStringLiteral("a named pipe, not a regular file");
        case FileKind::Device: return QStringLiteral("a device, not a regular file");
        case FileKind::Socket: return QStringLiteral("a socket, not a regular file");
        case FileKind::Unreadable:
        case FileKind::Regular:
        case FileKind::Other: break;
        }
        return QStringLiteral("not a regular file");
    }();
    return QStringLiteral("Cannot open \"%1\": it is %2.").arg(path, what);
}

FileKind openRegularFile(QFile &file, const QString &path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer; and it stays, for the few
    // regular files whose reading waits for what is still to come (/proc/kmsg). What was
    // looked at before may have been replaced since: only what the descriptor is counts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all.
        const FileKind kind = fileKind(path);
        return kind == FileKind::Regular ? FileKind::Unreadable : kind;
    }
    struct stat status;
    const FileKind kind = ::fstat(fd, &status) == 0 ? kindOf(status) : FileKind::Unreadable;
    if (kind != FileKind::Regular
        || !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return kind == FileKind::Regular ? FileKind::Unreadable : kind;
    }
    return FileKind::Regular;
}

bool readingWouldWait(const QFile &file)
{
    // An ordinary file is always ready; one that is not ready now would have kept the read
    // waiting.
    pollfd ready{file.handle(), POLLIN, 0};
    return ::poll(&ready, 1, 0) == 0;
}
