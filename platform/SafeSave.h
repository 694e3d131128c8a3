#pragma once

#include "AtomicFile.h"

#include <QByteArray>
#include <QString>

/// Whether a file could be written, found out without changing it.
enum class Writability {
    Writable,           ///< an existing file that can be opened for writing, or a new one that can be made
    ExistingNotWritable,///< a file (or something else) of that name exists but cannot be written
    CannotCreate,       ///< no file of that name exists and none can be made (folder missing or closed)
};

/// Tests whether `path` can be written: an existing file is opened for writing without
/// emptying it; for a new name a temporary file is made in the folder and discarded again.
Writability testWritability(const QString &path);

/// Replaces the file's content so that the old content is never lost: the new bytes go to a
/// temporary file in the same folder, are synced and renamed over the file (permission bits
/// kept, a symbolic link written through to its target). Where a rename would change what
/// the file is (it has more than one hard link, or its owner or group cannot be kept), the
/// folder allows no new file or the file is a mount point that no rename replaces, a backup
/// copy is made first, the file is written in place, and the backup is removed once the
/// write has succeeded. A file the user may not write is refused. Temporaries vanish with the process where the file system allows; those that
/// killed writers left in the folder are removed first.
/// Returns an empty text on success, otherwise a sentence for the user saying what failed;
/// the old file is then intact, or its backup is kept and named in the sentence (or, when
/// only the folder could not be synced, the new content is in place, as the sentence says).
QString saveFileSafely(const QString &path, const QByteArray &content);
/// The same for content made piece by piece as it is written (a large document encoded on
/// the way), so that it is never held in memory whole. The source is asked for the content
/// once, or not at all when the file cannot be written.
QString saveFileSafely(const QString &path, const AtomicFile::ContentSource &content);

/// The copy of a file's content that an in-place save made and did not remove, because it
/// did not finish (killed, or failed and unable to put the content back): the file may be
/// incomplete. Empty when there is none. A copy that holds what the file holds is of no use
/// any more and goes; one a running save still holds is left alone.
QString unfinishedSaveBackup(const QString &path);

/// Replaces the content of a settings file by the rules of saveFileSafely. Returns false,
/// with the reason in *error, when the write is refused or fails; the file is then as it was,
/// or its backup is named in the reason.
bool replaceFileAtomically(const QString &path, const QByteArray &content,
                           QString *error = nullptr);
