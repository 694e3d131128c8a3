#include "HelpViewer.h"

#include "ShellLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#ifndef QUILLNOTE_HELP_FROM_BINDIR
#define QUILLNOTE_HELP_FROM_BINDIR "../share/quillnote"
#endif

namespace {

const QString ProgramHelpDocument = QStringLiteral("Quillnote.html");
const QString ViewerTitle = QStringLiteral("Quillnote Help");
const QSize ViewerSize(680, 560);

// The one help window of the program, while it is open.
QPointer<QWidget> openViewer;

// Over its owner, and all of it on the owner's screen, title bar included: a window manager
// leaves a new window where it is put, even half off a small screen.
void placeViewer(QWidget &viewer, const QWidget *owner)
{
    const QScreen *screen = owner && owner->screen() ? owner->screen()
                                                     : QGuiApplication::primaryScreen();
    if (!screen) {
        viewer.resize(ViewerSize);
        return;
    }
    QMargins decoration;
    QRect ownerFrame;
    if (owner && owner->isVisible()) {
        ownerFrame = owner->frameGeometry();
        const QRect inside = owner->geometry();
        // The window manager frames this window as it frames its owner.
        decoration = QMargins(inside.left() - ownerFrame.left(), inside.top() - ownerFrame.top(),
                              ownerFrame.right() - inside.right(),
                              ownerFrame.bottom() - inside.bottom());
    }
    viewer.setGeometry(placeInside(ViewerSize, decoration, ownerFrame, screen->availableGeometry()));
}

QTextBrowser *makeViewer(QWidget *owner)
{
    // Owned by the frame so that it goes with it and never keeps the program running alone.
    auto *window = new QWidget(owner ? owner->window() : nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("HelpViewer"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(ViewerTitle);
    placeViewer(*window, owner ? owner->window() : nullptr);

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

QRect placeInside(const QSize &size, const QMargins &decoration, const QRect &owner,
                  const QRect &available)
{
    QRect outer(QPoint(), size.boundedTo(available.size().shrunkBy(decoration)).grownBy(decoration));
    outer.moveCenter(owner.isEmpty() ? available.center() : owner.center());
    // The top left corner wins where nothing fits: the title bar stays on the screen.
    outer.moveLeft(std::max(available.left(),
                            std::min(outer.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::max(available.top(),
                           std::min(outer.top(), available.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(decoration);
}
