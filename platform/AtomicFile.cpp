#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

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

int createTemporaryBeside(const QString &target, mode_t mode, QByteArray *tempName)
{
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // The name is shortened where needed so that a file whose name is already near the
    // limit can still be saved.
    const QByteArray name = QFile::encodeName(info.fileName()).left(NAME_MAX - 9);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        *tempName = folder + "/." + name + '.'
                    + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(tempName->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

bool writeAll(int fd, QByteArrayView content)
{
    const char *data = content.data();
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

ContentSource contentOf(QByteArrayView bytes)
{
    return [bytes](const ContentSink &sink) { return sink(bytes); };
}

bool writeContent(int fd, const ContentSource &content)
{
    int code = 0;
    bool complete = false;
    try {
        complete = content([fd, &code](QByteArrayView piece) {
            if (writeAll(fd, piece))
                return true;
            code = errno;
            return false;
        });
    } catch (const std::bad_alloc &) {
        code = ENOMEM;
    }
    if (complete && code == 0)
        return true;
    errno = code != 0 ? code : EIO;
    return false;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::optional<Failure> replaceByRename(const QString &target, const ContentSource &content,
                                       const struct stat *original, bool ownerRequired)
{
    // A new file gets the plain creation mode (0666 less the umask); a replaced one gets its
    // predecessor's bits, set below once the temporary file is ours.
    QByteArray tempName;
    int fd = createTemporaryBeside(target, original ? S_IRUSR | S_IWUSR : 0666, &tempName);
    if (fd < 0)
        return Failure{Step::CreateTemporary, errno};

    const auto abandon = [&](Step step) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempName.constData());
        return Failure{step, code};
    };

    if (original) {
        // Keeps a file written by another user (e.g. under sudo) owned by that user. The
        // owner goes first: content written afterwards cannot be seen under a wrong owner.
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            return abandon(Step::KeepOwner);
        if ((made.st_uid != original->st_uid || made.st_gid != original->st_gid)
            && ::fchown(fd, original->st_uid, original->st_gid) != 0
            && (ownerRequired || errno != EPERM))
            return abandon(Step::KeepOwner);
    }
    if (!writeContent(fd, content))
        return abandon(Step::Write);
    // After the write, which would clear set-user-ID and set-group-ID bits again.
    if (original && ::fchmod(fd, original->st_mode & 07777) != 0)
        return abandon(Step::KeepPermissions);
    if (::fsync(fd) != 0)
        return abandon(Step::Flush);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(Step::Write);
    if (::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0)
        return abandon(Step::Replace);

    syncFolder(QFileInfo(target).absolutePath());
    return std::nullopt;
}

} // namespace AtomicFile

bool replaceFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };

    const QString target = AtomicFile::finalTarget(path);
    struct stat original {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &original) == 0;
    if (exists && !S_ISREG(original.st_mode))
        return fail(QString("%1 is not a regular file").arg(target));

    const std::optional<AtomicFile::Failure> failure =
        AtomicFile::replaceByRename(target, AtomicFile::contentOf(content),
                                    exists ? &original : nullptr, false);
    if (!failure)
        return true;

    const QString reason = QString::fromLocal8Bit(std::strerror(failure->error));
    switch (failure->step) {
    case AtomicFile::Step::CreateTemporary:
        return fail(QString("Cannot create a temporary file in %1: %2")
                        .arg(QFileInfo(target).absolutePath(), reason));
    case AtomicFile::Step::KeepOwner:
        return fail(QString("Cannot set the owner of %1: %2").arg(target, reason));
    case AtomicFile::Step::Write:
        return fail(QString("Cannot write %1: %2").arg(target, reason));
    case AtomicFile::Step::KeepPermissions:
        return fail(QString("Cannot set the permissions of %1: %2").arg(target, reason));
    case AtomicFile::Step::Flush:
        return fail(QString("Cannot flush %1: %2").arg(target, reason));
    case AtomicFile::Step::Replace:
        return fail(QString("Cannot replace %1: %2").arg(target, reason));
    }
    return fail(QString("Cannot write %1: %2").arg(target, reason));
}
