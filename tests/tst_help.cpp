/*
 * Tests the help from the file name asked for to the window on the screen: the name is mapped to
 * the shipped document, the search folders are tried in order, and the viewer shows the page or a
 * report of where it looked. Every test runs in its own TempHome with the data folders pointed
 * into it, and cleanup removes open viewers before that home goes. Viewers are found from outside
 * by object name among the top-level widgets. The last tests hold the shipped help text against
 * the captions of a live main window and a list of settings names.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/MainChildForm.h"
#include "platform/HelpViewer.h"
#include "platform/ShellLaunch.h"

#include "FakeLauncher.h"
#include "TempHome.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

#include <memory>

namespace {

// Points the user's and the system's data folders into the test's own home, so that an
// installed copy of the help never answers for a missing one.
class PrivateDataFolders
{
public:
    // The old values are read in the initialiser list, before the body overwrites them, so that
    // the destructor can put them back.
    explicit PrivateDataFolders(const QString &home)
        : m_oldHome(qgetenv("XDG_DATA_HOME")), m_oldDirs(qgetenv("XDG_DATA_DIRS"))
    {
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (home + "/system-data").toLocal8Bit());
    }
    ~PrivateDataFolders()
    {
        restore("XDG_DATA_HOME", m_oldHome);
        restore("XDG_DATA_DIRS", m_oldDirs);
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        // A null value means that the variable was not set at all. It is then removed again,
        // because a variable set to nothing is not the same as a missing one.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_oldHome;
    QByteArray m_oldDirs;
};

// Goes through all top-level widgets, hidden ones too, so a viewer counts until it is deleted, not
// just until it is closed.
QList<QWidget *> viewers()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("HelpViewer"))
            found.append(widget);
    }
    return found;
}

// Gives null for several viewers as well as for none, so a check that the result is not null also
// proves that there is exactly one.
QWidget *theViewer()
{
    const QList<QWidget *> open = viewers();
    return open.size() == 1 ? open.first() : nullptr;
}

QString shownText(QWidget *viewer)
{
    const auto *browser = viewer->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"));
    return browser ? browser->toPlainText() : QStringLiteral("<no browser>");
}

// A caption as the help names it: no access key, no trailing dots or blanks.
QString plainCaption(QString caption)
{
    // The access key mark goes first, then the outer blanks, then the dots one by one: "&Open..."
    // becomes "Open".
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char('.')))
        caption.chop(1);
    return caption;
}

// Takes the menu's title and its direct entries. A submenu adds its own caption here, but its
// entries are not followed.
void addCaptions(const QMenu *menu, QStringList &captions)
{
    captions.append(plainCaption(menu->title()));
    for (const QAction *item : menu->actions()) {
        if (!item->isSeparator())
            captions.append(plainCaption(item->text()));
    }
}

QString shippedHelpText()
{
    QFile file(QStringLiteral(QUILLNOTE_HELP_SOURCE));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The HTML is turned into plain text so that tags and entities inside a phrase cannot hide it
    // from the searches. An unreadable file gives an empty string, which no caption or key is
    // found in.
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText();
}

} // namespace

/// The help document, where it is looked for, and the window that shows it.
class TestHelp : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Built from the home's path, so it is made after m_home and must be let go before it.
    std::unique_ptr<PrivateDataFolders> m_data;

    QString writeHelp(const QString &folder, const QByteArray &body,
                      const QString &name = QStringLiteral("Quillnote.html")) const
    {
        return m_home->writeFile(folder + '/' + name, "<html><body>" + body + "</body></html>");
    }

private slots:
    // Qt Test calls this before every test function and again for each data row, so no row sees
    // files written by another.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_data = std::make_unique<PrivateDataFolders>(m_home->home());
    }

    void cleanup()
    {
        // A viewer opened without an owner has nobody else to delete it, and one left over would
        // be reused or counted by the next test.
        qDeleteAll(viewers());
        m_data.reset();
        m_home.reset();
    }

    void shippedNameOfTheHelp_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("shipped");
        QTest::newRow("old help name") << "Quillnote.hlp" << "Quillnote.html";
        QTest::newRow("any case of the extension") << "Quillnote.HLP" << "Quillnote.html";
        QTest::newRow("already html") << "Quillnote.html" << "Quillnote.html";
        QTest::newRow("other name kept") << "notes.txt" << "notes.txt";
        // Only the ending decides: "hlp" in front of the dot leaves the name as it is.
        QTest::newRow("hlp only as the extension") << "hlp.txt" << "hlp.txt";
    }

    void shippedNameOfTheHelp()
    {
        QFETCH(QString, asked);
        QFETCH(QString, shipped);
        QCOMPARE(helpDocumentFileName(asked), shipped);
    }

    void searchesWorkingFolderThenProgramFolderThenDataFolders()
    {
        const QStringList folders = helpSearchFolders();
        // Makes sure that the fixed positions read below exist.
        QVERIFY(folders.size() >= 3);
        QCOMPARE(folders.at(0), QDir::currentPath());
        QCOMPARE(folders.at(1), QCoreApplication::applicationDirPath());
        const QString userData = QStandardPaths::writableLocation(
                                     QStandardPaths::GenericDataLocation)
                                 + "/quillnote";
        // An index above 1 rules out two cases at once: -1 for a folder that is not listed, and 0
        // or 1 for one that comes before the working or program folder.
        QVERIFY2(folders.indexOf(userData) > 1, qPrintable(folders.join('\n')));
    }

    void firstFolderHoldingTheDocumentWins_data()
    {
        QTest::addColumn<QStringList>("holding");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only the last") << QStringList{"data"} << "data";
        QTest::newRow("working before program") << QStringList{"cwd", "program"} << "cwd";
        QTest::newRow("program before data") << QStringList{"program", "data"} << "program";
        QTest::newRow("all three") << QStringList{"cwd", "program", "data"} << "cwd";
        QTest::newRow("none") << QStringList{} << "";
    }

    void firstFolderHoldingTheDocumentWins()
    {
        QFETCH(QStringList, holding);
        QFETCH(QString, expected);
        const QString root = m_home->home() + "/search";
        QStringList folders;
        for (const char *name : {"cwd", "program", "data"}) {
            folders.append(root + '/' + name);
            QDir().mkpath(folders.last());
        }
        // A folder of the document's name is no document.
        QDir().mkpath(root + "/cwd/Quillnote.html");
        for (const QString &name : holding) {
            // The folder made above has to go before a file can take its name; in the other places
            // there is nothing to remove and the call just fails. With only "data" holding the
            // document, the folder in cwd stays, must be passed over, and the result is the file
            // in data.
            QDir().rmdir(root + '/' + name + "/Quillnote.html");
            writeHelp(root + '/' + name, name.toUtf8());
        }
        const QString found = locateHelpDocument("Quillnote.html", folders);
        // An empty expectation means that nothing is found and the result is an empty path, not a
        // path in some folder.
        QCOMPARE(found, expected.isEmpty() ? QString() : root + '/' + expected + "/Quillnote.html");
    }

    void showsTheDocumentFoundInTheWorkingFolder()
    {
        writeHelp(m_home->workFolder(), "<h1>Working folder help</h1>");

        // Asks by the old name although only Quillnote.html was written, so the mapping of the
        // name is tested along with the search.
        showHelpContents(nullptr, "Quillnote.hlp");

        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), "Quillnote Help");
        QVERIFY(!viewer->isModal());
        QVERIFY(shownText(viewer).contains("Working folder help"));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void missingDocumentIsReportedInTheViewer()
    {
        showHelpContents(nullptr, "Quillnote.hlp");

        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        const QString page = shownText(viewer);
        // The page has to give the name as asked and, checked next, the name really searched for,
        // so that a reader knows which file to supply.
        QVERIFY2(page.contains("\"Quillnote.hlp\" was not found"), qPrintable(page));
        QVERIFY2(page.contains("\"Quillnote.html\""), qPrintable(page));
        for (const QString &folder : helpSearchFolders())
            QVERIFY2(page.contains(QDir::toNativeSeparators(folder)), qPrintable(folder));
    }

    void secondCallReusesTheWindow()
    {
        QWidget owner;
        showHelpContents(&owner, "Quillnote.hlp");
        // The guarded pointer turns null when the widget is deleted, which the checks after
        // closing rely on.
        QPointer<QWidget> first = theViewer();
        QVERIFY(first);
        // Having a parent would normally embed the widget, so both are checked: it belongs to the
        // owner and is still a window of its own.
        QVERIFY(first->isWindow());
        QCOMPARE(first->parentWidget(), &owner);
        QVERIFY(shownText(first).contains("was not found"));

        // The document turns up between the calls: the same window now shows it.
        writeHelp(m_home->workFolder(), "<p>Now here</p>");
        showHelpContents(&owner, "Quillnote.hlp");
        QCOMPARE(viewers().size(), 1);
        QCOMPARE(theViewer(), first.data());
        QVERIFY(shownText(first).contains("Now here"));

        // Closed, it is gone; the next call makes a new one.
        first->close();
        // A deferred deletion waits for the event loop, which does not run here, so the event is
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        showHelpContents(&owner, "Quillnote.hlp");
        QVERIFY(theViewer());
    }

    void linksStayInTheViewerOrGoToTheDesktop()
    {
        // Must exist before a link is followed, since it records what is handed to the desktop.
        FakeLauncher launcher;
        writeHelp(m_home->workFolder(), "<p><a href=\"second.html\">second</a></p>");
        writeHelp(m_home->workFolder(),
                  "<p>Second page</p><p><a href=\"https://example.org/page\">web</a></p>",
                  "second.html");
        showHelpContents(nullptr, "Quillnote.hlp");
        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        auto *browser = viewer->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"));

        // Tab moves to the next link and Enter follows it, as a reader would do it.
        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        QVERIFY(browser->toPlainText().contains("Second page"));
        // A link to another help page is followed inside the browser, so nothing may have reached
        // the launcher yet.
        QVERIFY(launcher.opened().isEmpty());

        QTest::keyClick(browser, Qt::Key_Tab);
        QTest::keyClick(browser, Qt::Key_Return);
        QCOMPARE(launcher.opened(), QStringList{"https://example.org/page"});
        // The web link must leave the page as it was: the address goes out and the viewer does not
        // try to load it.
        QVERIFY(browser->toPlainText().contains("Second page"));
        QCOMPARE(viewers().size(), 1);
    }

    // The window over its owner, its frame wholly inside the screen's free area, smaller
    // where it does not fit.
    void placedInsideTheArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QRect>("expected");
        // With the frame of 5 pixels at the sides and below and 20 above, a window may use x from
        // 5 to 994 and y from 50 to 724, which is 990 by 675 pixels.
        const QRect area(0, 30, 1000, 700); // a panel of 30 pixels along the top
        QTest::addColumn<QRect>("available");
        // With its frame the window is 210 by 125. The owner's centre is 300, 250, so the frame
        // starts at 195, 187 with the half pixel dropped, and the window inside it at 200, 207.
        QTest::newRow("centred over the owner")
            << QSize(200, 100) << QRect(100, 100, 400, 300) << QRect(200, 207, 200, 100)
            << area;
        // An empty owner rectangle stands for no owner, and the area's own centre, 500, 380, is
        // used instead.
        QTest::newRow("no owner: centred in the area")
            << QSize(200, 100) << QRect() << QRect(400, 337, 200, 100) << area;
        // Centred, it would run past the edges, so it is pushed back: 995 - 200 = 795 across and
        // 725 - 100 = 625 down.
        QTest::newRow("owner at the bottom right corner")
            << QSize(200, 100) << QRect(900, 650, 300, 200) << QRect(795, 625, 200, 100)
            << area;
        QTest::newRow("owner above the area")
            << QSize(200, 100) << QRect(-200, -300, 100, 100) << QRect(5, 50, 200, 100) << area;
        QTest::newRow("too large for the area")
            << QSize(1200, 900) << QRect(100, 100, 400, 300) << QRect(5, 50, 990, 675) << area;
    }

    void placedInsideTheArea()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, owner);
        QFETCH(QRect, available);
        // A window manager's frame: 5 pixels, and a title bar of 20.
        const QMargins decoration(5, 20, 5, 5);
        const QRect placed = placeInside(size, decoration, owner, available);
        QTEST(placed, "expected");
        // The placed rectangle is the window without its frame, so the frame is added back before
        // the check against the area.
        QVERIFY(available.contains(placed.marginsAdded(decoration)));
    }

    void viewerOpensInsideTheScreen()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        // The asked-for centre of the owner lies 50 pixels right of the area and 20 below it, so a
        // viewer simply centred on it would stick out.
        owner.setGeometry(area.right() - 100, area.bottom() - 80, 300, 200);
        owner.show();
        showHelpContents(&owner, "Quillnote.hlp");
        QWidget *viewer = theViewer();
        QVERIFY(viewer);
        QVERIFY2(area.contains(viewer->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(viewer->x())
                                .arg(viewer->y())
                                .arg(viewer->width())
                                .arg(viewer->height())));
    }

    void helpNamesEveryCommand_data()
    {
        QTest::addColumn<QString>("caption");
        QStringList captions;
        {
            // The captions are copied out as strings, so the form can go at the end of this block,
            // before the rows are made.
            TMainForm frame;
            for (const char *name : {"MainMenu_Datei", "MainMenu_Optionen", "MainMenu_Fenster",
                                     "MainMenu_Hilfe"})
                addCaptions(frame.menu(QString::fromUtf8(name)), captions);
            // The document's menus and popup menu belong to the child form, so one has to be open
            // before they can be read.
            frame.MainMenu_Datei_Neu_OnClick();
            const TMainChildForm *document = frame.activeDocument();
            QVERIFY(document);
            for (const QMenu *menu : document->menus())
                addCaptions(menu, captions);
            for (const QAction *item : document->popupMenu()->actions()) {
                if (!item->isSeparator())
                    captions.append(plainCaption(item->text()));
            }
            for (QToolBar *bar : frame.findChildren<QToolBar *>()) {
                captions.append(bar->windowTitle());
                for (const QAction *button : bar->actions()) {
                    // Toolbar buttons are known to the user by their tool tips, so those are
                    // collected and not the action texts.
                    if (!button->isSeparator() && !button->toolTip().isEmpty())
                        captions.append(plainCaption(button->toolTip()));
                }
            }
        }
        // Any text contains the empty string, so a row for an empty caption would pass without
        // proving anything.
        captions.removeAll(QString());
        // Commands found both in a menu and on a toolbar would otherwise give two rows of the same
        // name.
        captions.removeDuplicates();
        // Guards against a collection that finds next to nothing, where the few rows left would
        // pass and hide the gap.
        QVERIFY(captions.size() > 40);
        for (const QString &caption : captions)
            QTest::newRow(qPrintable(caption)) << caption;
    }

    void helpNamesEveryCommand()
    {
        // Static, because this function runs once for each caption and the document need be read
        // and parsed only the first time.
        static const QString help = shippedHelpText();
        QVERIFY(!help.isEmpty());
        QFETCH(QString, caption);
        QVERIFY2(help.contains(caption), qPrintable(caption));
    }

    void helpNamesEverySettingsKey()
    {
        const QString help = shippedHelpText();
        const char *const names[] = {
            "[MainWindow]", "Width", "Height", "State", "[General]", "ActiveUrlLinks",
            "AutoUrlDetection", "StartWithNewDoc", "AutoSaveSettings",
            "OpenAsReadOnlyIfIsReadOnly", "[Open]", "[Save]", "Filter",
            "ToolbarPositionToolbar_File", "ToolbarPositionToolbar_Edit",
            "ToolbarPositionToolbar_Selection", "ToolbarPositionToolbar_Search",
            "ToolbarPositionToolbar_Options", "ToolbarPositionToolbar_Windows",
            "ToolbarPositionMainMenu981", "Rev", "Visible", "DockedTo", "LastDock", "DockRow",
            "DockPos", "FloatLeft", "FloatTop", "FloatRightX", "XDG_CONFIG_HOME", "~/.config",
            "[Recent]", "File1", "File8", "XDG_STATE_HOME", "~/.local/state/quillnote",
            "[View]", "FontFamily", "FontSize", "FontWeight", "LineNumbers", "ShowWhitespace",
            "HighlightCurrentLine", "[Editor]", "TabWidth", "InsertSpaces", "AutoIndent"};
        // The search is case-sensitive and stops at the first name that is missing, which is given
        // as the failure message.
        for (const char *name : names)
            QVERIFY2(help.contains(QLatin1String(name)), name);
    }
};

// Written out instead of using Qt's macro because the tests need a QuillnoteApplication. It is
// made first, as widgets need an application object, and outlives the test object declared after
// it.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestHelp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_help.moc"
