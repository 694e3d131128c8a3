#pragma once

#include <QString>
#include <QStringList>

/// The open command registered for the HTML file types (".HTM", ".HTML", ".SHTML", ".SHTM",
/// in that order) in the association store, or an empty text.
QString FindBrowserCommand();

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
/// splits them; %u, %U, %f or %F become the link as one argument (added at the end where
/// the command has none), "%%" becomes "%", the other field codes go, and so do the "@@u"
/// and "@@" markers that sandboxed launchers put around files. No program when the command
/// has no word or its first word holds a field code.
CommandLine browserCommandLine(const QString &command, const QString &link);

/// Opens a link clicked in a document: with the browser's command line; without a browser,
/// after asking, through the desktop's opener. Failures are reported to the user in a box
/// captioned "Execute file...".
void openLink(const QString &link);
