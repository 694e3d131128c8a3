#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// A file of the round-trip corpus (tests/data/roundtrip), as a test target that defines
// QUILLNOTE_ROUND_TRIP_CORPUS finds it.
inline QByteArray corpusFile(const QString &name)
{
    QFile file(QDir(QStringLiteral(QUILLNOTE_ROUND_TRIP_CORPUS)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no corpus file %s", qPrintable(name));
    return file.readAll();
}
