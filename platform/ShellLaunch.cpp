/*
 * Opens a name the way a desktop shell would and reports the outcome as a number. shellOpen first
 * sorts out URLs, then checks the folder, finds the file and decides between starting it and
 * handing it to the desktop. Both ways go through shellLauncher, so a launcher set with
 * setShellLauncher receives every launch.
 */
#include "ShellLaunch.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

class SystemLauncher : public ShellLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingFolder) override
    {
        return QProcess::startDetached(program, arguments, workingFolder);
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

// Not owned: a replacement has to outlive its use here, and setting null brings the system
// launcher back.
ShellLauncher *installedLauncher = nullptr;

constexpr int Launched = 42;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int NoAssociation = 31;

bool hasUrlScheme(const QString &target)
{
    // At least one character must follow the colon: "mailto:x" matches, "mailto:" does not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:."),
                                           QRegularExpression::DotMatchesEverythingOption);
    return scheme.match(target).hasMatch();
}

int openWithDesktop(const QUrl &url)
{
    // A refusal by the opener is reported as NoAssociation, whatever its cause.
    return shellLauncher().openUrl(url) ? Launched : NoAssociation;
}

} // namespace

ShellLauncher &shellLauncher()
{
    static SystemLauncher system;
    return installedLauncher ? *installedLauncher : system;
}

void setShellLauncher(ShellLauncher *replacement) { installedLauncher = replacement; }

/// A bare name is looked for in the current folder, then on PATH. URLs, folders and
/// documents go to the desktop's opener; an executable is started detached.
int shellOpen(const QString &folder, const QString &name, const QString &parameters)
{
    // Joined as plain text, so the folder must bring its own trailing separator: "/tmp" and
    // "a.txt" would give "/tmpa.txt".
    const QString target = folder + name;
    // A file that exists under a name such as "notes:old.txt" is treated as a file, not as a URL.
    if (hasUrlScheme(target) && !QFileInfo::exists(target))
        return openWithDesktop(QUrl(target));

    if (!folder.isEmpty()) {
        const QFileInfo folderInfo(folder);
        if (!folderInfo.isDir())
            return PathNotFound;
        // For a folder, executable means that it may be entered.
        if (!folderInfo.isExecutable())
            return AccessDenied;
    }

    QString path;
    if (!folder.isEmpty() || QFileInfo::exists(name))
        path = target;
    else
        path = QStandardPaths::findExecutable(name);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileNotFound;

    // The program gets an absolute path: the working folder changes before it is found.
    const QString absolute = info.absoluteFilePath();
    // Checked before the executable bit, which folders usually carry as well.
    if (info.isDir())
        return openWithDesktop(QUrl::fromLocalFile(absolute));
    if (info.isFile() && info.isExecutable()) {
        // The parameters are passed on as one argument and not split at blanks: "-a b" arrives
        // whole.
        const QStringList arguments = parameters.isEmpty() ? QStringList() : QStringList(parameters);
        return shellLauncher().startDetached(absolute, arguments, folder) ? Launched
                                                                           : AccessDenied;
    }
    if (!info.isReadable())
        return AccessDenied;
    return openWithDesktop(QUrl::fromLocalFile(absolute));
}
