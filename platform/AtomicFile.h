#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

/// The steps of replacing a file's content safely, shared by document saving and the
/// settings file (see SafeSave.h for the rules that put them together).
namespace AtomicFile {

/// The file a write to `path` really lands on: the final target of its chain of symbolic
/// links, even when that target does not exist yet.
QString finalTarget(const QString &path);

/// A file being written before it takes its place. While it is open it is locked, which
/// tells other writers that it is no stale one.
struct Temporary
{
    int fd = -1;
    /// Its name; empty while it has none (an unnamed file vanishes with the process).
    QByteArray name;
};

/// Creates a temporary file in the folder of `target`, open for reading and writing and
/// locked: without a name where the file system allows, else hidden and named after
/// `target` in a way that marks it as ours. On failure its fd is -1 and errno is set.
Temporary createTemporary(const QString &target, mode_t mode);

/// Makes `name` a new name of the temporary's file; fails with EEXIST when it is taken. A
/// temporary that has a name keeps it.
bool linkTemporary(const Temporary &temporary, const QByteArray &name);

/// Unnamed temporaries where the file system allows (the default), or named ones only, as
/// where it does not; tests try that way with it.
void allowUnnamedTemporaries(bool allowed);

/// Closes the temporary and removes its name, if it has one.
void discardTemporary(Temporary &temporary);

/// Removes the temporary files of ours that writers killed in the middle left in `folder`:
/// only names that mark a file as ours, and only files no running writer holds.
void removeStaleTemporaries(const QString &folder);

/// Writes all of `content` to `fd`, going on after interruptions; false with errno set.
bool writeAll(int fd, QByteArrayView content);

/// Takes the bytes of a file one piece after another; false when they cannot be written.
using ContentSink = std::function<bool(QByteArrayView)>;
/// Makes a file's content, handing it to the sink in order, so that a large file need not be
/// held in memory whole. Returns false as soon as the sink does, and true once all is handed
/// over.
using ContentSource = std::function<bool(const ContentSink &sink)>;

/// A source handing over `bytes` in one piece; they must outlive it.
ContentSource contentOf(QByteArrayView bytes);

/// Writes the source's content to `fd`; false with errno set when a write fails or memory
/// runs out.
bool writeContent(int fd, const ContentSource &content);

/// Syncs a folder so that a name made or replaced in it survives a crash. A file system that
/// cannot sync folders (or a folder that cannot be opened to sync it) is no reason to fail:
/// the change is made either way. Any other failure returns false with errno set.
bool syncFolder(const QString &folder);

enum class Step {
    CreateTemporary,
    KeepOwner,
    Write,
    KeepAttributes,
    KeepPermissions,
    Flush,
    Replace,
    SyncFolder,
};

/// The step that failed and its errno.
struct Failure
{
    Step step;
    int error;
};

/// Writes `content` to a temporary file beside `target` (a path with no links left to
/// follow), gives it the owner, group, extended attributes (the ACL among them) and
/// permission bits of `original` when there is one, syncs it, renames it over `target` and
/// syncs the folder. When the owner or group cannot be kept, `ownerRequired` stops before
/// anything is replaced (Step::KeepOwner); otherwise the new file then belongs to the
/// writer. Attributes that cannot be kept stop it at Step::KeepAttributes.
/// Returns nothing on success. On failure the temporary file is gone and `target` untouched,
/// except at Step::SyncFolder: `target` is replaced then, but may not be after a crash.
std::optional<Failure> replaceByRename(const QString &target, const ContentSource &content,
                                       const struct stat *original, bool ownerRequired);

/// The last steps of replaceByRename, for a temporary its writer has finished and synced:
/// gives it a name if it has none, closes it and renames it over `target` (in its folder),
/// then syncs the folder. The temporary is used up either way; failures as replaceByRename.
std::optional<Failure> putInPlace(Temporary &temporary, const QString &target);

} // namespace AtomicFile
