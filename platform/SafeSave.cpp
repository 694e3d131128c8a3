#include "SafeSave.h"

#include "AtomicFile.h"
#include "FileName.h"
#include "RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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
    const QString sentence =
        QString("The file \"%1\" could not be written: %2.").arg(shownFileName(path), reason);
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

constexpr QByteArrayView backupMark = ".quillnote-backup";

// Where a backup of `target` may be kept, as folders and the names' beginnings: beside it
// (hidden), else in the user's cache folder, else in the temporary folder. Away from the
// file a short hash of its path is in the name, so that the next open of the file finds
// its backup there and never takes another file's.
QList<std::pair<QString, QByteArray>> backupPlaces(const QString &target)
{
    const QFileInfo info(target);
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/quillnote";
    const QByteArray name = fileNameBytes(info.fileName()).left(NAME_MAX - 40);
    const QByteArray hash = QCryptographicHash::hash(fileNameBytes(target),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(8);
    return {
        {info.absolutePath(), '.' + name},
        {cache, name + '.' + hash},
        {QDir::tempPath(), name + '.' + hash},
    };
}

QByteArray backupPath(const QString &folder, const QByteArray &start, int number)
{
    QByteArray name = fileNameBytes(folder) + '/' + start + backupMark.toByteArray();
    if (number > 1)
        name += '-' + QByteArray::number(number);
    return name;
}

// A synced copy of the content of `source` under a backup name, returned open and locked
// for as long as the save is at work. It is written under a temporary first, so that a
// backup name never holds half a copy; a backup kept from an earlier failure is never
// overwritten. -1 with errno set when no place takes it.
int createBackup(const QString &target, int source, QByteArray *name)
{
    int code = 0;
    for (const auto &[folder, start] : backupPlaces(target)) {
        QDir().mkpath(folder);
        AtomicFile::removeStaleTemporaries(folder);
        AtomicFile::Temporary copy = AtomicFile::createTemporary(
            fileNameFromBytes(backupPath(folder, start, 1)), S_IRUSR | S_IWUSR);
        if (copy.fd < 0) {
            code = errno;
            continue;
        }
        if (::lseek(source, 0, SEEK_SET) != 0 || !copyContent(source, copy.fd)
            || ::fsync(copy.fd) != 0) {
            code = errno;
            AtomicFile::discardTemporary(copy);
            continue;
        }
        for (int number = 1; number <= 100; ++number) {
            *name = backupPath(folder, start, number);
            if (AtomicFile::linkTemporary(copy, *name)) {
                if (!copy.name.isEmpty())
                    ::unlink(copy.name.constData());
                return copy.fd;
            }
            if (errno != EEXIST)
                break;
        }
        code = errno;
        AtomicFile::discardTemporary(copy);
    }
    errno = code;
    return -1;
}

// Whether the open file holds exactly the content of the file at `path`.
bool sameContent(int fd, const QString &path)
{
    QFile file;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || openRegularFile(file, path) != FileKind::Regular
        || file.size() != info.st_size)
        return false;
    QByteArray mine(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, mine.data(), size_t(mine.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 && file.atEnd();
        if (file.read(got) != QByteArrayView(mine.constData(), got))
            return false;
    }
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
    const QByteArray targetName = fileNameBytes(target);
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
    const int backup = createBackup(target, in, &backupName);
    const int backupError = errno;
    ::close(in);
    if (backup < 0) {
        ::close(out);
        return failure(path, QString("no backup copy could be made before writing it (%1)")
                                 .arg(systemError(backupError)));
    }
    // The backup's name must be on the disk before the file is touched.
    if (!AtomicFile::syncFolder(QFileInfo(fileNameFromBytes(backupName)).absolutePath())) {
        const int code = errno;
        ::unlink(backupName.constData());
        ::close(backup);
        ::close(out);
        return failure(path, QString("no backup copy could be made before writing it (%1)")
                                 .arg(systemError(code)));
    }

    const bool written = ::ftruncate(out, 0) == 0 && AtomicFile::writeContent(out, content)
                         && ::fsync(out) == 0;
    int code = errno;
    const bool closed = ::close(out) == 0;
    if (written && !closed)
        code = errno;
    if (written && closed) {
        ::unlink(backupName.constData());
        ::close(backup);
        return QString();
    }

    const bool restored = restoreFromBackup(targetName, backup);
    if (restored)
        ::unlink(backupName.constData());
    ::close(backup);
    if (restored)
        return failure(path, systemError(code), "Its previous content has been put back.");
    return failure(path, systemError(code),
                   QString("Its previous content is kept in \"%1\".")
                       .arg(shownFileName(fileNameFromBytes(backupName))));
}

} // namespace

Writability testWritability(const QString &path)
{
    const QString target = AtomicFile::finalTarget(path);
    const QByteArray targetName = fileNameBytes(target);
    struct stat info {};
    if (::stat(targetName.constData(), &info) == 0)
        return S_ISREG(info.st_mode) && canOpenForWriting(targetName)
                   ? Writability::Writable
                   : Writability::ExistingNotWritable;
    const QByteArray name = fileNameBytes(QFileInfo(target).fileName());
    if (errno != ENOENT || name.isEmpty() || name.size() > NAME_MAX)
        return Writability::CannotCreate;

    AtomicFile::Temporary probe = AtomicFile::createTemporary(target, S_IRUSR | S_IWUSR);
    if (probe.fd < 0)
        return Writability::CannotCreate;
    AtomicFile::discardTemporary(probe);
    return Writability::Writable;
}

QString unfinishedSaveBackup(const QString &path)
{
    const QString target = AtomicFile::finalTarget(path);
    for (const auto &[folder, start] : backupPlaces(target)) {
        const QByteArray first = backupPath(folder, start, 1);
        const QByteArray prefix = first.mid(first.lastIndexOf('/') + 1);
        // By the names' bytes, in order: the backup of a name that is no UTF-8 is found too.
        QList<QByteArray> entries = folderEntries(folder);
        std::sort(entries.begin(), entries.end());
        for (const QByteArray &entry : std::as_const(entries)) {
            bool numbered = false;
            if (entry != prefix
                && !(entry.startsWith(prefix + '-')
                     && (entry.mid(prefix.size() + 1).toInt(&numbered), numbered)))
                continue;
            const QByteArray name = fileNameBytes(folder) + '/' + entry;
            const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            // A save still at work holds its backup.
            const bool idle = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
            // A copy of what the file holds anyway is of no use to anyone.
            if (idle && sameContent(fd, target)) {
                ::unlink(name.constData());
                ::close(fd);
                continue;
            }
            ::close(fd);
            if (idle)
                return fileNameFromBytes(name);
        }
    }
    return QString();
}

QString saveFileSafely(const QString &path, const QByteArray &content)
{
    return saveFileSafely(path, AtomicFile::contentOf(content));
}

QString saveFileSafely(const QString &path, const AtomicFile::ContentSource &content)
{
    const QString target = AtomicFile::finalTarget(path);
    const QByteArray targetName = fileNameBytes(target);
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
    // A rename would replace a file the user may not write all the same.
    if (exists && !canOpenForWriting(targetName))
        return failure(path, systemError(errno));
    AtomicFile::removeStaleTemporaries(QFileInfo(target).absolutePath());

    // A rename would leave the other names of a hard-linked file with the old content.
    if (exists && original.st_nlink > 1)
        return saveWithBackup(path, target, content);

    const std::optional<AtomicFile::Failure> failed =
        AtomicFile::replaceByRename(target, content, exists ? &original : nullptr, true);
    if (!failed)
        return QString();
    if (failed->step == AtomicFile::Step::SyncFolder)
        return failure(path, systemError(failed->error),
                       "The new content is in place, but its folder could not be synced to the "
                       "disk, so a crash may still lose it.");
    // A file owned by someone else, one whose ACL or other attributes a new file cannot be
    // given, one in a folder that allows no new file, or one that is itself a mount point (a
    // single-file bind mount, which no rename replaces) can still be written in place.
    if (exists
        && (failed->step == AtomicFile::Step::KeepOwner
            || failed->step == AtomicFile::Step::KeepAttributes
            || (failed->step == AtomicFile::Step::CreateTemporary
                && canOpenForWriting(targetName))
            || (failed->step == AtomicFile::Step::Replace && failed->error == EBUSY)))
        return saveWithBackup(path, target, content);
    return failure(path, systemError(failed->error));
}

bool replaceFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    const QString failed = saveFileSafely(path, content);
    if (error)
        *error = failed;
    return failed.isEmpty();
}
