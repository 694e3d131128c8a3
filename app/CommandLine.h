#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// Puts back together file names that reached the program split at blanks, and gives the
/// names to open, in order. An argument that names an existing file is taken as it is;
/// otherwise it is tried joined to the fragments before it with no, one and two blanks,
/// and failing that becomes a fragment itself. Fragments never completed are dropped; once
/// they are longer than a path (PATH_MAX bytes) they complete nothing, and no name longer
/// than that is put together. `isFile` tells whether a file (not a folder) of a name exists.
QStringList rejoinCommandLine(const QStringList &arguments,
                              const std::function<bool(const QString &)> &isFile);

/// A file to open from the command line, and the line to show first (0: none).
struct CommandLineFile
{
    QString name;
    int line = 0;
    bool operator==(const CommandLineFile &) const = default;
};

/// The files of rejoinCommandLine, with the line each is to show: "+N" before a file, or
/// "FILE:N" (N from 1). Re-joining comes first: an argument that is a file's name, or
/// completes one, is that file, whatever it ends in. Otherwise "+N" sets the line of the
/// next file and is no fragment, and "FILE:N" is FILE, alone or completing the fragments
/// before it, at line N.
QList<CommandLineFile> commandLineFiles(const QStringList &arguments,
                                        const std::function<bool(const QString &)> &isFile);
