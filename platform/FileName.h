#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// A file name on Linux is bytes, which need not be UTF-8 ("caf\xe9.txt" is a name like any
// other). Qt reads every name as UTF-8 whatever the locale: QFile::decodeName and the
// program's arguments turn each byte that is no part of UTF-8 into U+FFFD, which encodes
// back as other bytes, and Qt's folder listings leave such names out. So the program holds a
// name as a QString in which each such byte stands as the lone surrogate U+DC80 + (byte -
// 0x80), which no UTF-8 decodes to (as Python's "surrogateescape" does), and speaks to the
// system only through fileNameBytes. Every other name is the QString Qt makes of it.

/// The name of these bytes.
QString fileNameFromBytes(QByteArrayView bytes);
/// The bytes of the name: the inverse of fileNameFromBytes.
QByteArray fileNameBytes(const QString &name);
/// The name as the user sees it: each byte that is no part of UTF-8 shown as U+FFFD.
QString shownFileName(const QString &name);

/// The working folder.
QString currentFolder();
/// The name made absolute against the working folder, "." and ".." taken out.
QString absoluteFileName(const QString &name);
/// Whether the name, a symbolic link followed, is there; and whether it is a folder.
bool fileExists(const QString &name);
bool isFolder(const QString &name);
/// The names in the folder but "." and "..", as they are; none when it cannot be read.
QList<QByteArray> folderEntries(const QString &folder);
