#pragma once

#include "text/JournalFormat.h"

#include <QDateTime>
#include <QFile>

/// The bytes of a journal of `edits` to `base`, as the program writes them.
inline QByteArray journalBytes(const JournalBase &base, const QList<TextEdit> &edits)
{
    QByteArray bytes = encodeJournalBase(base);
    qint64 cursor = 0;
    for (const TextEdit &edit : edits)
        bytes += encodeJournalEdit(edit, cursor);
    return bytes;
}

/// Makes the file look `seconds` old; journals are offered oldest first.
inline void setAge(const QString &path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                             QFileDevice::FileModificationTime))
        qFatal("cannot age %s", qPrintable(path));
}
