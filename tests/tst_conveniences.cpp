/*
 * Runs the recent-file list, the jump to a line and file drops through Qt Test, partly on plain
 * values and partly on a real main window. The tests of the list, its captions and its settings
 * section need no window; the others start a frame on a temporary home folder and act by menu
 * actions, handlers, command-line arguments or hand-made drag events. Answers to prompts are
 * queued before the step that asks, because the step gets its answer while it runs. In those tests
 * the home is declared before the frame, so the frame is destroyed first and its folder outlives
 * it.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/FileName.h"
#include "platform/RecentFiles.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Gives an empty array for a file that cannot be opened as well as for an empty one. The callers
// compare the result with contents they expect to find, so a missing file shows up as a mismatch
// there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The raw action texts in menu order, access-key ampersands included: a path shown first reads "&1
// /path", not "1 /path".
QStringList captions(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->text());
    return result;
}

// Both ends count: paths(1, 10) gives ten names, "/f1" to "/f10". With `from` above `to` the list
// is empty.
QStringList paths(int from, int to)
{
    QStringList result;
    for (int i = from; i <= to; ++i)
        result.append(QStringLiteral("/f%1").arg(i));
    return result;
}

// A drag that reaches `target` and is dropped there, as the window system delivers it.
bool dropOn(QWidget *target, QMimeData *data, QPoint at = {10, 10})
{
    // The events live on the stack and sendEvent() delivers them before it returns, so whether the
    // target accepted can be read straight afterwards. `data` stays the caller's and must live
    // through all three events.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A target that refuses the drag as it enters gets neither move nor drop. The test of drags
    // without files relies on this false for the tab strip.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Where the text is drawn, and what a drag over the text reaches.
QWidget *textArea(TMainChildForm *document)
{
    // Needs the editor's focus proxy to be a QAbstractScrollArea. Its viewport is the child widget
    // that covers the text, so an event sent to the scroll area itself would take another way than
    // a real drag.
    return qobject_cast<QAbstractScrollArea *>(document->richEdit()->focusProxy())->viewport();
}

// The caller owns the result; both callers put it in a unique_ptr that outlives the events
// pointing to it.
QMimeData *fileDrag(const QStringList &files)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);
    // What file managers add besides.
    data->setText(files.join('\n'));
    return data;
}

} // namespace

// Lets an optional number be a column of test data, where an empty one stands for Cancel. The
// macro has to stand outside any namespace, hence after the anonymous one is closed.
Q_DECLARE_METATYPE(std::optional<int>)

using Steps = std::function<void(RecentFiles &)>;

/// File > Reopen, Search > Go to Line, files dropped on the window and a line on the
/// command line.
class TestConveniences : public QObject
{
    Q_OBJECT

private slots:
    void recentList_data()
    {
        // A column of functions: each row brings the calls to make on a fresh list. The lambdas
        // are wrapped in Steps by hand because the type streamed into a row must be the column's
        // type, and a bare lambda has a type of its own.
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("paths");

        QTest::newRow("most recent first") << Steps([](RecentFiles &recent) {
            recent.add("/a");
            recent.add("/b");
        }) << QStringList{"/b", "/a"};
        // Adding a path twice moves it and leaves no second entry: /a, /b, /a ends as two paths,
        // not three.
        QTest::newRow("used again moves to the front") << Steps([](RecentFiles &recent) {
            recent.add("/a");
            recent.add("/b");
            recent.add("/a");
        }) << QStringList{"/a", "/b"};
        // Ten paths go in and eight stay. The oldest, /f1 and /f2, fall off the end, so the list
        // runs from /f10 down to /f3.
        QTest::newRow("no more than eight") << Steps([](RecentFiles &recent) {
            for (const QString &path : paths(1, 10))
                recent.add(path);
        }) << QStringList{"/f10", "/f9", "/f8", "/f7", "/f6", "/f5", "/f4", "/f3"};
        QTest::newRow("removed") << Steps([](RecentFiles &recent) {
            recent.add("/a");
            recent.add("/b");
            recent.remove("/a");
        }) << QStringList{"/b"};
    }

    void recentList()
    {
        QFETCH(Steps, steps);
        RecentFiles recent;
        steps(recent);
        QTEST(recent.paths(), "paths");
    }

    void recentCaption_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        // The index counts from 0 and the caption from 1, so index 0 gets the access key 1.
        QTest::newRow("first") << 0 << "/home/me/a.txt" << "&1 /home/me/a.txt";
        // A menu takes a single ampersand as the mark of an access key and shows a doubled one as
        // one character. Those of the path are doubled, and the one before the 8 stays single.
        QTest::newRow("an ampersand is no access key")
            << 7 << "/tmp/R&D/Q&A.txt" << "&8 /tmp/R&&D/Q&&A.txt";
        // Each ampersand is doubled by itself, so two become four; taking an existing pair as
        // already escaped would show one too few.
        QTest::newRow("a doubled one stays two") << 1 << "/x&&y" << "&2 /x&&&&y";
        // The byte E9 alone is not valid UTF-8. The caption shows the replacement character for
        // it, while the path itself keeps the byte, as the rows of recentSection check.
        QTest::newRow("a byte that is not UTF-8 is shown marked")
            << 0 << fileNameFromBytes("/tmp/caf\xe9.txt") << "&1 /tmp/caf\uFFFD.txt";
    }

    void recentCaption()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QTEST(recentFileCaption(index, path), "caption");
    }

    // [Recent] in the settings file, through the INI layer: read at start, written at close
    // with the other settings, in one write, and never where there is nothing to keep.
    void recentSection_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("added"); // in order of use
        QTest::addColumn<QByteArray>("section"); // [Recent] as written, "" for none

        QTest::newRow("nothing to keep") << QByteArray() << QStringList{} << QByteArray();
        // The path added last becomes File1: the keys count from the newest to the oldest.
        QTest::newRow("written in order")
            << QByteArray() << QStringList{"/a", "/b"}
            << QByteArray("[Recent]\nFile1=/b\nFile2=/a\n");
        // Loaded paths keep their order below the new one: /old1 moves from File1 to File2 and
        // /old2 from File2 to a new key, File3.
        QTest::newRow("read and added to")
            << QByteArray("[Recent]\nFile1=/old1\nFile2=/old2\n") << QStringList{"/new"}
            << QByteArray("[Recent]\nFile1=/new\nFile2=/old1\nFile3=/old2\n");
        // Loading skips the absent File2 and the second /a, which leaves /a and /b. On writing,
        // lines already in the file stay where they are: File1 keeps /a, File3 and File4 are
        // emptied rather than removed, and File2=/b is appended behind them as a new key. That is
        // why the keys are out of order here.
        QTest::newRow("read, gaps and repeats passed over")
            << QByteArray("[Recent]\nFile1=/a\nFile3=/b\nFile4=/a\n") << QStringList{}
            << QByteArray("[Recent]\nFile1=/a\nFile3=\nFile4=\nFile2=/b\n");
        // A name that is not UTF-8 keeps its bytes, read and written, whichever file came
        // first under a key: the Latin-1 byte and the UTF-8 letter are two files.
        QTest::newRow("a name that is not UTF-8")
            << QByteArray() << QStringList{fileNameFromBytes("/tmp/caf\xe9.txt")}
            << QByteArray("[Recent]\nFile1=/tmp/caf\xe9.txt\n");
        QTest::newRow("a name that is not UTF-8, read and kept")
            << QByteArray("[Recent]\nFile1=/tmp/caf\xe9.txt\nFile2=/tmp/caf\xc3\xa9.txt\n")
            << QStringList{}
            << QByteArray("[Recent]\nFile1=/tmp/caf\xe9.txt\nFile2=/tmp/caf\xc3\xa9.txt\n");
        // The key File1 held the Latin-1 name and now takes the UTF-8 one, while the older name
        // moves to File2 with its single byte E9 unchanged.
        QTest::newRow("a name that is not UTF-8 and the UTF-8 one")
            << QByteArray("[Recent]\nFile1=/tmp/caf\xe9.txt\n") << QStringList{"/tmp/café.txt"}
            << QByteArray("[Recent]\nFile1=/tmp/caf\xc3\xa9.txt\nFile2=/tmp/caf\xe9.txt\n");
        // The refused path leaves no gap in the numbering: /fine was added second and still is
        // File1.
        QTest::newRow("a path that would not come back is not kept")
            << QByteArray() << QStringList{"/ends in a blank ", "/fine"}
            << QByteArray("[Recent]\nFile1=/fine\n");
    }

    void recentSection()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, added);
        TempHome home;
        const QString file = home.writeFile(home.workFolder() + "/Quillnote.ini",
                                            "[General]\n\n" + before);
        RecentFiles recent;
        // Loading comes before adding, so that what the file held ranks below what is used now.
        recent.load(file);
        for (const QString &path : added)
            recent.add(path);
        Profile::writeStrings(file, recent.entries());
        const QByteArray after = readFile(file);
        const qsizetype at = after.indexOf("[Recent]");
        // Takes everything from the section's heading to the end of the file, so a stray line
        // written after the entries fails the row too. A file without the section gives an empty
        // array, which is what the row with nothing to keep expects.
        QTEST(at < 0 ? QByteArray() : after.mid(at), "section");
    }

    // The frame's File menu and every document's share one Reopen submenu, filled by opening
    // and saving, stored when the frame closes.
    void reopenMenu()
    {
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home, "[General]\n");
        QMenu *reopen = frame->reopenMenu();
        // With an empty list the submenu is there but disabled; the first file opened enables it.
        QVERIFY(!reopen->menuAction()->isEnabled());
        QVERIFY(frame->menu("MainMenu_Datei")->actions().contains(reopen->menuAction()));
        // The ampersand in the name is there for the captions: the path has to appear with it
        // doubled.
        const QString first = home.writeFile(home.workFolder() + "/R&D.txt", "1\n");
        const QString second = home.writeFile(home.workFolder() + "/second.txt", "2\n");
        frame->OpenDocumentFile(first);
        frame->OpenDocumentFile(second);
        QVERIFY(reopen->menuAction()->isEnabled());
        QCOMPARE(captions(reopen), (QStringList{"&1 " + second, "&2 " + QString(first).replace("&", "&&")}));
        // In the document's File menu, right after Open.
        const QList<QAction *> fileItems = frame->activeDocument()->menus().first()->actions();
        // Compares the action itself, not its text: the document's menu holds the very submenu the
        // frame has, so one update serves both.
        QCOMPARE(fileItems.at(2), reopen->menuAction());
        QCOMPARE(fileItems.at(1)->objectName(), "MainMenu_Datei_Oeffnen");

        // Saved under a new name: that one comes first.
        frame->MainMenu_Datei_Neu_OnClick();
        const QString third = home.workFolder() + "/third.txt";
        // Queued before the call, since Save As asks for the name while its handler runs.
        prompts.answerFile(third);
        frame->activeDocument()->MainMenu_Datei_SpeichernUnter_OnClick();
        QCOMPARE(frame->recentFiles().paths(), (QStringList{third, second, first}));

        // Chosen: opened as Open would.
        reopen->actions().at(2)->trigger();
        // The list was third, second, first, so the entry at 2 is `first`. Opening it moves it to
        // the front, which leaves `second` at 2 for the next step.
        QCOMPARE(frame->activeDocument()->caption(), first);
        QCOMPARE(frame->recentFiles().paths(), (QStringList{first, third, second}));

        // Chosen once its file is gone: taken off, and said so.
        QFile::remove(second);
        prompts.answer(PromptButton::Ok);
        reopen->actions().at(2)->trigger();
        // `asked` holds the message box alone; the file name given to Save As earlier does not
        // count in it.
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().caption, "Error:");
        QCOMPARE(prompts.asked.first().text,
                 QStringLiteral("The file \"%1\" has not been found.").arg(second));
        // The failed entry is gone and the other two keep their order, so a file that cannot be
        // found is not moved to the front first.
        QCOMPARE(frame->recentFiles().paths(), (QStringList{first, third}));
        QCOMPARE(captions(reopen).size(), 2);
        QVERIFY(prompts.allAnswered());

        // Closing the frame is what writes the list, so the settings file is read after it.
        frame->close();
        const QByteArray settings = readFile(home.workFolder() + "/Quillnote.ini");
        QVERIFY2(settings.contains(QStringLiteral("[Recent]\nFile1=%1\nFile2=%2\n")
                                       .arg(first, third).toUtf8()),
                 settings.constData());
        // The next start offers them again.
        auto next = startTestFrame(home, settings);
        QCOMPARE(next->recentFiles().paths(), (QStringList{first, third}));
        QCOMPARE(captions(next->reopenMenu()).size(), 2);
    }

    // With AutoSaveSettings=0 the opened file must not reach the settings file: after closing, its
    // contents are the same as before, byte for byte, with no [Recent] section.
    void recentFilesFollowTheSaveSetting()
    {
        TempHome home;
        auto frame = startTestFrame(home, "[General]\nAutoSaveSettings=0\n");
        frame->OpenDocumentFile(home.writeFile(home.workFolder() + "/a.txt", "a\n"));
        frame->close();
        QCOMPARE(readFile(home.workFolder() + "/Quillnote.ini"), "[General]\nAutoSaveSettings=0\n");
    }

    // Go to Line asks for a line between 1 and the line count and puts the caret at its start,
    // on the screen, also where word wrap makes long lines several rows.
    void goToLine_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<int>("caretLine"); // 0-based
        // The answer counts from 1 and the caret's line from 0, so 150 leads to 149.
        QTest::newRow("a line far down") << false << std::optional<int>(150) << 149;
        QTest::newRow("the last line") << false << std::optional<int>(200) << 199;
        QTest::newRow("the first line") << false << std::optional<int>(1) << 0;
        QTest::newRow("wrapped lines above it") << true << std::optional<int>(150) << 149;
        QTest::newRow("Cancel stays") << false << std::optional<int>() << 3;
        // 201 is one more than the 200 lines of the text and 0 one less than the first, so these
        // two rows test both ends of the range.
        QTest::newRow("beyond the last stays") << false << std::optional<int>(201) << 3;
        QTest::newRow("zero stays") << false << std::optional<int>(0) << 3;
    }

    void goToLine()
    {
        QFETCH(bool, wrap);
        QFETCH(std::optional<int>, answer);
        QFETCH(int, caretLine);
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        frame->showMaximized();
        QString text;
        // Odd lines get 400 letters and even ones 5, so with wrapping on about half of the lines
        // take several rows. A jump that counted rows instead of lines would end too early.
        for (int i = 1; i <= 200; ++i)
            text += QStringLiteral("line %1 ").arg(i) + QString(i % 2 ? 400 : 5, 'w') + '\n';
        TMainChildForm *document = newTestDocument(*frame, text);
        if (wrap)
            document->MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick();
        TRichEdit98 *edit = document->richEdit();
        // Starts on the fourth line, two characters in. The dialog should therefore offer 4, and a
        // caret found at column 0 later must have been moved there.
        edit->setSelStart(edit->lineStart(3) + 2);
        // The check at the end asks where a character is drawn, which needs a window that is on
        // the screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QCoreApplication::processEvents();

        prompts.answerNumber(answer);
        document->action("MainMenu_Suchen_GotoLine")->trigger();

        // The question is asked once, also when the answer is out of range: a bad number is
        // dropped without asking again.
        QCOMPARE(prompts.numberQuestions.size(), 1);
        const NumberPrompt asked = prompts.numberQuestions.first();
        QCOMPARE(asked.caption, "Go to Line");
        QCOMPARE(asked.label, "Line number (1 - 200):");
        QCOMPARE(asked.value, 4);
        QCOMPARE(asked.minimum, 1);
        QCOMPARE(asked.maximum, 200);
        QCOMPARE(edit->caretLine(), caretLine);
        // The remaining checks hold for a jump that took place. After Cancel or a number out of
        // range the caret is still two characters into its line.
        if (!answer || *answer < 1 || *answer > 200)
            return;
        QCOMPARE(edit->caretColumn(), 0);
        QCOMPARE(edit->selLength(), 0);
        QCOMPARE(document->statusBar()->panel(3)->text(), QStringLiteral("1:%1").arg(caretLine + 1));
        // On the screen once painted: the caret's character lies within the text's area.
        QCoreApplication::processEvents();
        QWidget *area = edit->focusProxy();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(area);
        QVERIFY(accessible && accessible->textInterface());
        // The accessible interface gives the character's place in screen coordinates, so the text
        // area is mapped to the screen as well before the two are compared.
        const QRect caret = accessible->textInterface()->characterRect(int(edit->selStart()));
        const QRect shown(area->mapToGlobal(QPoint(0, 0)), area->size());
        // Tests the middle of the character, so one cut off slightly at the edge of the area still
        // counts as shown.
        QVERIFY2(shown.contains(caret.center()),
                 qPrintable(QStringLiteral("caret at %1,%2, text area %3,%4 %5x%6")
                                .arg(caret.x()).arg(caret.y()).arg(shown.x()).arg(shown.y())
                                .arg(shown.width()).arg(shown.height())));
    }

    void goToLineShortcut()
    {
        TempHome home;
        auto frame = startTestFrame(home);
        TMainChildForm *document = newTestDocument(*frame, "a\nb\n");
        QAction *item = document->action("MainMenu_Suchen_GotoLine");
        QCOMPARE(item->text(), "&Go to Line...");
        QCOMPARE(item->shortcut(), QKeySequence("Ctrl+G"));
        QCOMPARE(item->statusTip(), "Go to a line");
        // Looks for the action in the document's third menu: an action that exists with its
        // shortcut but was never put into the menu would fail here.
        QVERIFY(document->menus().at(2)->actions().contains(item));
    }

    // An empty document has one line to go to.
    void goToLineInAnEmptyDocument()
    {
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        TMainChildForm *document = newTestDocument(*frame, "");
        prompts.answerNumber(1);
        document->MainMenu_Suchen_GotoLine_OnClick();
        // An empty text counts as one line, so the range is 1 to 1 and never ends below its start.
        QCOMPARE(prompts.numberQuestions.first().maximum, 1);
        QCOMPARE(document->richEdit()->selStart(), 0);
    }

    // "+N FILE" and "FILE:N" open the file at that line.
    void lineFromTheCommandLine()
    {
        TempHome home;
        QString text;
        for (int i = 1; i <= 50; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        home.writeFile(home.workFolder() + "/a.txt", text.toUtf8());
        home.writeFile(home.workFolder() + "/b.txt", text.toUtf8());
        home.writeFile(home.workFolder() + "/c.txt", text.toUtf8());
        // "+20" belongs to the file named after it and not to those that follow, which carry their
        // own numbers after a colon. Four arguments therefore make three documents.
        auto frame = startTestFrame(home, "[General]\n", {"+20", "a.txt", "b.txt:35", "c.txt:99"});
        const QList<TMainChildForm *> documents = frame->documents();
        QCOMPARE(documents.size(), 3);
        QCOMPARE(documents.at(0)->richEdit()->caretLine(), 19);
        QCOMPARE(documents.at(1)->richEdit()->caretLine(), 34);
        // Beyond the end: the last line.
        QCOMPARE(documents.at(2)->richEdit()->caretLine(), 50);
        QCOMPARE(documents.at(1)->statusBar()->panel(3)->text(), "1:35");
    }

    // Files dropped on the frame, the tab strip or a document open as Open would open them;
    // dragged text still goes into the text.
    void droppedFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("the document's text") << "text";
        QTest::newRow("the tab strip") << "tabs";
        QTest::newRow("the document area") << "area";
        QTest::newRow("the document's status bar") << "status";
    }

    void droppedFiles()
    {
        QFETCH(QString, target);
        TempHome home;
        ScriptedPrompter prompts;
        // This setting and the missing write permission of locked.txt together make that file open
        // read-only, which shows that dropped files go through the same rules as Open.
        auto frame = startTestFrame(home, "[General]\nOpenAsReadOnlyIfIsReadOnly=1\n");
        TMainChildForm *document = newTestDocument(*frame, "untouched");
        const QString plain = home.writeFile(home.workFolder() + "/plain.txt", "plain\n");
        const QString locked = home.writeFile(home.workFolder() + "/locked.txt", "locked\n");
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        const QString missing = home.workFolder() + "/missing.txt";
        // Picks the widget that gets the events. The document area is a scroll area like the text,
        // so its viewport stands for it.
        QWidget *widget = target == "text"     ? textArea(document)
                          : target == "tabs"   ? static_cast<QWidget *>(frame->pageControl())
                          : target == "status" ? static_cast<QWidget *>(document->statusBar())
                                               : frame->mdiArea()->viewport();
        // Four entries, of which two open: the folder is passed over without a word and the
        // missing file gives a message. With the document already there that makes three.
        const std::unique_ptr<QMimeData> data(
            fileDrag({plain, home.workFolder(), locked, missing}));
        prompts.answer(PromptButton::Ok);

        // The drop itself opens nothing: its source waits for the answer.
        QVERIFY(dropOn(widget, data.get()));
        // Read before any event is processed, this shows that opening was put off; the next check
        // runs the event loop until the files are there.
        QCOMPARE(frame->documents().size(), 1);
        QTRY_COMPARE(frame->documents().size(), 3);

        QCOMPARE(frame->documents().at(1)->caption(), plain);
        QCOMPARE(frame->documents().at(2)->caption(), locked);
        QVERIFY(frame->documents().at(2)->document()->isReadOnly());
        // One message for four entries: it names the missing file, so the folder caused none.
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().text,
                 QStringLiteral("The file \"%1\" has not been found.").arg(missing));
        // The drag also carries the paths as plain text, which the document would have taken in if
        // the drop had been handled as a text drop.
        QCOMPARE(document->richEdit()->buffer().text(), "untouched");
        // The newest comes first, so the file opened last leads. Neither the folder nor the
        // missing file is remembered.
        QCOMPARE(frame->recentFiles().paths(), (QStringList{locked, plain}));
        QVERIFY(prompts.allAnswered());
    }

    // Another program's drag, read anew at each event, may show its file URLs on some of
    // them only, and drop without them (Qt on X11): the files it showed last open. A widget
    // that refused the drag when it entered is offered it again as it moves, as Qt does.
    void dropThatLostItsFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("events"); // a type, then "files", "none" or "bare"
        const QStringList shownOnEnter{"enter files", "move files", "drop none"};
        QTest::newRow("the text, files shown as it entered") << "text" << shownOnEnter;
        QTest::newRow("the tab strip, files shown as it entered") << "tabs" << shownOnEnter;
        QTest::newRow("the text, files shown only as it moved")
            << "text" << QStringList{"enter none", "move files", "move none", "drop none"};
        // The tab strip refuses the first event, so what follows is a second enter and not a move;
        // the files are then shown in that one.
        QTest::newRow("the tab strip, files shown only as it moved")
            << "tabs" << QStringList{"enter none", "enter files", "move none", "drop none"};
        QTest::newRow("the text, a drop with no data at all")
            << "text" << QStringList{"enter files", "move files", "drop bare"};
        QTest::newRow("the tab strip, a drop with no data at all")
            << "tabs" << QStringList{"enter files", "move bare", "drop bare"};
    }

    void dropThatLostItsFiles()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, events);
        TempHome home;
        auto frame = startTestFrame(home);
        TMainChildForm *document = newTestDocument(*frame, "");
        QWidget *widget = target == "text" ? textArea(document)
                                           : static_cast<QWidget *>(frame->pageControl());
        const QString file = home.writeFile(home.workFolder() + "/a.txt", "a\n");
        const std::unique_ptr<QMimeData> files(fileDrag({file}));
        QMimeData none;
        // Announces the format for URLs but holds none, unlike `bare`, which has no format at all.
        // A target that looked at the format alone would take this for a drag of files.
        none.setData("text/uri-list", QByteArray());
        const QMimeData bare;
        const QPoint at(5, 5);
        const auto actions = Qt::CopyAction | Qt::MoveAction;
        bool dropped = false;
        for (const QString &event : events) {
            // The end of each event's name chooses the data and its beginning the kind of event,
            // so "move bare" is a move without data.
            const QMimeData *data = event.endsWith("files") ? files.get()
                                    : event.endsWith("bare") ? &bare
                                                             : &none;
            if (event.startsWith("enter")) {
                QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &enter);
            } else if (event.startsWith("move")) {
                QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &move);
            } else {
                QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &drop);
                // Both copy and move are offered, and the target must choose copy: after a move
                // the source may delete its original, which has merely been opened here.
                QCOMPARE(drop.dropAction(), Qt::CopyAction);
                dropped = drop.isAccepted();
            }
        }
        // Starts out false, so a row whose drop is refused, or that has no drop, fails here.
        QVERIFY(dropped);
        QTRY_COMPARE(frame->documents().size(), 2);
        QCOMPARE(frame->documents().last()->caption(), file);
        // The document was empty and stays so: nothing of the drag went in as text, whichever
        // widget it was dropped on.
        QCOMPARE(document->richEdit()->buffer().text(), QString());
    }

    // Drags of anything but local files are the text's, as before: text goes in, a web
    // address opens nothing; neither is taken by the tab strip.
    void dropsOfNoFiles_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("text") << QList<QUrl>{} << "dragged" << "dragged";
        // Carries the address as URL and as text, as the drag of a link does. The expected empty
        // text means that the address is not inserted either.
        QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.org/")}
                                       << "https://example.org/" << "";
    }

    void dropsOfNoFiles()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        TempHome home;
        auto frame = startTestFrame(home);
        frame->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        TMainChildForm *document = newTestDocument(*frame, "");
        QMimeData data;
        // The row with text alone gets no URL data, not even an empty list.
        if (!urls.isEmpty())
            data.setUrls(urls);
        data.setText(text);
        // The false comes from the enter event. The result of the drop on the text is not looked
        // at, since there the contents decide.
        QVERIFY(!dropOn(frame->pageControl(), &data));
        dropOn(textArea(document), &data);
        // Files are opened some time after the drop, so the event loop has to run before the count
        // can show that nothing was opened.
        QCoreApplication::processEvents();
        QTEST(document->richEdit()->buffer().text(), "textAfter");
        QCOMPARE(frame->documents().size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // The application object has to exist before any widget is made. The result of qExec() becomes
    // the exit code and is 0 when no test failed.
    QuillnoteApplication application(argc, argv);
    TestConveniences test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_conveniences.moc"
