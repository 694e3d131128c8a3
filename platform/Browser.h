#pragma once

#include "platform/Associations.h"

#include <QString>
#include <QStringList>

/// The open command registered for the HTML file types (".HTM", ".HTML", ".SHTML", ".SHTM",
/// in that order) in the association store, with its entry's name and icon; an empty
/// command when there is none.
OpenCommand FindBrowserCommand();

/// A program and its arguments, to be started as they are, never through a shell.
struct CommandLine
{
    QString program;
    QStringList arguments;
};

/// How the browser's open command opens `link`: the link is only ever an argument.
/// A command whose program (its first word) ends in ".EXE", ".BAT" or ".COM" is cut after
/// the last of them in the command (a leading quote dropped), and the link is its only
/// argument. Any other command is read as a desktop entry's Exec key: words as commandWords
/// splits them; the first of %u, %U, %f or %F becomes the link (added as the last argument
/// where the command has none), %c the entry's name, %i "--icon" and its icon as two
/// arguments (nothing without an icon), "%%" becomes "%"; the other field codes go, and so
/// do the "@@u" and "@@" markers that sandboxed launchers put around files. Inside a quoted
/// part, what a code stands for is put in quoted for a shell ('...'), as GLib does, so that
/// a script run by "sh -c" takes the link as data. No program when the command has no word
/// or its first word holds a field code.
CommandLine browserCommandLine(const OpenCommand &browser, const QString &link);

/// Opens a link clicked in a document: with the browser's command line; without a browser,
/// after asking, through the desktop's opener. Failures are reported to the user in a box
/// captioned "Execute file...".
void openLink(const QString &link);
