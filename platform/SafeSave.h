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
/// emptying it; for a new name a temporary file is made in the folder and removed again.
Writability testWritability(const QString &path);

/// Replaces the file's content so that the old content is never lost: the new bytes go to a
/// temporary file in the same folder, are synced and renamed over the file (permission bits
/// kept, a symbolic link written through to its target). Where a rename would change what
/// the file is (it has more than one hard link, or its owner or group cannot be kept) or the
/// folder allows no new file, a backup copy is made first, the file is written in place, and
/// the backup is removed once the write has succeeded.
/// Returns an empty text on success, otherwise a sentence for the user saying what failed;
/// the old file is then intact, or its backup is kept and named in the sentence.
QString saveFileSafely(const QString &path, const QByteArray &content);
/// The same for content made piece by piece as it is written (a large document encoded on
/// the way), so that it is never held in memory whole. The source is asked for the content
/// once, or not at all when the file cannot be written.
QString saveFileSafely(const QString &path, const AtomicFile::ContentSource &content);
