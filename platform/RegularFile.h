#pragma once

#include <QString>

class QFile;

/// What a name on the file system is, a symbolic link followed.
enum class FileKind { Unreadable, Regular, Folder, NamedPipe, Device, Socket, Other };

/// What `path` is now; Unreadable when it cannot be looked at (missing, no permission).
FileKind fileKind(const QString &path);

/// The sentence for a name that is there but no regular file, naming it and what it is.
QString notRegularFileMessage(const QString &path, FileKind kind);

/// Opens `path` for reading if it is a regular file, and returns what it is. Anything else is
/// left closed without waiting on it: a named pipe without a writer never blocks, a device is
/// never read. Reading the file never waits: a read that would fails instead.
FileKind openRegularFile(QFile &file, const QString &path);

/// After a read of a file openRegularFile opened failed: true when it failed because the file
/// has nothing to give now but may later (as /proc/kmsg until the kernel says more).
bool readingWouldWait(const QFile &file);
