#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a write really lands on: the final target of a chain of symbolic links, even
// when that target does not exist yet.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A dangling link: follow it by hand, giving up on a loop the way the kernel does.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool replaceFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };

    const QString target = finalTarget(path);
    const QFileInfo targetInfo(target);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray folderName = QFile::encodeName(targetInfo.absolutePath());

    struct stat original {};
    const bool exists = ::stat(targetName.constData(), &original) == 0;
    if (exists && !S_ISREG(original.st_mode))
        return fail(QString("%1 is not a regular file").arg(target));

    // A new file gets the plain creation mode (0666 less the umask); a replaced one gets its
    // predecessor's bits, set below once the temporary file is ours.
    const mode_t createMode = exists ? S_IRUSR | S_IWUSR : 0666;
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = folderName + "/." + QFile::encodeName(targetInfo.fileName()) + '.'
                   + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(QString("Cannot create a temporary file in %1: %2")
                        .arg(targetInfo.absolutePath(), systemError(errno)));

    const auto abandon = [&](const QString &what) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        return fail(QString("%1 %2: %3").arg(what, target, systemError(code)));
    };

    if (!writeAll(fd, content))
        return abandon("Cannot write");
    if (exists) {
        // Keeps a file written by another user (e.g. under sudo) owned by that user. Without
        // the privilege to do so the file simply belongs to the writer.
        const bool sameOwner = original.st_uid == ::geteuid() && original.st_gid == ::getegid();
        if (!sameOwner && ::fchown(fd, original.st_uid, original.st_gid) != 0 && errno != EPERM)
            return abandon("Cannot set the owner of");
        if (::fchmod(fd, original.st_mode & 07777) != 0)
            return abandon("Cannot set the permissions of");
    }
    if (::fsync(fd) != 0)
        return abandon("Cannot flush");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon("Cannot write");
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return abandon("Cannot replace");

    // The rename is only durable once the folder is synced. The file is replaced either way,
    // so a file system that cannot sync folders is no reason to report failure.
    const int folder = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
