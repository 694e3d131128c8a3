/*
 * Checks document windows inside the main frame: merged menus, close and exit questions, tabs, the
 * Window menu, the status bar, saving, and what a screen reader is told. QTest calls init before
 * each test or data row, which makes a new TempHome; the test then starts its own frame over it,
 * and cleanup destroys the frame before its home. The helpers create, open and change documents
 * through the handlers that the program's own commands use. Questions and dialogs are answered by
 * a ScriptedPrompter: the answers are queued before the action, and the recorded prompts are
 * compared after it. What settles in the event loop, such as a closed window going away, is
 * awaited with the QTRY_ macros.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <utility>

// The moreWindows table keeps this type in a column, and QTest stores table cells by their meta
// type. An optional is used because Cancel has no index: an empty value says so without reserving
// a number. The macro has to stand at global scope, before the first use of the type.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The buttons that stay enabled when no document is open. The order here is free:
// lastCloseEmptiesTheFrame sorts its copy before comparing it with enabledButtons, which returns
// sorted names.
const char *const AlwaysEnabled[] = {"Button_Neu", "Button_Oeffnen", "tbbClose",
                                     "Button_EinstellungenKonfigurieren", "Button_Infos"};

// Collects the object names of the enabled buttons on six toolbars. The result is sorted, so two
// calls can be compared as a picture of the frame's state, whatever order the widgets are found
// in.
QStringList enabledButtons(const TMainForm &frame)
{
    QStringList names;
    for (const char *bar : {"Toolbar_File", "Toolbar_Edit", "Toolbar_Selection",
                            "Toolbar_Search", "Toolbar_Options", "Toolbar_Windows"}) {
        for (QWidget *button : frame.toolbar(bar)->findChildren<QWidget *>()) {
            // findChildren descends through the whole toolbar and also returns widgets that are no
            // command buttons, so the name decides. tbbClose lacks the common prefix and has to be
            // named by itself.
            if (button->objectName().startsWith("Button_") || button->objectName() == "tbbClose") {
                if (button->isEnabled())
                    names.append(button->objectName());
            }
        }
    }
    names.sort();
    return names;
}

// Texts of the visible top-level menus, in the order of the bar. Hidden actions remain in the
// bar's action list and are skipped, so a comparison checks both which menus show and where they
// stand.
QStringList menuBarCaptions(const TMainForm &frame)
{
    QStringList captions;
    for (QAction *action : frame.findChild<QMenuBar *>("MainMenu")->actions()) {
        if (action->isVisible())
            captions.append(action->text());
    }
    return captions;
}

// Texts of the first four panels: selection count, modified state, insert mode and caret position.
// The bar has a fifth panel, which panelsFitTheirTexts looks at; it is left out here.
QStringList statusPanels(const TMainChildForm &document)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts.append(document.statusBar()->panel(i)->text());
    return texts;
}

} // namespace

/// The document window's life, its tabs, saving and its status bar.
class TestDocumentWindow : public QObject
{
    Q_OBJECT

private:
    // Declared before m_frame because members are destroyed in reverse order: even without
    // cleanup, the frame would go before the home whose files it works on.
    std::unique_ptr<TempHome> m_home;
    // Empty until a test starts a frame. newDocument and openDocument use it without a check, so a
    // frame has to be started before either is called.
    std::unique_ptr<TMainForm> m_frame;

    TMainForm &startFrame()
    {
        m_frame = startTestFrame(*m_home);
        return *m_frame;
    }

    // Creates a document with the New command and returns it as the active one. With a text, the
    // document also counts as modified; with an empty text it stays unchanged, which the tests
    // that close without a question depend on.
    TMainChildForm *newDocument(const QString &text = QString())
    {
        m_frame->MainMenu_Datei_Neu_OnClick();
        TMainChildForm *document = m_frame->activeDocument();
        if (!text.isEmpty()) {
            // The new document is empty, so replacing the selection simply inserts the text. The
            // modified flag and the change handler are then set off by hand, so that the status
            // bar and buttons can be checked at once, without waiting for a notification.
            document->richEdit()->setSelText(text);
            document->richEdit()->setModified(true);
            document->RichEdit_OnChange();
        }
        return document;
    }

    // Writes the bytes into the working folder, opens that file and returns the active document.
    // The content is given as bytes so that a test decides the exact line breaks and whether the
    // last line ends with one.
    TMainChildForm *openDocument(const QString &name, const QByteArray &content)
    {
        const QString path = m_home->writeFile(m_home->workFolder() + '/' + name, content);
        m_frame->OpenDocumentFile(path);
        return m_frame->activeDocument();
    }

    // Appends text and marks the document as modified. The caret is moved to the end first;
    // otherwise the text would go in where the caret stands. With "old" in the file and " new"
    // appended, the tests expect "old new" on disk.
    static void modify(TMainChildForm *document, const QString &text)
    {
        document->richEdit()->setSelStart(document->richEdit()->buffer().length());
        document->richEdit()->setSelText(text);
        document->richEdit()->setModified(true);
        document->RichEdit_OnChange();
    }

private slots:
    void init() { m_home = std::make_unique<TempHome>(); }

    // Runs after each test or data row, also after a failed one. The frame goes first, while its
    // settings file and documents still exist, and the home after it.
    void cleanup()
    {
        m_frame.reset();
        m_home.reset();
    }

    // Without a document the bar holds three menus; an active document adds five more, placed
    // between and around them and not merely at the end. Closing the document must bring back
    // exactly the first list, which is awaited because the window goes away through the event
    // loop.
    void menusMergeWithTheActiveDocument()
    {
        TMainForm &frame = startFrame();
        QCOMPARE(menuBarCaptions(frame), (QStringList{"&File", "&View", "&Help"}));
        newDocument();
        QCOMPARE(menuBarCaptions(frame),
                 (QStringList{"&File", "&Edit", "&Search", "Se&lection", "&Insert", "&View",
                              "&Window", "&Help"}));
        frame.activeDocument()->MainMenu_Datei_Schliessen_OnClick();
        QTRY_COMPARE(menuBarCaptions(frame), (QStringList{"&File", "&View", "&Help"}));
    }

    void unchangedDocumentClosesWithoutAQuestion()
    {
        TMainForm &frame = startFrame();
        ScriptedPrompter prompts;
        // No answer is queued: any question would be recorded in asked, and the last check would
        // find it.
        newDocument()->MainMenu_Datei_Schliessen_OnClick();
        QTRY_VERIFY(frame.documents().isEmpty());
        QVERIFY(prompts.asked.isEmpty());
    }

    // Yes to the close question leads to the Save dialog, as an untitled document has no path to
    // write to. An empty file name stands for Cancel there, and that must stop the close too: the
    // document, its tab and its modified state all remain.
    void closeQuestionOnAChangedUntitledDocument()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newDocument("text");
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Yes).answerFile(QString()); // Save dialog cancelled

        document->MainMenu_Datei_Schliessen_OnClick();

        QVERIFY(prompts.allAnswered());
        const MessagePrompt &question = prompts.asked.first();
        QCOMPARE(question.caption, "Quillnote 1.0");
        QCOMPARE(question.text,
                 "The text in the \"<Untitled>\" file has changed.\rDo you want to save the "
                 "changes?");
        QCOMPARE(question.icon, PromptIcon::Question);
        QCOMPARE(question.buttons, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        QCOMPARE(prompts.fileDialogs.first().title, "Save as...");
        QCOMPARE(frame.documents().size(), 1);
        QVERIFY(document->richEdit()->isModified());
        QCOMPARE(frame.pageControl()->count(), 1);
    }

    void closeAllAsksOldestFirst()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *first = newDocument("1");
        TMainChildForm *second = newDocument("2");
        TMainChildForm *third = newDocument("3");
        // The names tell the documents apart in the questions, where each would otherwise be
        // called "<Untitled>". No files of these names are needed, since no answer here leads to a
        // save.
        first->document()->setPath("first");
        second->document()->setPath("second");
        third->document()->setPath("third");
        // Activation order, latest first: second, third, first.
        frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(third->parentWidget()));
        frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(second->parentWidget()));
        ScriptedPrompter prompts;
        // The answers meet the documents in the order asked: No closes first, Cancel keeps third,
        // No closes second. So one Cancel spares its own document but does not end the round, and
        // third is the one left over.
        prompts.answer(PromptButton::No).answer(PromptButton::Cancel).answer(PromptButton::No);

        second->MainMenu_Datei_AlleSchliessen_OnClick();

        QVERIFY(prompts.allAnswered());
        QStringList asked;
        // Takes the part between the first two quotation marks: from a question starting with The
        // text in the "first" file, it gives first.
        for (const MessagePrompt &prompt : prompts.asked)
            asked.append(prompt.text.section('"', 1, 1));
        QCOMPARE(asked, (QStringList{"first", "third", "second"}));
        QTRY_COMPARE(frame.documents(), QList<TMainChildForm *>{third});
        QCOMPARE(frame.pageControl()->count(), 1);
        QVERIFY(frame.menu("MainMenu_Fenster")->menuAction()->isVisible());
    }

    // Two answers are queued because Cancel is asked for twice: once by the document's own close
    // and once more when the frame closes and asks its documents. Both refusals together keep the
    // frame visible and the document open.
    void exitCancelledIsAskedAgainByTheFrame()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newDocument("text");
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Cancel).answer(PromptButton::Cancel);

        document->MainMenu_Datei_Beenden_OnClick();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 2);
        QVERIFY(frame.isVisible());
        QCOMPARE(frame.documents().size(), 1);
    }

    void exitAnsweredNoClosesThatDocumentOnly()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *other = newDocument("other");
        other->document()->setPath("other");
        TMainChildForm *document = newDocument("text");
        ScriptedPrompter prompts;
        // No lets the document with "text" go without saving. The frame then asks about the one
        // that remains, and Cancel there keeps the frame open with just that document; the last
        // question therefore has to name "other".
        prompts.answer(PromptButton::No).answer(PromptButton::Cancel);

        document->MainMenu_Datei_Beenden_OnClick();

        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.last().text.contains("\"other\""));
        QVERIFY(frame.isVisible());
        QTRY_COMPARE(frame.documents(), QList<TMainChildForm *>{other});
    }

    void lastCloseEmptiesTheFrame()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newDocument();
        QVERIFY(enabledButtons(frame).contains("Button_Suchen"));
        document->MainMenu_Datei_Schliessen_OnClick();
        QTRY_VERIFY(frame.documents().isEmpty());
        QStringList expected;
        for (const char *name : AlwaysEnabled)
            expected.append(name);
        expected.sort();
        QCOMPARE(enabledButtons(frame), expected);
        QVERIFY(!frame.menu("MainMenu_Fenster")->menuAction()->isVisible());
        QVERIFY(!frame.pageControl()->isVisible());
    }

    // Checks the link between tabs and windows in both directions: choosing a tab activates its
    // window, and activating a window selects its tab. Closing a window must remove its tab and
    // leave the current tab on the document that is now active.
    void tabsFollowTheWindows()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *first = newDocument();
        newDocument();
        TMainChildForm *third = newDocument();
        QCOMPARE(frame.pageControl()->currentIndex(), 2);

        frame.pageControl()->setCurrentIndex(0); // as a click on the first tab does
        QCOMPARE(frame.activeDocument(), first);

        frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(third->parentWidget()));
        QCOMPARE(frame.pageControl()->currentIndex(), 2);

        // Three steps of Next over three windows lead once round and back to the third document,
        // which was active before the loop.
        for (int step = 0; step < 3; ++step)
            frame.MainMenu_Fenster_Naechstes_OnClick();
        QCOMPARE(frame.activeDocument(), third);

        third->MainMenu_Datei_Schliessen_OnClick();
        QTRY_COMPARE(frame.pageControl()->count(), 2);
        // The tab is matched by the tag in its data, not by its index, as indexes shift when a tab
        // is removed while a document's tag stays with it.
        QCOMPARE(frame.pageControl()->tabData(frame.pageControl()->currentIndex()).toInt(),
                 frame.activeDocument()->tag());
    }

    void windowMenuListsTheDocuments()
    {
        TMainForm &frame = startFrame();
        newDocument()->document()->setPath("one");
        newDocument()->document()->setPath("two");
        QMenu *windowMenu = frame.menu("MainMenu_Fenster");
        // The list of documents is brought up to date when the menu is about to show. Calling the
        // signal by name does that without opening a pop-up that would have to be closed again.
        QMetaObject::invokeMethod(windowMenu, "aboutToShow");
        QStringList entries;
        QAction *first = nullptr;
        for (QAction *action : windowMenu->actions()) {
            // Picks the document entries from the menu's own items: they are checkable and begin
            // with their access key. A star is added to the checked one, so a single comparison
            // covers text, order and check mark.
            if (action->text().startsWith('&') && action->isCheckable()) {
                entries.append(action->text() + (action->isChecked() ? "*" : ""));
                if (!first)
                    first = action;
            }
        }
        QCOMPARE(entries, (QStringList{"&1 one", "&2 two*"}));
        first->trigger();
        QCOMPARE(frame.activeDocument()->caption(), "one");
        QCOMPARE(frame.pageControl()->currentIndex(), 0);
    }

    // The Window menu names the first nine documents, each with its digit as access key,
    // and the active one when it comes later, with its number but no access key; after
    // nine a last entry lists them all. No two entries share an access key, and the menu
    // stays as long as it is whatever the number of documents.
    void windowMenuEntries_data()
    {
        // The number of documents to create. The column after it is an index counted from 0, while
        // the menu counts from 1: index 150 is the document d151, listed as "151 d151".
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active"); // 0 first
        QTest::addColumn<QStringList>("entries");
        QStringList nine;
        for (int i = 1; i <= 9; ++i)
            nine.append(QStringLiteral("&%1 d%1").arg(i));
        // Marks the entry at index i as the active one. The list is taken by value, so nine itself
        // stays without a star for the rows that build on it later.
        const auto checked = [](QStringList entries, int i) {
            entries[i] += '*';
            return entries;
        };
        QTest::newRow("three") << 3 << 1 << QStringList{"&1 d1", "&2 d2*", "&3 d3"};
        QTest::newRow("nine") << 9 << 8 << checked(nine, 8);
        QTest::newRow("ten, the first active")
            << 10 << 0 << checked(nine, 0) + QStringList{"&More Windows..."};
        QTest::newRow("twelve, the last active")
            << 12 << 11 << nine + QStringList{"12 d12*", "&More Windows..."};
        // With 200 documents the list still has eleven entries: nine with a digit key, the active
        // one, and the last entry that leads to them all.
        QTest::newRow("two hundred, one far down active")
            << 200 << 150 << nine + QStringList{"151 d151*", "&More Windows..."};
    }

    void windowMenuEntries()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        TMainForm &frame = startFrame();
        QList<TMainChildForm *> documents;
        for (int i = 1; i <= count; ++i) {
            documents.append(newDocument());
            documents.last()->document()->setPath(QStringLiteral("d%1").arg(i));
        }
        frame.mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(documents.at(active)->parentWidget()));
        QMenu *windowMenu = frame.menu("MainMenu_Fenster");
        QMetaObject::invokeMethod(windowMenu, "aboutToShow");
        // The list stands after the last separator, below the menu's own items.
        QStringList entries;
        // Starting anew at each separator leaves just the entries after the last one. Unlike a
        // filter on the text, this also keeps entries without an access key, such as "12 d12", and
        // the closing "&More Windows...".
        for (QAction *action : windowMenu->actions()) {
            if (action->isSeparator())
                entries.clear();
            else
                entries.append(action->text() + (action->isChecked() ? "*" : ""));
        }
        QTEST(entries, "entries");
        QStringList keys;
        for (const QString &entry : std::as_const(entries)) {
            // The access key is the character after the first ampersand, compared in lower case
            // because the keyboard makes no difference there. Entries without an ampersand have no
            // key and are left out: "&1 d1" gives 1, "&More Windows..." gives m, "12 d12" nothing.
            const qsizetype amp = entry.indexOf('&');
            if (amp >= 0)
                keys.append(entry.mid(amp + 1, 1).toLower());
        }
        for (const QString &key : std::as_const(keys))
            QCOMPARE(keys.count(key), 1);
        windowMenu->adjustSize();
        // A limit well above eleven entries and well below two hundred: it fails if the menu
        // begins to grow with the number of documents.
        QVERIFY(windowMenu->sizeHint().height() < 600);
    }

    // More Windows... lists every document, the active one chosen; the one chosen comes to
    // the front with its tab, Cancel changes nothing.
    void moreWindows_data()
    {
        // The index chosen in the list, counted from 0, or empty for Cancel. The second column is
        // the document expected to be active afterwards; for Cancel that is 11, the last of the
        // twelve created, which was active before.
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<int>("active");
        QTest::newRow("one beyond the menu") << std::optional<int>(10) << 10;
        QTest::newRow("one in the menu") << std::optional<int>(2) << 2;
        QTest::newRow("Cancel") << std::optional<int>() << 11;
    }

    void moreWindows()
    {
        ScriptedPrompter prompts;
        TMainForm &frame = startFrame();
        QList<TMainChildForm *> documents;
        for (int i = 1; i <= 12; ++i) {
            documents.append(newDocument());
            // The ampersand and the slash are there to be shown as they are: the list of choices
            // has to read "1 /d1 & more", without the escaping that a menu text needs.
            documents.last()->document()->setPath(QStringLiteral("/d%1 & more").arg(i));
        }
        QMenu *windowMenu = frame.menu("MainMenu_Fenster");
        QMetaObject::invokeMethod(windowMenu, "aboutToShow");
        QAction *more = frame.findChild<QAction *>("MainMenu_Fenster_WeitereFenster");
        // The action is found by name in the frame, so it is also checked to stand in the menu
        // now. With twelve documents, more than the nine that get a digit, it has to be there.
        QVERIFY(more && windowMenu->actions().contains(more));
        QFETCH(std::optional<int>, answer);
        // Queued before the trigger, because the question is asked and answered while trigger()
        // runs; when it returns, the choice has taken effect.
        prompts.answerChoice(answer);
        more->trigger();

        QCOMPARE(prompts.choiceQuestions.size(), 1);
        const ChoicePrompt asked = prompts.choiceQuestions.first();
        QCOMPARE(asked.caption, "Select Window");
        QCOMPARE(asked.label, "&Select a window:");
        QCOMPARE(asked.items.size(), 12);
        QCOMPARE(asked.items.first(), "1 /d1 & more");
        QCOMPARE(asked.items.last(), "12 /d12 & more");
        QCOMPARE(asked.current, 11);
        QFETCH(int, active);
        QCOMPARE(frame.activeDocument(), documents.at(active));
        QCOMPARE(frame.pageControl()->currentIndex(), active);
    }

    // Next and Previous follow the order in which the windows stand, front to back, as they
    // were last brought forward: Next sends the active one to the back and brings the one
    // behind it, Previous brings the one at the back.
    void previousAndNextFollowTheStack_data()
    {
        // Created in turn, the windows stand 2, 1, 0 from front to back. Next sends 2 to the back
        // and leaves 1, 0, 2, so three steps activate 1, 0 and 2. Previous brings 0 from the back,
        // giving 0, 2, 1, then 1, then 2.
        QTest::addColumn<QList<int>>("brought"); // after creating 0, 1, 2 in turn
        QTest::addColumn<QString>("steps");     // N for Next, P for Previous
        QTest::addColumn<QList<int>>("active");  // after each step
        QTest::newRow("created in turn, Next") << QList<int>{} << "NNN" << QList<int>{1, 0, 2};
        QTest::newRow("created in turn, Previous") << QList<int>{} << "PPP" << QList<int>{0, 1, 2};
        // The stack a, c, b: Next brings c, Previous b.
        QTest::newRow("a brought forward, Next") << QList<int>{0} << "N" << QList<int>{2};
        QTest::newRow("a brought forward, Previous") << QList<int>{0} << "P" << QList<int>{1};
        // Bringing 0 forward gives the stack 0, 2, 1. Next makes it 2, 1, 0, with 2 active;
        // Previous takes 0 from the back and restores 0, 2, 1. The two commands undo each other.
        QTest::newRow("Next then Previous goes back") << QList<int>{0} << "NP" << QList<int>{2, 0};
        QTest::newRow("Next visits all in turn")
            << QList<int>{1, 0} << "NNN" << QList<int>{1, 2, 0};
    }

    void previousAndNextFollowTheStack()
    {
        QFETCH(QList<int>, brought);
        QFETCH(QString, steps);
        TMainForm &frame = startFrame();
        QList<TMainChildForm *> documents;
        for (int i = 0; i < 3; ++i)
            documents.append(newDocument());
        // Activating a window moves it to the front of the stack, so the last index listed is the
        // active one. For 1, 0 the stack becomes 0, 1, 2.
        for (const int i : brought)
            frame.mdiArea()->setActiveSubWindow(
                qobject_cast<QMdiSubWindow *>(documents.at(i)->parentWidget()));
        QList<int> active;
        for (const QChar step : steps) {
            if (step == 'N')
                frame.MainMenu_Fenster_Naechstes_OnClick();
            else
                frame.MainMenu_Fenster_Vorheriges_OnClick();
            // Records the document reached after each step, not just the last, since a wrong order
            // could still end on the right window. The tab is compared at each step for the same
            // reason.
            active.append(int(documents.indexOf(frame.activeDocument())));
            QCOMPARE(frame.pageControl()->currentIndex(), active.last());
        }
        QTEST(active, "active");
    }

    void tileVertically()
    {
        TMainForm &frame = startFrame();
        newDocument();
        newDocument();
        frame.resize(800, 600);
        frame.MainMenu_Fenster_Querteilen_OnClick();
        const int width = frame.mdiArea()->viewport()->width();
        const QList<QMdiSubWindow *> windows = frame.mdiArea()->subWindowList();
        QCOMPARE(windows.size(), 2);
        for (QMdiSubWindow *window : windows) {
            // One pixel of difference is allowed, as an odd width has no equal halves: a viewport
            // 801 wide gives windows of 400 and 401, and width / 2 is 400.
            QVERIFY(qAbs(window->width() - width / 2) <= 1);
            QCOMPARE(window->height(), frame.mdiArea()->viewport()->height());
        }
    }

    void statusBarOfANewDocument()
    {
        startFrame();
        TMainChildForm *document = newDocument();
        QCOMPARE(statusPanels(*document),
                 (QStringList{"0 Char/s Selected", "Unchanged", "Insert", "1:1"}));
        document->richEdit()->buffer().setText("one\ntwo\nthree four");
        // The third line starts at offset 8, after "one" and "two" with their line breaks. Four
        // characters further the caret is in column 5, counted from 1, and the panel shows column
        // before line: "5:3".
        document->richEdit()->setSelStart(8 + 4);
        document->RichEdit_OnSelectionChange();
        QCOMPARE(document->statusBar()->panel(3)->text(), "5:3");
        document->richEdit()->setSelStart(0);
        // Seven characters from the start are "one", a line break and "two": the break counts as
        // one character. This time the handler is not called by hand, so the panel's text is
        // awaited.
        document->richEdit()->setSelLength(7);
        QTRY_COMPARE(document->statusBar()->panel(0)->text(), "7 Char/s Selected");
    }

    // Each of the first three panels is as wide as its layout says, or wider where the font
    // of the moment needs more room for a text it shows; the fourth takes the rest.
    void panelsFitTheirTexts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");

        QTest::newRow("sans, 13, bold") << "DejaVu Sans" << 13 << true;
        QTest::newRow("sans, 8") << "DejaVu Sans" << 8 << false;
        QTest::newRow("serif, 22, bold") << "DejaVu Serif" << 22 << true;
        QTest::newRow("monospace, 16") << "DejaVu Sans Mono" << 16 << false;
    }

    void panelsFitTheirTexts()
    {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        TMainForm &frame = startFrame();
        frame.resize(1000, 600);
        TMainChildForm *document = newDocument();
        // Room for every panel: a narrow window leaves some out (panelsNeverOverlap).
        document->parentWidget()->showMaximized();
        // The size is set in pixels, not points, so that it does not depend on the screen's
        // resolution.
        QFont font(family);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        document->statusBar()->setFont(font);

        // In a proportional font the digits may differ in width, so the widest count is not known
        // beforehand. Ten places of each digit in turn cover it for whichever font the row names.
        QStringList counts{"0 Character/s Selected."};
        for (const char digit : QByteArray("0123456789"))
            counts.append(QString(10, QChar(digit)) + " Char/s Selected");
        // Each entry pairs the least width of a panel with the texts it has to hold. The position
        // in the list is the panel's index, so the order here must be that of the status bar.
        const QList<std::pair<int, QStringList>> panels{
            {150, counts},
            {65, {"Unchanged", "Modified"}},
            {55, {"Insert", "Overwrite"}},
        };
        for (int i = 0; i < panels.size(); ++i) {
            const QLabel *panel = document->statusBar()->panel(i);
            QVERIFY(panel->width() >= panels[i].first);
            for (const QString &text : panels[i].second) {
                // A label like the panel, showing the text.
                QLabel shown(text);
                // Font, frame and alignment are copied from the panel because the size hint
                // includes the room for the frame. Text width alone would let a panel pass that
                // cuts off its last pixels.
                shown.setFont(panel->font());
                shown.setFrameShape(panel->frameShape());
                shown.setFrameShadow(panel->frameShadow());
                shown.setAlignment(panel->alignment());
                QVERIFY2(shown.sizeHint().width() <= panel->width(),
                         qPrintable(QString("panel %1 is %2 wide, \"%3\" needs %4")
                                        .arg(i + 1)
                                        .arg(panel->width())
                                        .arg(text)
                                        .arg(shown.sizeHint().width())));
            }
        }
        // The fourth takes what the others leave; the fifth, as wide as its text, ends the bar.
        const QLabel *fourth = document->statusBar()->panel(3);
        const QLabel *fifth = document->statusBar()->panel(4);
        // The right edge of the fourth panel must meet the left edge of the fifth. It is awaited,
        // since the layout may still be settling after the change of font and window size.
        QTRY_COMPARE(fourth->x() + fourth->width(), fifth->x());
        QCOMPARE(fifth->x() + fifth->width(), fifth->parentWidget()->width());
        QVERIFY(fourth->width() > 0);
        QCOMPARE(fifth->width(), fifth->sizeHint().width());
    }

    void insertKeyTogglesTheThirdPanel_data()
    {
        // The modifiers are kept as a plain int, which QTest can store as it is, and are turned
        // back into Qt::KeyboardModifiers in the test.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");
        // Insert alone switches the mode. With Shift or Ctrl the key is a common shortcut for
        // Paste or Copy, so together with a modifier it has to leave the panel at "Insert".
        QTest::newRow("Insert alone") << int(Qt::NoModifier) << "Overwrite";
        QTest::newRow("Shift+Insert") << int(Qt::ShiftModifier) << "Insert";
        QTest::newRow("Ctrl+Insert") << int(Qt::ControlModifier) << "Insert";
        QTest::newRow("Alt+Insert") << int(Qt::AltModifier) << "Insert";
    }

    void insertKeyTogglesTheThirdPanel()
    {
        QFETCH(int, modifiers);
        startFrame();
        TMainChildForm *document = newDocument();
        document->RichEdit_OnKeyDown(Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
        QTEST(document->statusBar()->panel(2)->text(), "after");
    }

    // The unchanged document is created last and so is the active one: the button is off although
    // a modified document is open behind it. Activating the modified one has to turn the button on
    // without any new change to its text.
    void saveButtonFollowsTheActiveDocument()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *changed = newDocument("text");
        TMainChildForm *unchanged = newDocument();
        QAction *save = frame.action("Button_Speichern");
        QVERIFY(!save->isEnabled());
        QCOMPARE(unchanged->statusBar()->panel(1)->text(), "Unchanged");
        frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(changed->parentWidget()));
        QVERIFY(save->isEnabled());
        QCOMPARE(changed->statusBar()->panel(1)->text(), "Modified");
        QVERIFY(changed->action("MainMenu_Datei_Speichern")->isEnabled());
    }

    // Only the current document drives the frame's buttons: what happens in a document
    // behind it leaves them as the current one set them.
    void backgroundDocumentLeavesTheButtons_data()
    {
        QTest::addColumn<std::function<void(TMainChildForm &)>>("change");

        using Change = std::function<void(TMainChildForm &)>;
        // Marking links is no change of the text.
        QTest::newRow("links marked anew") << Change([](TMainChildForm &document) {
            document.applyUrlSettings(true, false);
            document.applyUrlSettings(true, true);
        });
        QTest::newRow("text selected") << Change([](TMainChildForm &document) {
            document.richEdit()->selectAll();
        });
        QTest::newRow("text changed") << Change([](TMainChildForm &document) {
            document.richEdit()->setSelText("changed");
        });
        // Saving to its own path makes the background document unchanged. If that reached the
        // frame, the Save button would go off although the current document is still modified.
        QTest::newRow("saved") << Change([](TMainChildForm &document) {
            document.SaveDocument(document.document()->path());
        });
    }

    void backgroundDocumentLeavesTheButtons()
    {
        QFETCH(std::function<void(TMainChildForm &)>, change);
        // The frame is started directly because startFrame takes no settings, and links are marked
        // here only with this preference on.
        m_frame = startTestFrame(*m_home, "[General]\nAutoUrlDetection=1\n");
        TMainForm &frame = *m_frame;
        QByteArray links;
        for (int i = 0; i < 30; ++i)
            links += "see http://example.org/" + QByteArray::number(i) + " now\n";
        TMainChildForm *background = openDocument("links.txt", links);
        // The background document starts out modified so that saving it later is a real change of
        // state.
        background->richEdit()->setModified(true);
        TMainChildForm *current = newDocument();
        // Side by side, so that both are painted.
        frame.MainMenu_Fenster_Querteilen_OnClick();
        // Offset 4 is the h of the first address, right after "see ". Waiting for it ensures that
        // the first marking is over and cannot be mistaken for an effect of the change under test.
        QTRY_VERIFY(background->richEdit()->isLinkAt(4));
        // The keys go to the focus proxy, the widget that takes the keyboard for the editor. Real
        // typing produces the undo step and the change notification on their own, so the frame's
        // buttons are set by the current document itself.
        QTest::keyClicks(current->richEdit()->focusProxy(), "typed");
        QTRY_VERIFY(frame.action("Button_Rueckgaengig")->isEnabled());
        // Taken after Undo has become enabled; an earlier picture would still change through the
        // typing and make the comparison below fail without any fault of the background document.
        const QStringList buttons = enabledButtons(frame);
        QVERIFY(buttons.contains("Button_Speichern"));

        change(*background);
        // Until the background document has painted what changed, and told of it.
        background->richEdit()->repaintNow();
        // Handling one event or repaint may post another, so the cycle runs several times. A
        // single pass could end before a late notification reaches the frame, and the test would
        // pass without having seen it.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            background->richEdit()->repaintNow();
        }

        QCOMPARE(enabledButtons(frame), buttons);
        QCOMPARE(current->statusBar()->panel(1)->text(), "Modified");
        QVERIFY(current->action("MainMenu_Datei_Speichern")->isEnabled());
        QCOMPARE(frame.activeDocument(), current);
    }

    // Save on an untitled document asks for a name and then behaves as any save: the caption and
    // the tab take the new name, the state becomes unchanged, and the waiting cursor and the
    // single text in the status bar are gone.
    void saveUntitledWritesAndRenames()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newDocument("line one\nline two");
        const QString path = m_home->workFolder() + "/saved.txt";
        ScriptedPrompter prompts;
        prompts.answerFile(path);

        document->MainMenu_Datei_Speichern_OnClick();

        QVERIFY(prompts.allAnswered());
        // The text ends without a line break, yet the file has one: it is added for this new
        // document. An opened file that lacks it is kept that way, as "old new" in
        // readOnlyAnsweredYesSavesAndStaysWritable shows.
        QCOMPARE(TempHome::readFile(path), "line one\nline two\n");
        QCOMPARE(document->caption(), path);
        QCOMPARE(frame.pageControl()->tabText(frame.pageControl()->currentIndex()), "saved.txt");
        QVERIFY(!document->richEdit()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Unchanged");
        QVERIFY(!document->statusBar()->isSingleTextShown());
        QVERIFY(!QApplication::overrideCursor());

        // The dialog keeps its folder and name for the next untitled document.
        TMainChildForm *next = newDocument("x");
        // The dialog is cancelled, as this part is only about the folder and name it proposes.
        // They come from the save before, though this is a different document.
        prompts.answerFile(QString());
        next->MainMenu_Datei_SpeichernUnter_OnClick();
        QCOMPARE(prompts.fileDialogs.last().folder, m_home->workFolder() + '/');
        QCOMPARE(prompts.fileDialogs.last().fileName, "saved.txt");
    }

    // A file name is data: "[*]" is no place for Qt's modified mark, "&" marks no access key.
    void fileNameShownAsItIs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "plain.txt";
        QTest::newRow("placeholder") << "draft[*].txt";
        // Qt reads a doubled "[*]" in a title as one literal "[*]", and a doubled ampersand in a
        // label as one ampersand. Names that already hold such pairs would lose half of them if
        // passed on unescaped.
        QTest::newRow("two placeholders") << "a[*][*]b.txt";
        QTest::newRow("ampersand") << "R&D notes.txt";
        QTest::newRow("two ampersands") << "Q&&A.txt";
        QTest::newRow("ampersand before the Exit key") << "Ta&x.txt";
        QTest::newRow("ampersand at the end") << "end&";
    }

    void fileNameShownAsItIs()
    {
        QFETCH(QString, name);
        TMainForm &frame = startFrame();
        TMainChildForm *document = openDocument(name, "text");
        const QString path = m_home->workFolder() + '/' + name;
        auto *window = qobject_cast<QMdiSubWindow *>(document->parentWidget());

        QCOMPARE(document->caption(), path);
        // What a tab and a menu entry show is what a screen reader reads of them.
        QTabBar *tabs = frame.pageControl();
        const int tab = tabs->currentIndex();
        // Asks the tab's accessible child for its name, which is the text after Qt has resolved
        // the ampersands. The raw tab text may be escaped and would differ from the file name.
        QCOMPARE(QAccessible::queryAccessibleInterface(tabs)->child(tab)->text(QAccessible::Name),
                 name);
        // An empty key sequence means that no ampersand in the tab's text acts as an access key.
        QCOMPARE(QKeySequence::mnemonic(tabs->tabText(tab)), QKeySequence());
        QMenu *windowMenu = frame.menu("MainMenu_Fenster");
        emit windowMenu->aboutToShow();
        // With one document open there is no closing "More Windows..." entry, so the last action
        // is the document's own. Its one access key must be the digit in front, whatever
        // ampersands the path has.
        QAction *entry = windowMenu->actions().constLast();
        QCOMPARE(QAccessible::queryAccessibleInterface(windowMenu)
                     ->child(int(windowMenu->actions().size()) - 1)
                     ->text(QAccessible::Name),
                 "1 " + path);
        QCOMPARE(QKeySequence::mnemonic(entry->text()), QKeySequence(Qt::ALT | Qt::Key_1));
        // Qt shows a title the same way on a top-level window and on a sub-window's bar.
        QCOMPARE(window->windowTitle(), document->windowTitle());
        QCOMPARE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name), path);
        // A separate top-level window is given the same title. Its native window handle holds the
        // title as Qt passes it to the system, with the placeholder resolved; the handle is there
        // once the widget has been shown.
        QWidget shown;
        shown.setWindowTitle(window->windowTitle());
        shown.show();
        QCOMPARE(shown.windowHandle()->title(), path);
    }

    // A screen reader reads which document window is the active one, and which holds the
    // keyboard focus.
    void screenReaderReadsTheActiveWindow()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *first = newDocument("first");
        TMainChildForm *second = newDocument("second");
        frame.activateWindow();
        // The focused state can be reported only while the frame is the active window of the
        // desktop, so the test stops here if that does not come about.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Asks for the state anew on each call: the value returned is a snapshot and would not
        // follow a later change of the active window.
        const auto state = [](TMainChildForm *document) {
            return QAccessible::queryAccessibleInterface(document->parentWidget())->state();
        };
        QCOMPARE(frame.activeDocument(), second);
        second->richEdit()->takeFocus();
        QTRY_VERIFY(state(second).focused);
        QVERIFY(state(second).active);
        QVERIFY(!state(first).active && !state(first).focused);

        frame.findChild<QMdiArea *>()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(first->parentWidget()));
        QTRY_VERIFY(state(first).focused);
        QVERIFY(state(first).active);
        QVERIFY(!state(second).active && !state(second).focused);
    }

    // The document's pop-up menu is one of the program's windows while it is open, where a
    // screen reader finds it going down the tree and coming up from the menu; the menus of
    // the menu bar stay below their items.
    void screenReaderFindsThePopupMenu()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newDocument("text");
        frame.OnActivate();
        QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
        // Index of the pop-up among the application's accessible children, or -1 if there is none.
        // It looks through them on each call, since the menu is meant to appear there while open
        // and to leave when hidden.
        const auto menuIndex = [&] {
            for (int i = 0; i < application->childCount(); ++i) {
                QAccessibleInterface *child = application->child(i);
                if (child && child->role() == QAccessible::PopupMenu)
                    return i;
            }
            return -1;
        };
        QCOMPARE(menuIndex(), -1);

        // popup() returns at once, unlike exec(), so the test can look at the menu while it is
        // open.
        document->popupMenu()->popup(document->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(document->popupMenu()));
        const int index = menuIndex();
        QVERIFY(index >= 0);
        QAccessibleInterface *popup = application->child(index);
        QCOMPARE(popup->object(), document->popupMenu());
        // Parent and index have to agree with the way down: a screen reader that starts at the
        // menu must arrive at the same place as one that comes from the application.
        QCOMPARE(popup->parent(), application);
        QCOMPARE(application->indexOfChild(popup), index);
        QCOMPARE(popup->child(0)->text(QAccessible::Name), "Close...");
        document->popupMenu()->hide();
        QCOMPARE(menuIndex(), -1);

        // A menu of the document's menu bar is popped up in the same way, as a counterexample: it
        // must not be listed as a child of the application.
        QMenu *file = document->menus().first();
        file->popup(frame.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QCOMPARE(menuIndex(), -1);
        file->hide();
    }

    // The tab strip's scroll buttons read as showing and to be pressed only while the tabs do
    // not fit.
    void tabScrollButtonsReadAsTheyAre()
    {
        TMainForm &frame = startFrame();
        newDocument("first");
        QTabBar *tabs = frame.pageControl();
        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(tabs);
        // Collects the strip's children that have the role of a button, leaving out the tabs. It
        // is called again after tabs have been added, so that no interface or state from before is
        // used.
        const auto buttons = [&] {
            QList<QAccessibleInterface *> found;
            for (int i = 0; i < strip->childCount(); ++i) {
                if (strip->child(i) && strip->child(i)->role() == QAccessible::Button)
                    found.append(strip->child(i));
            }
            return found;
        };
        // Both buttons are found even while the tabs fit. They are then marked invisible and
        // disabled and offer no action, which is how a screen reader knows to pass over them.
        QCOMPARE(buttons().size(), 2);
        for (QAccessibleInterface *button : buttons()) {
            QVERIFY(button->state().invisible);
            QVERIFY(button->state().disabled);
            QVERIFY(button->actionInterface()->actionNames().isEmpty());
        }

        // Thirty more tabs are too many for the strip's width. The scroll buttons appear once the
        // strip has been laid out again, so that is awaited.
        for (int i = 0; i < 30; ++i)
            newDocument("more");
        QTRY_VERIFY(!buttons().isEmpty() && !buttons().first()->state().invisible);
        QStringList pressable;
        for (QAccessibleInterface *button : buttons()) {
            QVERIFY(!button->state().invisible);
            if (!button->state().disabled)
                pressable.append(button->text(QAccessible::Name));
            // The list of actions is empty exactly when the button is disabled: a button at its
            // end must not offer a press that does nothing.
            QCOMPARE(button->actionInterface()->actionNames().isEmpty(), button->state().disabled);
        }
        // The last tab is the current one: only Scroll Left goes anywhere.
        QCOMPARE(pressable, QStringList{"Scroll Left"});
    }

    void saveKeepsTheFilesLineBreaks()
    {
        startFrame();
        TMainChildForm *document = openDocument("unix.txt", "a\nb\n");
        modify(document, "c\n");
        document->MainMenu_Datei_Speichern_OnClick();
        // The caption serves as the path here. Reading the raw bytes shows that the old and the
        // appended lines alike end in a single line feed.
        QCOMPARE(TempHome::readFile(document->caption()), "a\nb\nc\n");
    }

    void saveFailures_data()
    {
        // The situation prepares the file, the answers are given to the boxes in order, and the
        // boxes are the prompts expected, each as caption, a bar and text. The last column tells
        // whether the Save dialog opens as well; it is then cancelled.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QList<PromptButton>>("answers");
        QTest::addColumn<QStringList>("boxes"); // caption|text, <path> for the file's path
        QTest::addColumn<bool>("dialogAsked");

        QTest::newRow("read-only, Cancel")
            << "readonly" << QList<PromptButton>{PromptButton::Cancel}
            << QStringList{"Warning!|\"<path>\" is a read only file.\rDo you want to overwrite "
                           "it anyway?"}
            << false;
        QTest::newRow("read-only, No opens the Save dialog there")
            << "readonly" << QList<PromptButton>{PromptButton::No}
            << QStringList{"Warning!|\"<path>\" is a read only file.\rDo you want to overwrite "
                           "it anyway?"}
            << true;
        // Yes is not the end here: making the file writable fails, so a second box reports it and
        // takes the Ok. Both boxes have to appear, in this order.
        QTest::newRow("read-only, Yes refused by the system")
            << "immutable" << QList<PromptButton>{PromptButton::Yes, PromptButton::Ok}
            << QStringList{"Warning!|\"<path>\" is a read only file.\rDo you want to overwrite "
                           "it anyway?",
                           "Error:|Access denied.\r(Read only mode device)"}
            << false;
        QTest::newRow("replaced by a folder")
            << "folder" << QList<PromptButton>{PromptButton::Ok}
            << QStringList{"Error!|The file \"<path>\" already exists."} << false;
        QTest::newRow("folder cannot take a new file")
            << "noparent" << QList<PromptButton>{PromptButton::Ok}
            << QStringList{"Error!|The file \"<path>\" has not been found."} << false;
    }

    // Whatever the cause, a failed save must return false, leave what is on disk as it was, keep
    // the document modified and clear the waiting cursor and the single status text.
    void saveFailures()
    {
        QFETCH(QString, situation);
        QFETCH(QList<PromptButton>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, dialogAsked);
        startFrame();
        TMainChildForm *document = openDocument("doc.txt", "old text");
        QString path = document->caption();
        if (situation == "readonly")
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        if (situation == "immutable") {
            // An immutable file refuses a change of its mode even to root.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
            // Setting the attribute needs rights and a file system that knows it. Where it fails,
            // the row is skipped, as the refusal it is about cannot be produced.
            if (QProcess::execute("chattr", {"+i", path}) != 0)
                QSKIP("chattr +i needs root on a file system that has the attribute");
        }
        // Takes the attribute away again on each way out, also when a check fails and returns
        // early; an immutable file could not be deleted with its home. path is captured by
        // reference, which is fine because it is changed only in another situation.
        const auto unlock = qScopeGuard([&] {
            if (situation == "immutable")
                QProcess::execute("chattr", {"-i", path});
        });
        if (situation == "folder") {
            QFile::remove(path);
            QDir().mkpath(path);
        }
        // doc.txt is a regular file, so nothing can lie below it. This gives a path that cannot be
        // created, even for root, without touching any permissions.
        if (situation == "noparent")
            path = m_home->workFolder() + "/doc.txt/inside.txt";
        const QByteArray before = TempHome::readFile(path);
        modify(document, " new");
        ScriptedPrompter prompts;
        for (PromptButton answer : answers)
            prompts.answer(answer);
        if (dialogAsked)
            prompts.answerFile(QString());

        QVERIFY(!document->SaveDocument(path));

        QVERIFY(prompts.allAnswered());
        QStringList shown;
        for (const MessagePrompt &box : prompts.asked)
            shown.append(box.caption + '|' + box.text);
        // The temporary folder is known only at run time, so the table writes <path> and the real
        // one is put in here. QFETCH made a local copy, so the table itself is unchanged.
        for (QString &box : boxes)
            box.replace("<path>", path);
        QCOMPARE(shown, boxes);
        if (dialogAsked) {
            QCOMPARE(prompts.fileDialogs.first().folder, m_home->workFolder() + '/');
            QCOMPARE(prompts.fileDialogs.first().fileName, "doc.txt");
        }
        QCOMPARE(TempHome::readFile(path), before);
        QVERIFY(document->richEdit()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Modified");
        QVERIFY(!document->statusBar()->isSingleTextShown());
        QVERIFY(!QApplication::overrideCursor());
    }

    void diskFullDuringTheWriteKeepsTheOldFile()
    {
        startFrame();
        TMainChildForm *document = openDocument("doc.txt", "old text");
        const QString path = document->caption();
        // 8000 characters go far beyond the limit of 1024 bytes set below, so the write is certain
        // to hit it, while the old text of 8 bytes lies well under it.
        modify(document, QString(8000, 'x'));
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        // A file size limit makes every write past it fail, for root too.
        struct rlimit before;
        getrlimit(RLIMIT_FSIZE, &before);
        // By default this signal ends the process when a file grows past its limit. Once it is
        // ignored, the write returns an error instead, which is what the save has to deal with.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        // Only the soft limit is lowered. The hard one stays, so the old value can be put back
        // without special rights.
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        // The result is kept and checked later: a failing check returns from the function at once,
        // and the limit and the ignored signal would then stay in force for the rest of the
        // program.
        const bool saved = document->SaveDocument(path);
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.first().caption, "Error!");
        QVERIFY2(prompts.asked.first().text.startsWith("The file \"" + path + "\" could not be written"),
                 qPrintable(prompts.asked.first().text));
        QCOMPARE(TempHome::readFile(path), "old text");
        QVERIFY(document->richEdit()->isModified());
        // The two are doc.txt and the settings file. Hidden files are counted too, so a temporary
        // file or a backup copy left behind under a name with a leading dot would show.
        QCOMPARE(QDir(m_home->workFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void readOnlyAnsweredYesSavesAndStaysWritable()
    {
        startFrame();
        TMainChildForm *document = openDocument("doc.txt", "old");
        const QString path = document->caption();
        QFile::setPermissions(path, QFile::ReadOwner);
        modify(document, " new");
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Yes);
        QVERIFY(document->SaveDocument(path));
        QCOMPARE(TempHome::readFile(path), "old new");
        // Yes made the file writable in order to save, and that right is still there afterwards:
        // the save does not put the read-only mode back.
        QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
    }

    // Save must not silently create a file again that was deleted in the meantime; it asks for a
    // place instead. Cancelling the dialog therefore leaves no file at the old path.
    void deletedFileOpensTheSaveDialog()
    {
        startFrame();
        TMainChildForm *document = openDocument("doc.txt", "old");
        QFile::remove(document->caption());
        modify(document, " new");
        ScriptedPrompter prompts;
        prompts.answerFile(QString());
        document->MainMenu_Datei_Speichern_OnClick();
        QVERIFY(prompts.allAnswered());
        QVERIFY(!QFile::exists(document->caption()));
    }

    // A new document's name is no file name, whatever lies in the working folder.
    void untitledHasNoFileOfItsName()
    {
        startFrame();
        // A real file that bears the caption of a new document. If the caption were taken for a
        // path, Save would write over it without asking.
        const QString untitled = m_home->writeFile(m_home->workFolder() + "/<Untitled>", "keep");
        TMainChildForm *document = newDocument("text");
        ScriptedPrompter prompts;
        prompts.answerFile(QString());
        document->MainMenu_Datei_Speichern_OnClick();
        prompts.answer(PromptButton::Yes).answerFile(QString());
        // Yes to the question leads to the dialog again, and cancelling it refuses the close.
        // Together with the Save above that makes two dialogs: on neither way was the caption used
        // as a path.
        QVERIFY(!document->OnCloseQuery());
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.fileDialogs.size(), 2);
        QCOMPARE(TempHome::readFile(untitled), "keep");
    }

    // The tab follows the document's name whichever way a save gives it a new one.
    void tabFollowsANewName()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = openDocument("doc.txt", "old");
        QFile::setPermissions(document->caption(), QFile::ReadOwner);
        modify(document, " new");
        const QString other = m_home->workFolder() + "/other.txt";
        ScriptedPrompter prompts;
        // No at the read-only question opens the Save dialog, so the new name arrives through
        // plain Save and not through the Save As command. Caption and tab have to follow here as
        // well.
        prompts.answer(PromptButton::No).answerFile(other);
        document->MainMenu_Datei_Speichern_OnClick();
        QVERIFY(prompts.allAnswered());
        QCOMPARE(TempHome::readFile(other), "old new");
        QCOMPARE(document->caption(), other);
        QCOMPARE(frame.pageControl()->tabText(frame.pageControl()->currentIndex()), "other.txt");
    }

    void saveKeepsWhatTheFileIs()
    {
        startFrame();
        const QString target = m_home->writeFile(m_home->workFolder() + "/target.sh", "old");
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup);
        const QString hardLink = m_home->workFolder() + "/hard.sh";
        // A hard link shows whether the save writes into the existing file. If a new file were put
        // in its place, hard.sh would still hold "old".
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(hardLink).constData()), 0);
        const QString symLink = m_home->workFolder() + "/sym.sh";
        QVERIFY(QFile::link(target, symLink));

        // The document is opened through the symbolic link. The save has to reach the target
        // behind it and leave the link a link, not turn sym.sh into a file of its own.
        m_frame->OpenDocumentFile(symLink);
        TMainChildForm *document = m_frame->activeDocument();
        modify(document, " new");
        document->MainMenu_Datei_Speichern_OnClick();

        QCOMPARE(TempHome::readFile(target), "old new");
        QCOMPARE(TempHome::readFile(hardLink), "old new");
        QVERIFY(QFileInfo(symLink).isSymLink());
        QCOMPARE(QFileInfo(symLink).symLinkTarget(), target);
        // The right to execute has to survive the save, or a script could no longer be run after
        // being edited.
        QVERIFY(QFile::permissions(target) & QFile::ExeOwner);
    }
};

int main(int argc, char *argv[])
{
    // Created before the test object, as widgets need an application to exist first. qExec returns
    // a value other than zero when a test has failed, and that becomes the exit code.
    QuillnoteApplication application(argc, argv);
    TestDocumentWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_docwindow.moc"
