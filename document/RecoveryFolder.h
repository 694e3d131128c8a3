#pragma once

#include <QString>

#include <memory>

#include <sys/types.h>

struct stat;

/// Where journals are kept: $XDG_STATE_HOME/quillnote, else ~/.local/state/quillnote.
QString recoveryFolder();

/// True when a folder with these facts may hold journals: the user's own, and nobody else may
/// make, rename or remove a file in it.
bool isPrivateFolder(const struct stat &facts, uid_t user);
/// True when a file with these facts may be read and written as a journal: a regular file of
/// the user's own that nobody else may read or change.
bool isPrivateJournal(const struct stat &facts, uid_t user);

/// The folder of the journals, held open once it was found to be the user's own and closed to
/// others. Journals are made, read and removed through its descriptor, so that the folder
/// checked is the folder used, whatever its name comes to stand for meanwhile.
class RecoveryFolder
{
public:
    /// The folder for journals now, made where it is missing. One of another user, or one
    /// others may change, is never read: it is set aside under a new name beside it and a
    /// new one is made. Null when no folder can be had (failure() says why).
    static std::shared_ptr<const RecoveryFolder> open();
    /// Why the last open() gave no folder, as words for the user; empty when it gave one.
    static QString failure();
    /// What open() set aside since this was last asked, as a sentence for the user; empty
    /// when nothing was.
    static QString takeNotice();

    RecoveryFolder(const QString &path, int fd);
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder &) = delete;
    RecoveryFolder &operator=(const RecoveryFolder &) = delete;

    QString path() const { return m_path; }
    int fd() const { return m_fd; }
    QString filePath(const QString &name) const { return m_path + '/' + name; }

private:
    QString m_path;
    int m_fd;
};

/// Renames the entry `name` of the folder open at `folderFd` to `name` and `suffix` (with a
/// number where that is taken), never over another file. Returns the new name; empty, with
/// errno set, when it cannot be renamed.
QString setAside(int folderFd, const QString &name, const QString &suffix);

/// The system's words for an error number.
QString systemError(int error);
