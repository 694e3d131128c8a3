#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

/// Replaces the content of a file so that a crash or a full disk never leaves it half
/// written: the bytes go to a temporary file in the same folder, are flushed to disk and
/// then renamed over the original; the folder is synced too. The original's permission
/// bits are kept, and a symbolic link is written through to its target.
/// Returns false (with a reason in *error) when anything fails; the original is then intact.
bool replaceFileAtomically(const QString &path, const QByteArray &content,
                           QString *error = nullptr);

/// The steps of a replace by rename, shared by the settings file and document saving.
namespace AtomicFile {

/// The file a write to `path` really lands on: the final target of its chain of symbolic
/// links, even when that target does not exist yet.
QString finalTarget(const QString &path);

/// Creates a new, uniquely named hidden file beside `target` ("." + its name + a random
/// suffix) and opens it for writing. Returns the descriptor and puts its path in *tempName,
/// or returns -1 with errno set.
int createTemporaryBeside(const QString &target, mode_t mode, QByteArray *tempName);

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

/// Syncs a folder so that a name made or replaced in it survives a crash. A file system
/// that cannot sync folders is no reason to fail: the change is made either way.
void syncFolder(const QString &folder);

enum class Step { CreateTemporary, KeepOwner, Write, KeepPermissions, Flush, Replace };

/// The step that failed and its errno.
struct Failure
{
    Step step;
    int error;
};

/// Writes `content` to a temporary file beside `target` (a path with no links left to
/// follow), gives it the owner, group and permission bits of `original` when there is one,
/// syncs it, renames it over `target` and syncs the folder. When the owner or group cannot
/// be kept, `ownerRequired` stops before anything is replaced (Step::KeepOwner); otherwise
/// the new file then belongs to the writer.
/// Returns nothing on success; on failure the temporary file is gone and `target` untouched.
std::optional<Failure> replaceByRename(const QString &target, const ContentSource &content,
                                       const struct stat *original, bool ownerRequired);

} // namespace AtomicFile
