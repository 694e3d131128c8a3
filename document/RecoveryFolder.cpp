/*
 * Finds or makes the folder for recovery journals and keeps one checked descriptor to it for the
 * process. RecoveryFolder::open() hands out the cached folder while it still passes its checks;
 * otherwise openChecked() opens the parent, then the folder inside it, and has setAside() rename
 * one that fails the check. Folder, failure and notice share one static state, which failure() and
 * takeNotice() read. The helpers report their reason in errno, so it must be read before another
 * call changes it.
 */
#include "RecoveryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SetAsideSuffix = QStringLiteral("-set-aside");

// The folder of this run, kept for its journals; made again when its name comes to stand for
// another folder (removed by the user, say).
struct OpenedFolder
{
    std::shared_ptr<const RecoveryFolder> folder;
    QString failure;
    // Outlives later calls of open() until takeNotice() fetches it, unlike the failure, which each
    // new attempt clears.
    QString notice;
};

OpenedFolder &opened()
{
    static OpenedFolder state;
    return state;
}

bool isPrivateFolder(int fd)
{
    struct stat facts = {};
    return ::fstat(fd, &facts) == 0 && isPrivateFolder(facts, ::geteuid());
}

// Still the folder it was, and still closed to others.
bool stillUsable(const RecoveryFolder &folder)
{
    struct stat held = {};
    struct stat named = {};
    // Device and inode together identify a folder: the descriptor goes on working after a rename
    // or removal, so only this comparison shows that the path now leads elsewhere.
    return ::fstat(folder.fd(), &held) == 0 && isPrivateFolder(held, ::geteuid())
           && ::stat(QFile::encodeName(folder.path()).constData(), &named) == 0
           && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// The folder `name` in the folder of `parentFd`, made (for the user alone) where it is
// missing. A symbolic link is followed: what counts is the folder it leads to.
int openFolderAt(int parentFd, const QByteArray &name)
{
    int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // EEXIST is no failure: another process may have made the folder since the first openat().
        if (::mkdirat(parentFd, name.constData(), S_IRWXU) != 0 && errno != EEXIST)
            return -1;
        // A dangling link also gets here, by ENOENT and then EEXIST; O_NOFOLLOW makes this open
        // fail instead of following it.
        fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

std::shared_ptr<const RecoveryFolder> openChecked(const QString &path, QString *failure,
                                                  QString *notice)
{
    const QFileInfo info(path);
    // The result is not needed: if the parent is still missing, the open below fails and gives the
    // reason.
    QDir().mkpath(info.path());
    const int parentFd = ::open(QFile::encodeName(info.path()).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        *failure = QStringLiteral("the folder \"%1\" cannot be made (%2)")
                       .arg(info.path(), systemError(errno));
        return {};
    }
    const QByteArray name = QFile::encodeName(info.fileName());
    int fd = openFolderAt(parentFd, name);
    if (fd >= 0 && !isPrivateFolder(fd)) {
        ::close(fd);
        const QString keptAs = setAside(parentFd, info.fileName(), SetAsideSuffix);
        if (keptAs.isEmpty()) {
            *failure = QStringLiteral("the recovery folder \"%1\" belongs to another user or "
                                      "may be changed by others, and it cannot be set aside "
                                      "(%2)")
                           .arg(path, systemError(errno));
            ::close(parentFd);
            return {};
        }
        *notice = QStringLiteral("The recovery folder \"%1\" belonged to another user or "
                                 "could be changed by others. It was set aside unread as "
                                 "\"%2\", and a new one is used.")
                      .arg(path, QDir(info.path()).filePath(keptAs));
        // The rename freed the name, so this normally makes a new folder. Another process may have
        // taken the name first, hence the second check.
        fd = openFolderAt(parentFd, name);
        if (fd >= 0 && !isPrivateFolder(fd)) {
            ::close(fd);
            fd = -1;
            // No system call failed here, so the message below needs an error number of its own.
            errno = EPERM;
        }
    }
    // Saved because close() may change errno.
    const int error = errno;
    ::close(parentFd);
    if (fd < 0) {
        *failure = QStringLiteral("the folder \"%1\" cannot be made (%2)").arg(path, systemError(error));
        return {};
    }
    // The journals hold what the user typed: only the user may even list them.
    ::fchmod(fd, S_IRWXU);
    // The descriptor now belongs to the object, whose destructor closes it.
    return std::make_shared<const RecoveryFolder>(path, fd);
}

} // namespace

QString recoveryFolder()
{
    QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // By the XDG base directory rules a relative path is to be ignored.
    if (state.isEmpty() || QFileInfo(state).isRelative())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillnote");
}

bool isPrivateFolder(const struct stat &facts, uid_t user)
{
    // Mode 0755 passes and 0775 does not: others may read at this point, since openChecked()
    // narrows the mode to 0700 afterwards.
    return S_ISDIR(facts.st_mode) && facts.st_uid == user
           && (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool isPrivateJournal(const struct stat &facts, uid_t user)
{
    // Stricter than for a folder: 0600 passes, 0640 does not.
    return S_ISREG(facts.st_mode) && facts.st_uid == user
           && (facts.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::shared_ptr<const RecoveryFolder> RecoveryFolder::open()
{
    OpenedFolder &state = opened();
    const QString path = recoveryFolder();
    if (state.folder && state.folder->path() == path && stillUsable(*state.folder))
        return state.folder;
    state.failure.clear();
    // Replacing the cached pointer closes the old descriptor only if no journal still shares that
    // folder.
    state.folder = openChecked(path, &state.failure, &state.notice);
    return state.folder;
}

QString RecoveryFolder::failure() { return opened().failure; }

QString RecoveryFolder::takeNotice() { return std::exchange(opened().notice, QString()); }

RecoveryFolder::RecoveryFolder(const QString &path, int fd) : m_path(path), m_fd(fd) {}

RecoveryFolder::~RecoveryFolder() { ::close(m_fd); }

QString setAside(int folderFd, const QString &name, const QString &suffix)
{
    const QByteArray from = QFile::encodeName(name);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // For "a" and "-set-aside" the tries are "a-set-aside", "a-set-aside-2" and so on up to
        // "a-set-aside-100".
        const QString candidate =
            name + suffix + (attempt > 1 ? '-' + QString::number(attempt) : QString());
        const QByteArray to = QFile::encodeName(candidate);
        if (::renameat2(folderFd, from.constData(), folderFd, to.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EINVAL) {
            // A file system that cannot refuse to replace: look first.
            struct stat facts = {};
            if (::fstatat(folderFd, to.constData(), &facts, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
            if (::renameat(folderFd, from.constData(), folderFd, to.constData()) == 0)
                return candidate;
        }
        // Only a taken name is worth another try; after the fallback, errno is that of renameat().
        if (errno != EEXIST)
            return {};
    }
    // Set anew because the fallback's successful fstatat() leaves the earlier EINVAL in place.
    errno = EEXIST;
    return {};
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
