#include "AtomicFile.h"

#include "ExtendedAttributes.h"
#include "FileName.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// What makes a name one of our temporaries: ".<file name>.quillnote-tmp-<random>".
constexpr QByteArrayView temporaryMark = ".quillnote-tmp-";
constexpr qsizetype randomLength = 7; // base 36 of 32 bits

// A hidden name beside `target` for one of its temporaries. The file's name is shortened
// where needed, so that a file whose name is already near the limit can still be saved.
QByteArray temporaryName(const QString &target)
{
    const QFileInfo info(target);
    const QByteArray name = fileNameBytes(info.fileName())
                                .left(NAME_MAX - 1 - temporaryMark.size() - randomLength);
    return fileNameBytes(info.absolutePath()) + "/." + name + temporaryMark.toByteArray()
           + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

bool isTemporaryName(QByteArrayView name)
{
    const qsizetype mark = name.lastIndexOf(temporaryMark);
    if (!name.startsWith('.') || mark < 1)
        return false;
    const QByteArrayView random = name.sliced(mark + temporaryMark.size());
    return !random.isEmpty() && std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while `name` still names the open file: a file whose name went is nobody's business.
bool stillNamed(int fd, const QByteArray &name)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0
           && sameFile(opened, named);
}

void lock(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool unnamedTemporariesAllowed = true;

// An unnamed file gets its name through /proc, or directly where the process may.
bool canNameUnnamedFiles()
{
    static const bool possible = ::access("/proc/self/fd", X_OK) == 0;
    return possible && unnamedTemporariesAllowed;
}

} // namespace

QString finalTarget(const QString &path)
{
    QByteArray name = fileNameBytes(absoluteFileName(path));
    char canonical[PATH_MAX];
    if (::realpath(name.constData(), canonical))
        return fileNameFromBytes(canonical);
    // A dangling link: follow it by hand, giving up on a loop the way the kernel does.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat facts {};
        if (::lstat(name.constData(), &facts) != 0 || !S_ISLNK(facts.st_mode))
            break;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), link, sizeof link);
        if (length <= 0)
            break;
        const QByteArray pointed(link, length);
        name = pointed.startsWith('/') ? pointed
                                       : name.left(name.lastIndexOf('/') + 1) + pointed;
    }
    return absoluteFileName(fileNameFromBytes(name));
}

Temporary createTemporary(const QString &target, mode_t mode)
{
    Temporary temporary;
    const QByteArray folder = fileNameBytes(QFileInfo(target).absolutePath());
    if (canNameUnnamedFiles()) {
        temporary.fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (temporary.fd >= 0) {
            lock(temporary.fd);
            return temporary;
        }
        // Only a file system without unnamed files is a reason to try names.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return temporary;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.name = temporaryName(target);
        temporary.fd = ::open(temporary.name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                              mode);
        if (temporary.fd < 0 && errno != EEXIST)
            break;
        if (temporary.fd < 0)
            continue;
        // Between making and locking it, a writer clearing stale temporaries may take it.
        lock(temporary.fd);
        if (stillNamed(temporary.fd, temporary.name))
            return temporary;
        ::close(temporary.fd);
        temporary.fd = -1;
    }
    const int code = temporary.fd < 0 && errno != 0 ? errno : EEXIST;
    temporary.name.clear();
    errno = code;
    return temporary;
}

bool linkTemporary(const Temporary &temporary, const QByteArray &name)
{
    if (!temporary.name.isEmpty())
        return ::link(temporary.name.constData(), name.constData()) == 0;
    if (::linkat(temporary.fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
           == 0;
}

void allowUnnamedTemporaries(bool allowed)
{
    unnamedTemporariesAllowed = allowed;
}

void discardTemporary(Temporary &temporary)
{
    if (!temporary.name.isEmpty())
        ::unlink(temporary.name.constData());
    if (temporary.fd >= 0)
        ::close(temporary.fd);
    temporary = Temporary();
}

void removeStaleTemporaries(const QString &folder)
{
    // By the names' bytes: a temporary of a file whose name is no UTF-8 is one as well.
    for (const QByteArray &entry : folderEntries(folder)) {
        if (!isTemporaryName(entry))
            continue;
        const QByteArray name = fileNameBytes(folder) + '/' + entry;
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A writer still at work holds its lock.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && stillNamed(fd, name))
            ::unlink(name.constData());
        ::close(fd);
    }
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

bool syncFolder(const QString &folder)
{
    const int fd = ::open(fileNameBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not read cannot be synced by them.
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (synced || code == EINVAL || code == EOPNOTSUPP || code == ENOTSUP || code == EROFS
        || code == EBADF)
        return true;
    errno = code;
    return false;
}

std::optional<Failure> replaceByRename(const QString &target, const ContentSource &content,
                                       const struct stat *original, bool ownerRequired)
{
    // A new file gets the plain creation mode (0666 less the umask); a replaced one gets its
    // predecessor's bits, set below once the temporary file is ours.
    Temporary temporary = createTemporary(target, original ? S_IRUSR | S_IWUSR : 0666);
    if (temporary.fd < 0)
        return Failure{Step::CreateTemporary, errno};

    const auto abandon = [&](Step step) {
        const int code = errno;
        discardTemporary(temporary);
        return Failure{step, code};
    };

    if (original) {
        // Keeps a file written by another user (e.g. under sudo) owned by that user. The
        // owner goes first: content written afterwards cannot be seen under a wrong owner.
        struct stat made {};
        if (::fstat(temporary.fd, &made) != 0)
            return abandon(Step::KeepOwner);
        if ((made.st_uid != original->st_uid || made.st_gid != original->st_gid)
            && ::fchown(temporary.fd, original->st_uid, original->st_gid) != 0
            && (ownerRequired || errno != EPERM))
            return abandon(Step::KeepOwner);
    }
    if (!writeContent(temporary.fd, content))
        return abandon(Step::Write);
    // Its ACL and other attributes after the write, which would drop file capabilities, and
    // before the mode, which setting an ACL can change.
    if (original && !copyExtendedAttributes(fileNameBytes(target), temporary.fd))
        return abandon(Step::KeepAttributes);
    // After the write, which would clear set-user-ID and set-group-ID bits again.
    if (original && ::fchmod(temporary.fd, original->st_mode & 07777) != 0)
        return abandon(Step::KeepPermissions);
    if (::fsync(temporary.fd) != 0)
        return abandon(Step::Flush);
    return putInPlace(temporary, target);
}

std::optional<Failure> putInPlace(Temporary &temporary, const QString &target)
{
    const auto abandon = [&](Step step) {
        const int code = errno;
        discardTemporary(temporary);
        return Failure{step, code};
    };
    // Only the finished file gets a name, so that a kill before leaves nothing behind.
    for (int attempt = 0; temporary.name.isEmpty(); ++attempt) {
        const QByteArray name = temporaryName(target);
        if (linkTemporary(temporary, name))
            temporary.name = name;
        else if (errno != EEXIST || attempt == 100)
            return abandon(Step::Write);
    }
    // A write error some file systems report only when the file is closed shows before
    // anything is replaced; a second descriptor keeps the lock until then.
    const int kept = ::dup(temporary.fd);
    if (kept < 0)
        return abandon(Step::Write);
    const bool closed = ::close(std::exchange(temporary.fd, kept)) == 0;
    if (!closed)
        return abandon(Step::Write);
    // The replaced content is freed when its file loses its last name and descriptor; for a
    // large file that takes the system as long as half the write. Held open here, it is
    // let go on a thread of its own.
    const QByteArray targetName = fileNameBytes(target);
    const int replaced =
        ::open(targetName.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (::rename(temporary.name.constData(), targetName.constData()) != 0) {
        if (replaced >= 0)
            ::close(replaced);
        return abandon(Step::Replace);
    }
    ::close(temporary.fd);
    temporary = Temporary();
    if (replaced >= 0)
        std::thread([replaced] { ::close(replaced); }).detach();

    if (!syncFolder(QFileInfo(target).absolutePath()))
        return Failure{Step::SyncFolder, errno};
    return std::nullopt;
}

} // namespace AtomicFile
