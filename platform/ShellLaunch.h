#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

/// What starting a program or handing something to the desktop needs of the system.
/// Tests install their own to see what would have been started.
class ShellLauncher
{
public:
    virtual ~ShellLauncher() = default;
    /// Starts the program detached, with exactly these arguments, never through a shell.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingFolder) = 0;
    /// Hands a URL or a document to the desktop's opener.
    virtual bool openUrl(const QUrl &url) = 0;
};

/// The launcher in use: the one installed by setShellLauncher, else the real one.
ShellLauncher &shellLauncher();
/// Installs a launcher (not owned); nullptr goes back to the real one.
void setShellLauncher(ShellLauncher *replacement);

/// Opens `name` in `folder` (either may be empty) with `parameters` as one argument, the
/// way a shell's open action would, and returns a shell result code: above 32 for success,
/// 2 file not found, 3 folder not found, 5 access denied, 31 no application for the type.
int shellOpen(const QString &folder, const QString &name, const QString &parameters);
