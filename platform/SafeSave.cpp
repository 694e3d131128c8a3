#include "SafeSave.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString failure(const QString &path, const QString &reason, const QString &more = QString())
{
    const QString sentence = QString("The file \"%1\" could not be written: %2.").arg(path, reason);
    return more.isEmpty() ? sentence : sentence + ' ' + more;
}

// Opening without O_TRUNC leaves the content and the modification time alone.
bool canOpenForWriting(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool copyContent(int from, int to)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!AtomicFile::writeAll(to, QByteArray::fromRawData(buffer.constData(), got)))
            return false;
    }
}

// An empty backup file for `target`: beside it where its folder allows a new file, else in
// the user's cache folder, else in the temporary folder. A backup kept from an earlier
// failure is never overwritten.
int createBackup(const QString &target, QByteArray *backupName)
{
    const QFileInfo info(target);
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/quillnote";
    const QByteArray name = QFile::encodeName(info.fileName()).left(NAME_MAX - 24);
    const QList<std::pair<QString, QByteArray>> places = {
        {info.absolutePath(), '.' + name},
        {cache, name},
        {QDir::tempPath(), name},
    };
    int code = 0;
    for (const auto &[folder, prefix] : places) {
        QDir().mkpath(folder);
        const QByteArray base = QFile::encodeName(folder) + '/' + prefix;
        for (int number = 1; number <= 100; ++number) {
            *backupName = base + ".quillnote-backup";
            if (number > 1)
                *backupName += '-' + QByteArray::number(number);
            const int fd = ::open(backupName->constData(),
                                  O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd >= 0)
                return fd;
            code = errno;
            if (code != EEXIST)
                break;
        }
    }
    errno = code;
    return -1;
}

bool restoreFromBackup(const QByteArray &targetName, int backup)
{
    if (::lseek(backup, 0, SEEK_SET) != 0)
        return false;
    const int fd = ::open(targetName.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool copied = copyContent(backup, fd) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && copied;
}

// Writes the file in place, which keeps its inode, owner and links, with a synced copy of
// the old content standing by until the new content is on disk.
QString saveWithBackup(const QString &path, const QString &target,
                       const AtomicFile::ContentSource &content)
{
    const QByteArray targetName = QFile::encodeName(target);
    // Opened for writing before anything else: a file that cannot be written needs no backup.
    const int out = ::open(targetName.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (out < 0)
        return failure(path, systemError(errno));
    const int in = ::open(targetName.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (in < 0) {
        const int code = errno;
        ::close(out);
        return failure(path, systemError(code));
    }

    QByteArray backupName;
    const int backup = createBackup(target, &backupName);
    const bool backedUp = backup >= 0 && copyContent(in, backup) && ::fsync(backup) == 0;
    const int backupError = errno;
    ::close(in);
    if (!backedUp) {
        ::close(out);
        if (backup >= 0) {
            ::close(backup);
            ::unlink(backupName.constData());
        }
        return failure(path, QString("no backup copy could be made before writing it (%1)")
                                 .arg(systemError(backupError)));
    }
    AtomicFile::syncFolder(QFileInfo(QFile::decodeName(backupName)).absolutePath());

    const bool written = ::ftruncate(out, 0) == 0 && AtomicFile::writeContent(out, content)
                         && ::fsync(out) == 0;
    int code = errno;
    const bool closed = ::close(out) == 0;
    if (written && !closed)
        code = errno;
    if (written && closed) {
        ::close(backup);
        ::unlink(backupName.constData());
        return QString();
    }

    const bool restored = restoreFromBackup(targetName, backup);
    ::close(backup);
    if (restored) {
        ::unlink(backupName.constData());
        return failure(path, systemError(code), "Its previous content has been put back.");
    }
    return failure(path, systemError(code),
                   QString("Its previous content is kept in \"%1\".")
                       .arg(QFile::decodeName(backupName)));
}

} // namespace

Writability testWritability(const QString &path)
{
    const QString target = AtomicFile::finalTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat info {};
    if (::stat(targetName.constData(), &info) == 0)
        return S_ISREG(info.st_mode) && canOpenForWriting(targetName)
                   ? Writability::Writable
                   : Writability::ExistingNotWritable;
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName());
    if (errno != ENOENT || name.isEmpty() || name.size() > NAME_MAX)
        return Writability::CannotCreate;

    QByteArray tempName;
    const int fd = AtomicFile::createTemporaryBeside(target, S_IRUSR | S_IWUSR, &tempName);
    if (fd < 0)
        return Writability::CannotCreate;
    ::close(fd);
    ::unlink(tempName.constData());
    return Writability::Writable;
}

QString saveFileSafely(const QString &path, const QByteArray &content)
{
    return saveFileSafely(path, AtomicFile::contentOf(content));
}

QString saveFileSafely(const QString &path, const AtomicFile::ContentSource &content)
{
    const QString target = AtomicFile::finalTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    if (QFileInfo(target).fileName().isEmpty())
        return failure(path, "it names a folder");
    struct stat original {};
    const bool exists = ::stat(targetName.constData(), &original) == 0;
    if (!exists && errno != ENOENT)
        return failure(path, systemError(errno));
    if (exists && S_ISDIR(original.st_mode))
        return failure(path, "it is a folder");
    if (exists && !S_ISREG(original.st_mode))
        return failure(path, "it is not a regular file");

    // A rename would leave the other names of a hard-linked file with the old content.
    if (exists && original.st_nlink > 1)
        return saveWithBackup(path, target, content);

    const std::optional<AtomicFile::Failure> failed =
        AtomicFile::replaceByRename(target, content, exists ? &original : nullptr, true);
    if (!failed)
        return QString();
    // A file owned by someone else, or one in a folder that allows no new file, can still be
    // written in place.
    if (exists
        && (failed->step == AtomicFile::Step::KeepOwner
            || (failed->step == AtomicFile::Step::CreateTemporary
                && canOpenForWriting(targetName))))
        return saveWithBackup(path, target, content);
    return failure(path, systemError(failed->error));
}
