#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// Puts back together file names that reached the program split at blanks, and gives the
/// names to open, in order. An argument that names an existing file is taken as it is;
/// otherwise it is tried joined to the fragments before it with no, one and two blanks,
/// and failing that becomes a fragment itself. Fragments never completed are dropped.
/// `isFile` tells whether a file (not a folder) of a name exists.
QStringList rejoinCommandLine(const QStringList &arguments,
                              const std::function<bool(const QString &)> &isFile);
