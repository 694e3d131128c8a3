/*
 * Holds small helpers that share little: number and path text, a read-only test, launching a file
 * with a message on failure, and taking files from a drop. ExecuteFile splits the path with
 * folderPart and namePart and words a failure with executeErrorText. FileDrop::take builds on
 * droppedFiles and remembers files between calls in m_shown.
 */
#include "Globals.h"

#include "platform/FileName.h"
#include "platform/Prompt.h"
#include "platform/ShellLaunch.h"

#include <QDropEvent>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

QString FormatThousands(qint64 n)
{
    // German numbers are grouped exactly so: "." between groups of three, "-" in front.
    static const QLocale dotted(QLocale::German, QLocale::Germany);
    return dotted.toString(n);
}

QString namePart(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the whole text is the name and folderPart is empty.
    // "/a/b.txt" splits into "/a/" and "b.txt", which join to the path again.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString folderPart(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString literalCaption(const QString &text)
{
    QString caption = text;
    // A single "&" would mark a shortcut key, so "R&D" becomes "R&&D".
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool IsReadOnlyFile(const QString &name)
{
    // Only the owner's write bit counts, not whether this process may write; a missing file is not
    // read-only.
    struct stat facts {};
    return !name.isEmpty() && ::stat(fileNameBytes(name).constData(), &facts) == 0
           && !(facts.st_mode & S_IWUSR);
}

void ExecuteFile(const QString &file, const QString &parameters)
{
    int code;
    try {
        code = shellOpen(folderPart(file), namePart(file), parameters);
    } catch (...) {
        // A launch that blows up is still only a failed launch, not a reason to stop.
        code = 0;
    }
    // Codes up to 32 are failures, so the 0 set above brings the text about memory or resources.
    if (code <= 32)
        showMessage(QStringLiteral("Execute file..."), executeErrorText(code), PromptIcon::Error,
                    PromptButton::Ok);
}

QString executeErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied access to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE "
                              "transactions were being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error.");
    }
}

QStringList droppedFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// The same FileDrop must see a drag from its enter to its drop, since an event that names no files
// is answered with those seen earlier in the drag.
QStringList FileDrop::take(QDropEvent &event)
{
    if (event.type() == QEvent::DragEnter)
        m_shown.clear();
    QStringList files = droppedFiles(event.mimeData());
    if (!files.isEmpty())
        m_shown = files;
    else
        files = m_shown;
    // Forgotten only after files was filled, so the drop itself can still use them.
    if (event.type() == QEvent::Drop)
        m_shown.clear();
    if (files.isEmpty())
        return files;
    // Copy is preferred even when the source proposes a move, so that it has no cause to delete
    // its files.
    if (event.possibleActions() & Qt::CopyAction) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.acceptProposedAction();
    }
    return files;
}
