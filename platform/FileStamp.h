#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/// What one stat() tells of a file, enough to notice that another program changed, replaced
/// or removed it: its size, its modification time to the nanosecond and which file it is
/// (device and inode, so that a file renamed over it counts as a change too).
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileStamp &) const = default;

    /// The stamp of the file `path` names now (a symbolic link is followed); a missing file,
    /// or anything that is not a regular file, gives a stamp that does not exist.
    static FileStamp of(const QString &path);
};

/// A digest of the file's first and last 64 KiB and its size: cheap for any file, and
/// enough to tell a file rewritten with its old size and time from the one it was. Empty
/// when the file cannot be read.
QByteArray fileSampleHash(const QString &path);
