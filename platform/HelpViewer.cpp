#include "HelpViewer.h"

#include "ShellLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#ifndef QUILLNOTE_HELP_FROM_BINDIR
#define QUILLNOTE_HELP_FROM_BINDIR "../share/quillnote"
#endif

namespace {

const QString ProgramHelpDocument = QStringLiteral("Quillnote.html");
const QString ViewerTitle = QStringLiteral("Quillnote Help");

// The one help window of the program, while it is open.
QPointer<QWidget> openViewer;

QTextBrowser *makeViewer(QWidget *owner)
{
    // Owned by the frame so that it goes with it and never keeps the program running alone.
    auto *window = new QWidget(owner ? owner->window() : nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HelpViewer"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(ViewerTitle);
    window->resize(680, 560);

    auto *browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed here: pages of the help stay in the window, the rest goes out.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl &link) {
        const QUrl target = browser->source().resolved(link);
        if (target.isLocalFile() || target.scheme().isEmpty())
            browser->setSource(target);
        else
            shellLauncher().openUrl(target);
    });
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    openViewer = window;
    return browser;
}

QString notFoundPage(const QString &bareName, const QString &fileName, const QStringList &folders)
{
    QString page = QStringLiteral("<html><head><title>%1</title></head><body>"
                                  "<h2>Help not found</h2>"
                                  "<p>The help document \"%2\" was not found.</p>")
                       .arg(ViewerTitle, bareName.toHtmlEscaped());
    page += QStringLiteral("<p>The file \"%1\" was looked for in these folders, in this "
                           "order:</p><ul>")
                .arg(fileName.toHtmlEscaped());
    for (const QString &folder : folders)
        page += QStringLiteral("<li>%1</li>").arg(QDir::toNativeSeparators(folder).toHtmlEscaped());
    page += QStringLiteral("</ul></body></html>");
    return page;
}

} // namespace

QString helpDocumentFileName(const QString &bareName)
{
    // The program asks for its help under the name of its old help format; the document
    // shipped today has the same base name and is HTML.
    if (bareName.endsWith(QLatin1String(".hlp"), Qt::CaseInsensitive))
        return bareName.chopped(4) + QStringLiteral(".html");
    return bareName;
}

QStringList helpSearchFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders{QDir::currentPath(), programFolder,
                        QDir::cleanPath(programFolder + QLatin1Char('/')
                                        + QStringLiteral(QUILLNOTE_HELP_FROM_BINDIR))};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(QDir(data).filePath(QStringLiteral("quillnote")));
    folders.removeDuplicates();
    return folders;
}

QString locateHelpDocument(const QString &fileName, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(fileName));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QString();
}

QString findHelpDocument() { return locateHelpDocument(ProgramHelpDocument); }

void showHelpContents(QWidget *owner, const QString &bareName)
{
    QTextBrowser *browser = openViewer ? openViewer->findChild<QTextBrowser *>() : makeViewer(owner);
    const QString fileName = helpDocumentFileName(bareName);
    const QStringList folders = helpSearchFolders();
    const QString path = locateHelpDocument(fileName, folders);
    if (path.isEmpty()) {
        browser->setHtml(notFoundPage(bareName, fileName, folders));
    } else {
        // Read anew each time and shown from the top: Contents starts at the beginning.
        const QUrl document = QUrl::fromLocalFile(path);
        if (browser->source() == document)
            browser->reload();
        else
            browser->setSource(document);
        browser->verticalScrollBar()->setValue(0);
    }
    QWidget *window = openViewer;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}
