/*
 * Checks the main window: its designed look, menus and toolbars, the start with stored settings,
 * the close that writes them back, and how errors are reported. Many tests let startTestFrame
 * bring up a frame in a temporary home with a given settings text. Others build the frame
 * themselves, and there the order counts: reset the global appSettings(), prepare files and prompt
 * answers, then OnCreate, show and OnActivate. Answers are queued in ScriptedPrompter before the
 * prompts come, and the prompts it recorded are checked afterwards.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/ToolbarLayout.h"
#include "platform/Errors.h"

#include "ScriptedPrompter.h"
#include "SpecialFiles.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QScreen>
#include <QSettings>
#include <QToolBar>

#include <functional>
#include <memory>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The toolbar sections a close writes for the designed layout, each tool window in its row
// of the top dock at its offset in pixels.
QByteArray designedToolbarSections(const TMainForm &frame, const QByteArray &lineEnd)
{
    // The result is compared byte for byte with the file, so the order of the bars, the order of
    // the keys and the line ends all count. The frame must still be laid out when this runs,
    // because rows and offsets are read from the bars on it.
    QByteArray text;
    for (const char *name : ToolWindowNames) {
        const QToolBar *bar = frame.toolbar(name);
        // A bar at x 0 begins a row, so counting those above this bar gives its row. With row
        // starts at the menu bar, the file bar and the search bar, the options bar beside the
        // search bar has two above it and gets DockRow=2. A bar is not above itself, so a row's
        // first bar gets the same number as its neighbours.
        int rowsAbove = 0;
        for (const char *other : ToolWindowNames) {
            const QToolBar *otherBar = frame.toolbar(other);
            if (otherBar->x() == 0 && otherBar->y() < bar->y())
                ++rowsAbove;
        }
        const QList<QByteArray> lines{"[ToolbarPosition" + QByteArray(name) + "]",
                                      "Rev=3",
                                      "Visible=1",
                                      "DockedTo=DockTop",
                                      "LastDock=DockTop",
                                      "DockRow=" + QByteArray::number(rowsAbove),
                                      "DockPos=" + QByteArray::number(bar->x()),
                                      "FloatLeft=0",
                                      "FloatTop=0",
                                      "FloatRightX=0"};
        // The line end in front makes the blank line before each section, given that the text so
        // far ends with a line end.
        text += lineEnd + lines.join(lineEnd) + lineEnd;
    }
    return text;
}

QStringList visibleMenus(const TMainForm &frame)
{
    QStringList captions;
    // Hidden menus keep their action in the menu bar, so visibility has to be asked for each one.
    for (QAction *action : frame.findChild<QMenuBar *>("MainMenu")->actions()) {
        if (action->isVisible())
            captions.append(action->text());
    }
    return captions;
}

// How often `work` puts the file in place: renamed onto it or written to it directly. An
// open for writing that writes nothing (the check that the file may be written) is none.
int replacementsOf(const QString &path, const std::function<void()> &work)
{
    const QFileInfo file(path);
    // Non-blocking, so that the read below fails once no event is left and ends the loop, instead
    // of waiting for events that will not come.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The directory is watched, not the file: a rename puts another file under the name, and a
    // watch on the old file would not see it. It also works when the file does not exist yet.
    if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(file.absolutePath()).constData(),
                                       IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE) < 0)
        qFatal("inotify is not available");
    work();
    int count = 0;
    // True from a write to the file until the next close after writing. It lets several writes
    // between open and close count as one, and an open without a write as none.
    bool written = false;
    // The events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Events without a name concern the directory itself, and other names are other files,
            // such as a temporary one before it is renamed.
            if (event->len > 0 && QFile::decodeName(event->name) == file.fileName()) {
                if (event->mask & IN_MODIFY)
                    written = true;
                // Each rename onto the name counts once. A close after writing counts only if
                // `written` was set, and exchange clears it for the next open: write, write, close
                // gives 1, and open, close gives 0.
                if ((event->mask & IN_MOVED_TO)
                    || ((event->mask & IN_CLOSE_WRITE) && std::exchange(written, false)))
                    ++count;
            }
            // Events differ in size: the fixed part is followed by `len` bytes of name, which
            // include the padding.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return count;
}

// Throws on every event it receives, so sending it one stands for an error raised in an event
// handler.
class Thrower : public QObject
{
public:
    explicit Thrower(QString message) : m_message(std::move(message)) {}
    bool event(QEvent *) override { throw QuillnoteError(m_message); }

private:
    QString m_message;
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void designedFrame()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        QCOMPARE(frame->windowTitle(), "Quillnote 1.0");
        QCOMPARE(frame->size(), QSize(414, 312));
        QCOMPARE(visibleMenus(*frame), (QStringList{"&File", "&View", "&Help"}));
        // The menu exists from the start but is hidden while no document is open, so it is missing
        // from the captions above.
        QVERIFY(!frame->menu("MainMenu_Fenster")->menuAction()->isVisible());
        QCOMPARE(frame->pageControl()->count(), 0);
        QVERIFY(frame->pageControl()->isVisible());
        QCOMPARE(frame->findChild<QWidget *>("PagePanel")->height(), 22);
        QCOMPARE(frame->pageControl()->focusPolicy(), Qt::NoFocus);
    }

    // Window managers and compositors match our windows to the installed desktop entry by
    // its file name (Wayland's app id) and by the window class (X11: the application name).
    void applicationMatchesItsDesktopEntry()
    {
        const QString entryPath = QStringLiteral(QUILLNOTE_DESKTOP_ENTRY);
        // Checked first, because QSettings reads a missing file as an empty one without an error.
        QVERIFY(QFileInfo::exists(entryPath));
        // completeBaseName takes off only the last suffix, so a dotted name such as a.b.c.desktop
        // gives a.b.c, where baseName would give just a.
        QCOMPARE(QGuiApplication::desktopFileName(), QFileInfo(entryPath).completeBaseName());
        QSettings entry(entryPath, QSettings::IniFormat);
        QCOMPARE(entry.value("Desktop Entry/StartupWMClass").toString(),
                 QCoreApplication::applicationName());
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items"); // name|caption|shortcut|hint, "-" a separator

        // Each item is compared as one joined string. An item with two shortcuts lists them with
        // "; " between, and one without any leaves the field empty, which shows as "||".
        QTest::newRow("File") << "MainMenu_Datei"
                              << QStringList{"MainMenu_Datei_Neu|&New...|Ctrl+N|New document",
                                             "MainMenu_Datei_Oeffnen|&Open...|Ctrl+O|Open document",
                                             "MainMenu_Datei_Reopen|&Reopen||Reopen a recent file",
                                             "-",
                                             "MainMenu_Datei_Beenden|E&xit|Alt+X; Ctrl+Q|Quit program"};
        QTest::newRow("View")
            << "MainMenu_Optionen"
            << QStringList{
                   "MainMenu_Optionen_ToolbarDateiEinblenden|&File Toolbar ||Show file toolbar",
                   "MainMenu_Optionen_ToolbarBearbeitenEinblenden|&Edit Toolbar||Show edit toolbar",
                   "MainMenu_Optionen_ToolbarMarkierungEinblenden|Se&lection Toolbar||"
                   "Show selection toolbar",
                   "MainMenu_Optionen_ToolbarSuchenEinblenden|&Searh Toolbar||Show search toolbar",
                   "MainMenu_Optionen_ToolbarOptionenEinblenden|&Options Toolbar ||"
                   "Show options toolbar",
                   "MainMenu_Optionen_ToolbarFensterEinblenden|&Window Toolbar||"
                   "Show window toolbar",
                   "-",
                   "MainMenu_Optionen_EinstellungenKonfigurieren|&Preferences|Ctrl+P|Preferences",
                   "-",
                   "MainMenu_Optionen_Font|Fo&nt...||Choose the font of the text",
                   "MainMenu_Optionen_ZoomIn|Zoom &In|Ctrl++; Ctrl+=|Larger text",
                   "MainMenu_Optionen_ZoomOut|Zoom Ou&t|Ctrl+-|Smaller text",
                   "MainMenu_Optionen_ResetZoom|&Reset Zoom|Ctrl+0|Text at its own size",
                   "MainMenu_Optionen_LineNumbers|Line N&umbers||Show line numbers",
                   "MainMenu_Optionen_ShowWhitespace|Show W&hitespace||Show blanks and tabs",
                   "MainMenu_Optionen_HighlightCurrentLine|Highlight &Current Line||"
                   "Highlight the line of the caret"};
        QTest::newRow("Window")
            << "MainMenu_Fenster"
            << QStringList{"MainMenu_Fenster_Vorheriges|&Previous|Ctrl+F8|Previous window",
                           "MainMenu_Fenster_Naechstes|&Next|Shift+F8|Next window",
                           "-",
                           "MainMenu_Fenster_Laengsteilen|Tile &Horizontally||"
                           "Tile windows horizontally",
                           "MainMenu_Fenster_Querteilen|Tile &Vertically||Tile windows vertically",
                           "MainMenu_Fenster_Ueberlappen|Tile &Cascade||Tile cascade",
                           "MainMenu_Fenster_SymboleAnordnen|Arrange &Icons||Arrange icons"};
        QTest::newRow("Help") << "MainMenu_Hilfe"
                              << QStringList{"MainMenu_Hilfe_Hilfethemen|&Contents|F1|Contents",
                                             "-",
                                             "MainMenu_Hilfe_Infos|&About...||About Quillnote"};
    }

    void menuItems()
    {
        QFETCH(QString, menu);
        TempHome home;
        auto frame = startTestFrame(home, "");
        QStringList items;
        for (QAction *action : frame->menu(menu)->actions()) {
            // A separator has no fields worth comparing, so it stands as "-" and its place in the
            // menu is still checked.
            items.append(action->isSeparator()
                             ? QStringLiteral("-")
                             : QStringList{action->objectName(), action->text(),
                                           QKeySequence::listToString(action->shortcuts()),
                                           action->statusTip()}
                                   .join('|'));
        }
        // The whole list is compared, so an item that is missing, added or moved fails the row.
        QTEST(items, "items");
    }

    void viewTogglesStartChecked()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        // The first six entries are the toolbar toggles that the View row of menuItems_data lists
        // ahead of the first separator. An entry put in before them would shift this range.
        const QList<QAction *> toggles = frame->menu("MainMenu_Optionen")->actions().mid(0, 6);
        for (QAction *toggle : toggles)
            QVERIFY2(toggle->isCheckable() && toggle->isChecked(), qPrintable(toggle->objectName()));
    }

    void toolbars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("startsRow");
        QTest::addColumn<QStringList>("buttons"); // name|hint, "(off)" when disabled, "-"

        // Nothing is asked of the menu bar's hint. It does not count as starting a row, although
        // it comes first: toolBarBreak tells only of a break put before a bar, and the first row
        // needs none.
        QTest::newRow("menu bar") << "MainMenu981" << "Menu Bar" << false << QStringList{"MainMenu"};
        // No document is open in this test, so the buttons that act on one are expected to be off,
        // while New, Open and Close are on.
        QTest::newRow("file") << "Toolbar_File" << "File" << true
                              << QStringList{"Button_Neu|New Document", "Button_Oeffnen|Open File",
                                             "Button_Speichern|Save File(off)", "-",
                                             "Button_Drucken|Print File(off)", "-",
                                             "tbbClose|Close Program"};
        QTest::newRow("edit") << "Toolbar_Edit" << "Edit" << false
                              << QStringList{"Button_Rueckgaengig|Undo(off)",
                                             "Button_Wiederherstellen|Redo(off)", "-",
                                             "Button_Ausschneiden|Cut to Clipboard(off)",
                                             "Button_Kopieren|Copy to Clipboard(off)",
                                             "Button_Einfuegen|Paste from Clipboard(off)",
                                             "Button_Loeschen|Delete selection(off)"};
        QTest::newRow("selection") << "Toolbar_Selection" << "Selection" << false
                                   << QStringList{"Button_Grossbuchstaben|Upper Case(off)",
                                                  "Button_Kleinbuchstaben|Lower Case(off)", "-",
                                                  "Button_NichtsMarkieren|Unselect All(off)",
                                                  "Button_AllesMarkieren|Select All...(off)"};
        QTest::newRow("search") << "Toolbar_Search" << "Search" << true
                                << QStringList{"Button_Suchen|Find(off)",
                                               "Button_Weitersuchen|Search Again...(off)"};
        QTest::newRow("options") << "Toolbar_Options" << "Options" << false
                                 << QStringList{"Button_EinstellungenKonfigurieren|Preferences",
                                                "-", "Button_Infos|About..."};
        QTest::newRow("windows") << "Toolbar_Windows" << "Windows" << false
                                 << QStringList{"Button_Laengsteilen|Tile Horizontally(off)",
                                                "Button_Querteilen|Tile Vertically(off)",
                                                "Button_Ueberlappen|Cascade(off)"};
    }

    void toolbars()
    {
        QFETCH(QString, name);
        TempHome home;
        auto frame = startTestFrame(home, "");
        QToolBar *bar = frame->toolbar(name);
        QVERIFY(bar);
        QTEST(bar->windowTitle(), "caption");
        QCOMPARE(frame->toolBarArea(bar), Qt::TopToolBarArea);
        QTEST(frame->toolBarBreak(bar), "startsRow");
        QVERIFY(bar->isVisible());
        QStringList buttons;
        for (QAction *action : bar->actions()) {
            // Name, hint and enabled state are read from the widget on the bar and not from its
            // action, so this is what a user meets there.
            QWidget *widget = bar->widgetForAction(action);
            if (action->isSeparator())
                buttons.append("-");
            else if (widget->objectName() == "MainMenu")
                buttons.append(widget->objectName());
            else
                buttons.append(widget->objectName() + '|' + widget->toolTip() +
                               (widget->isEnabled() ? "" : "(off)"));
        }
        QTEST(buttons, "buttons");
    }

    void storedSizeAndStateApplied_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        // A leading $ marks a hexadecimal number: $190 is 1 * 256 + 9 * 16 = 400.
        QTest::newRow("stored size") << QByteArray("[MainWindow]\nWidth=500\nHeight=$190\n")
                                     << QSize(500, 400) << false << false;
        // An empty QSize in the data stands for the designed size, which the test then expects in
        // place of the stored one.
        QTest::newRow("non-positive sizes ignored")
            << QByteArray("[MainWindow]\nWidth=0\nHeight=-5\n") << QSize() << false << false;
        // State 2 starts the window maximized and 3, in the next row, minimized.
        QTest::newRow("maximized") << QByteArray("[MainWindow]\nState=2\n") << QSize() << true
                                   << false;
        QTest::newRow("minimized") << QByteArray("[MainWindow]\nState=3\n") << QSize() << false
                                   << true;
    }

    void storedSizeAndStateApplied()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, size);
        TempHome home;
        auto frame = startTestFrame(home, file);
        // A default QSize is invalid, which selects the designed size. Stored sizes are those of
        // the window with its frame, hence frameGeometry; the designed size is compared without
        // it.
        if (size.isValid())
            QCOMPARE(frame->frameGeometry().size(), size);
        else
            QCOMPARE(frame->size(), QSize(414, 312));
        QTEST(frame->isMaximized(), "maximized");
        QTEST(frame->isMinimized(), "minimized");
    }

    void storedSizeLargerThanTheScreenStaysOnIt()
    {
        TempHome home;
        auto frame = startTestFrame(home, "[MainWindow]\nWidth=9000\nHeight=7000\n");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The outer rectangle must lie on the screen entirely, so both the size and the position
        // are held to it. A failure prints where the window was.
        QVERIFY2(screen.contains(frame->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(frame->x())
                                .arg(frame->y())
                                .arg(frame->width())
                                .arg(frame->height())));
    }

    void hourglassFromCreationToFirstActivation()
    {
        TempHome home;
        // The settings are global and outlive a test, so what an earlier one left must not reach
        // this start.
        appSettings() = Settings();
        // An empty settings file is enough for the start to ask nothing; with none there it
        // prompts, as in cancelledStartShowsNothing.
        home.writeFile(home.workFolder() + "/Quillnote.ini", "");
        TMainForm frame;
        QVERIFY(frame.OnCreate());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        frame.show();
        frame.OnActivate();
        QVERIFY(!QApplication::overrideCursor());
        // Override cursors form a stack, and the first activation has emptied it. A further
        // activation must leave it that way.
        frame.OnActivate();
        QVERIFY(!QApplication::overrideCursor());
    }

    void cancelledStartShowsNothing()
    {
        TempHome home;
        appSettings() = Settings();
        ScriptedPrompter prompts;
        // Answers the warning that comes because this home has no settings file.
        prompts.answer(PromptButton::Cancel);
        TMainForm frame;
        QVERIFY(!frame.OnCreate());
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.first().caption, "Warning:");
        // The wait cursor must be gone after a cancelled start too, as no activation follows to
        // take it away.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!frame.isVisible());
    }

    void closingStoresSettings_data()
    {
        // %W, %H and %T in `after` are filled in by the test from the frame it has started, since
        // these values depend on the platform.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("replacements");
        // %T: the seven toolbar sections, written at every close, with the frame's keys in
        // one replace of the file.
        QTest::newRow("size not stored yet")
            << QByteArray("[General]\r\nStartWithNewDoc=0\r\n")
            << QByteArray("[General]\r\nStartWithNewDoc=0\r\n\r\n[MainWindow]\r\nWidth=%W\r\n"
                          "Height=%H\r\n%T")
            << 1;
        QTest::newRow("same size as stored")
            << QByteArray("[MainWindow]\nWidth=414\nHeight=312\n")
            << QByteArray("[MainWindow]\nWidth=414\nHeight=312\n%T") << 1;
        // The keys must be found under this line and the comment kept; a section line that was not
        // recognized would lead to a second [MainWindow].
        QTest::newRow("section line with a comment after it")
            << QByteArray("[MainWindow] ; my size\nWidth=414\nHeight=312\n")
            << QByteArray("[MainWindow] ; my size\nWidth=414\nHeight=312\n%T") << 1;
        // The count of 0 also rules out that the file is written again with the same contents,
        // which comparing the text alone would not show.
        QTest::newRow("AutoSaveSettings off writes nothing")
            << QByteArray("[General]\nAutoSaveSettings=0\n")
            << QByteArray("[General]\nAutoSaveSettings=0\n") << 0;
    }

    void closingStoresSettings()
    {
        QFETCH(QByteArray, before);
        TempHome home;
        auto frame = startTestFrame(home, before);
        QFETCH(QByteArray, after);
        // Size and toolbar places are read before the close, while the frame is still on the
        // screen.
        const QSize outer = frame->frameGeometry().size();
        after.replace("%W", QByteArray::number(outer.width()));
        after.replace("%H", QByteArray::number(outer.height()));
        // The sections are expected with the line ends the file already uses: CR LF if it has a
        // carriage return anywhere, otherwise LF.
        after.replace("%T", designedToolbarSections(*frame, before.contains('\r') ? "\r\n" : "\n"));
        const QString file = home.workFolder() + "/Quillnote.ini";
        // The frame is closed inside the call, so the watch is in place before the first write and
        // the events are counted after the last.
        const int replacements = replacementsOf(
            file, [&] { frame->action("MainMenu_Datei_Beenden")->trigger(); });
        QVERIFY(!frame->isVisible());
        QCOMPARE(TempHome::readFile(file), after);
        QTEST(replacements, "replacements");
    }

    void refusedSettingsWriteDoesNotKeepTheFrameOpen()
    {
        TempHome home;
        appSettings() = Settings();
        ScriptedPrompter prompts;
        // The first answer is for the warning at the start, the second for the error report at the
        // close.
        prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
        // A regular file used as the configuration folder: no folder or file can be created below
        // it, whatever rights the user running the test has.
        home.writeFile(home.workFolder() + "/blocker", "x");
        // No settings file found; the bare name is then made to point where nothing can go.
        qputenv("XDG_CONFIG_HOME", QByteArray(home.workFolder().toLocal8Bit() + "/blocker"));
        TMainForm frame;
        QVERIFY(frame.OnCreate());
        frame.show();
        frame.OnActivate();

        // The close must succeed although the settings could not be written; the failure is
        // reported and does not hold the window back.
        QVERIFY(frame.close());
        // The variable belongs to the whole process. It is taken back before the checks that
        // follow, because one that fails leaves the function at once.
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(!frame.isVisible());
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 2);
        const MessagePrompt &report = prompts.asked.last();
        QCOMPARE(report.caption, "Quillnote");
        QCOMPARE(report.text, "Unable to write to Quillnote.ini.");
        QCOMPARE(report.icon, PromptIcon::Error);
        QCOMPARE(report.buttons, PromptButtons(PromptButton::Ok));
    }

    // A named pipe where the settings file would go is no settings file: the start reads
    // nothing from it and the close does not write into it.
    void namedPipeInPlaceOfTheSettingsFile()
    {
        TempHome home;
        appSettings() = Settings();
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
        const QString pipe = makeNamedPipe(home.configFolder() + "/Quillnote.ini");
        // If the start did read the pipe, this text would hide the file toolbar and add a recent
        // file. The two checks after the activation look for exactly these traces.
        const PipeUnblocker writer(pipe, "[ToolbarPositionToolbar_File]\nRev=3\nVisible=0\n"
                                      "[Recent]\nFile1=/from/the/pipe\n");
        TMainForm frame;
        QVERIFY(frame.OnCreate());
        frame.show();
        frame.OnActivate();
        QVERIFY(!frame.toolbar("Toolbar_File")->isHidden());
        QVERIFY(frame.recentFiles().isEmpty());

        QVERIFY(frame.close());
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 2);
        // The pipe counts as no settings file, so the start gives the same warning as in a home
        // without one.
        QCOMPARE(prompts.asked.first().caption, "Warning:");
        QCOMPARE(prompts.asked.last().text, "Unable to write to Quillnote.ini.");
        // The pipe must still be there, so the close may not have put a regular file in its place
        // by a rename either.
        QVERIFY(isNamedPipe(pipe));
    }

    void exitShortcutClosesTheFrame()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        // Shortcuts act only in the active window, so the key has to wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(!frame->isVisible());
    }

    void errorReport_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        // A full stop is added only where the message lacks one, so the second row must not end in
        // two.
        QTest::newRow("full stop added") << "Cannot open file /x" << "Cannot open file /x.";
        QTest::newRow("full stop kept") << "Access denied." << "Access denied.";
    }

    void errorReport()
    {
        QFETCH(QString, error);
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        Thrower thrower(error);
        QEvent event(QEvent::User);
        // sendEvent runs through the application's notify, and the exception has to end there as a
        // prompt. If it came out of this call, the test would fail.
        QCoreApplication::sendEvent(&thrower, &event);
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.first().caption, "Quillnote");
        QTEST(prompts.asked.first().text, "shown");
        QCOMPARE(prompts.asked.first().icon, PromptIcon::Error);
    }
};

// Written out because QTEST_MAIN would create a plain QApplication, while the tests need the
// program's own class, for instance for the error reports. The application is made before the test
// object and outlives it, as widgets need it throughout.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestMainForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
