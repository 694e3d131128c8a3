/*
 * Drives search and replace through a real document window and checks the text, the selection, the
 * saved bytes and the message boxes that result. A test gets its document from openFile or
 * newDocument, fills in the Replace dialog with replaceDialog and clicks its buttons with press.
 * ScriptedPrompter stands in for the user at message boxes and progress displays, so its answers
 * have to be queued before the click or action that brings the box up. Functions ending in _data
 * supply rows that the test of the same name fetches by column name. Positions count characters of
 * the editor's buffer from 0.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "dialogs/FindDialog.h"
#include "dialogs/ReplaceDialog.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "FrameTestCase.h"
#include "TestFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using Answers = QList<PromptButton>;

namespace {

// Search settings for one row, filled by position: Options{true, false, true} is match case and
// regular expression without whole word. Reordering the fields would silently change what the rows
// mean.
struct Options
{
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
};

// Reads without QIODevice::Text, so CR LF and lone CR arrive untranslated and the comparisons are
// byte for byte. A file that cannot be opened gives an empty array, which fails against any
// non-empty expectation.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets Options travel through QVariant, which the data columns and QFETCH rely on. The macro has
// to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(Options)

/// Replace, Replace All, Find Previous, Whole word and the marks of a search's hits, in a
/// document window.
class TestReplace : public FrameTestCase
{
    Q_OBJECT

private:
    // The frame is started first because openTestFile works in it. It is kept in m_frame so that
    // it, and the document returned, outlive this call.
    TMainChildForm *openFile(const QByteArray &content)
    {
        m_frame = startTestFrame(*m_home);
        return openTestFile(*m_frame, *m_home, QStringLiteral("text.txt"), content);
    }

    // Opens the dialog through the menu action, as a user would, and only then asks the document
    // for it. All three options are written each time, so nothing ticked earlier leaks into a test
    // that passes the defaults.
    static ReplaceDialog *replaceDialog(TMainChildForm *document, const QString &find,
                                        const QString &replacement, const Options &options = {})
    {
        document->action("MainMenu_Suchen_Ersetzen")->trigger();
        ReplaceDialog *dialog = document->replaceDialog();
        dialog->setFindText(find);
        dialog->setReplaceText(replacement);
        dialog->setMatchCase(options.matchCase);
        dialog->setWholeWord(options.wholeWord);
        dialog->setRegularExpression(options.regex);
        return dialog;
    }

    // Finds the button by its object name; a misspelt name gives a null pointer. click() runs the
    // whole command before it returns, message boxes included, and does nothing on a disabled
    // button.
    static void press(ReplaceDialog *dialog, const char *button)
    {
        dialog->findChild<QPushButton *>(QLatin1String(button))->click();
    }

private slots:

    // Replace All says how many it replaced and is one undo step, which takes the file's
    // bytes back; Redo makes it again. In a selection of more than one line only that is
    // replaced, and the replaced part stays selected.
    void replaceAllIsOneUndoStep_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<Options>("options");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<int>("count");

        const Options regex{true, false, true};
        QTest::newRow("a word, longer") << QByteArray("the cat\nthe dog\n") << "the" << "a big"
                                        << Options{} << 0 << 0
                                        << QByteArray("a big cat\na big dog\n") << 2;
        // The "cat" at the end of "concat" is the one that must survive, so the count is 2 and not
        // 3.
        QTest::newRow("whole words only") << QByteArray("cat concat cat") << "cat" << "dog"
                                          << Options{false, true, false} << 0 << 0
                                          << QByteArray("dog concat dog") << 2;
        // The replacement mixes both ways to name a group, $2 and \1, so "a=1" becomes "1=a". $
        // has to match before the CR LF, and both bytes of the break must come back in the saved
        // file.
        QTest::newRow("regex groups in CR LF lines")
            << QByteArray("a=1\r\nb=2\r\n") << "^(\\w)=(\\d)$" << "$2=\\1" << regex << 0 << 0
            << QByteArray("1=a\r\n2=b\r\n") << 2;
        // CR LF, LF and CR each end a line, which makes four line starts and a count of 4. Taking
        // CR and LF as two breaks would find a fifth.
        QTest::newRow("regex ^, mixed breaks kept")
            << QByteArray("a\r\nb\nc\rd") << "^" << "> " << regex << 0 << 0
            << QByteArray("> a\r\n> b\n> c\r> d") << 4;
        // The replacement is the two characters backslash and n, which a regular expression
        // replacement turns into a line break: "a, b" becomes two lines.
        QTest::newRow("regex \\n in the replacement") << QByteArray("a, b\n") << ", " << "\\n"
                                                      << regex << 0 << 0
                                                      << QByteArray("a\nb\n") << 1;
        // The character takes four bytes in UTF-8 and two units in a QString. $0 is the whole hit,
        // so the brackets must enclose both units; a bracket between them would spoil the saved
        // bytes.
        QTest::newRow("beyond 16 bits") << QByteArray("\xf0\x9f\x98\x80 x \xf0\x9f\x98\x80")
                                        << QString::fromUtf8("😀") << "[$0]" << regex << 0 << 0
                                        << QByteArray("[\xf0\x9f\x98\x80] x [\xf0\x9f\x98\x80]")
                                        << 2;
        // Start 3 and length 6 cover "aa\naa\n", the second and third lines. The first and last
        // lines keep their "aa", hence 2 replacements out of 4 possible.
        QTest::newRow("in a selection of lines") << QByteArray("aa\naa\naa\naa\n") << "aa" << "b"
                                                 << Options{} << 3 << 6
                                                 << QByteArray("aa\nb\nb\naa\n") << 2;
        // The selection covers just the first "aa", yet both are replaced: a selection within one
        // line, such as a hit left by Find Next, does not limit Replace All.
        QTest::newRow("a selection in one line is not the scope")
            << QByteArray("aa aa\n") << "aa" << "b" << Options{} << 0 << 2 << QByteArray("b b\n")
            << 2;
    }

    // Goes through replace, save, undo, save and redo on one document. Saving between the steps
    // shows that the history outlives a save and lets the line breaks be compared as bytes, not
    // just as the buffer's text.
    void replaceAllIsOneUndoStep()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(Options, options);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QByteArray, saved);
        QFETCH(int, count);
        TMainChildForm *document = openFile(file);
        TRichEdit98 *edit = document->richEdit();
        // The selection is made before the dialog opens, since it decides the scope of Replace
        // All.
        edit->setSelStart(selStart);
        edit->setSelLength(selLength);
        const QString before = edit->buffer().text();
        ReplaceDialog *dialog = replaceDialog(document, find, replacement, options);
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);

        press(dialog, "ReplaceAll");

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().text, QStringLiteral("%1 occurrences replaced.").arg(count));
        QCOMPARE(prompts.asked.first().icon, PromptIcon::Information);
        // Waits, handling events, until Save is enabled, so the action need not have been updated
        // by the time the click returns.
        QTRY_VERIFY(document->action("MainMenu_Datei_Speichern")->isEnabled());
        const QString path = document->document()->path();
        QVERIFY(document->SaveDocument(path));
        QCOMPARE(fileBytes(path), saved);
        // True when the selection spans lines: 3 to 9 runs from the second line to the start of
        // the fourth, while 0 to 2 stays in one. Counting 'b' works because that row's replacement
        // is "b"; the selected text is then "b\nb\n", with 2 of them.
        if (selLength > 0 && edit->buffer().positions().lineOfCharacter(selStart)
                                 != edit->buffer().positions().lineOfCharacter(selStart + selLength)) {
            QCOMPARE(int(edit->selStart()), selStart);
            QCOMPARE(edit->selText().count('b'), count);
        }
        const QString after = edit->buffer().text();

        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        QCOMPARE(edit->buffer().text(), before);
        // Writes the undone text over the replaced file, so equality with the original bytes shows
        // that mixed line breaks came back too.
        QVERIFY(document->SaveDocument(path));
        QCOMPARE(fileBytes(path), file);
        // One Undo has emptied the history: the replacements were a single step, and neither save
        // added one.
        QVERIFY(!edit->canUndo());
        document->MainMenu_Bearbeiten_Wiederherstellen_OnClick();
        QCOMPARE(edit->buffer().text(), after);
    }

    // Undo of Replace All stands among the text's own steps: typing before and after it is
    // undone in turn, each step bringing back the text it had.
    void replaceAllAmongOtherSteps()
    {
        // The text goes from "one two one" to "xone two one", then "xthree two three", then gets a
        // "y" at the end. That makes three steps, although Replace All changed two places.
        TMainChildForm *document = newDocument("one two one\n");
        TRichEdit98 *edit = document->richEdit();
        edit->setSelStart(0);
        edit->setSelText("x");
        ReplaceDialog *dialog = replaceDialog(document, "one", "three");
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        press(dialog, "ReplaceAll");
        edit->setSelStart(edit->buffer().length());
        edit->setSelText("y");
        QCOMPARE(edit->buffer().text(), "xthree two three\ny");
        const QStringList undone{"xthree two three\n", "xone two one\n", "one two one\n"};
        for (const QString &text : undone) {
            document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
            QCOMPARE(edit->buffer().text(), text);
        }
        // Redoes two of the three steps and leaves the "y" undone, so the Undo that follows takes
        // back Replace All, and two steps are redoable when "z" is typed.
        for (const QString &text : {QString("xone two one\n"), QString("xthree two three\n")}) {
            document->MainMenu_Bearbeiten_Wiederherstellen_OnClick();
            QCOMPARE(edit->buffer().text(), text);
        }
        // A new edit after Undo leaves nothing to redo.
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        edit->setSelText("z");
        QVERIFY(!edit->canRedo());
    }

    // The count is reported even when it is 0, but no empty undo step may appear and the document
    // must not become modified.
    void replaceAllWithoutHitsChangesNothing()
    {
        TMainChildForm *document = newDocument("abc");
        ReplaceDialog *dialog = replaceDialog(document, "x", "y");
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        press(dialog, "ReplaceAll");
        QCOMPARE(prompts.asked.first().text, "0 occurrences replaced.");
        QVERIFY(!document->richEdit()->canUndo());
        QVERIFY(!document->richEdit()->isModified());
    }

    // A long Replace All shows its progress; Cancel, while it searches or while it replaces,
    // leaves the document as it was, and says nothing.
    void cancelledReplaceAllLeavesTheDocument_data()
    {
        // Holds the progress text at which to cancel; the text tells the two phases of one Replace
        // All apart.
        QTest::addColumn<QString>("cancelAt");
        QTest::newRow("searching") << "Searching for \"needle\"...";
        QTest::newRow("replacing") << "Replacing \"needle\"...";
    }

    void cancelledReplaceAllLeavesTheDocument()
    {
        QFETCH(QString, cancelAt);
        // 20 characters repeated 500000 times make ten million characters with half a million
        // hits, enough work for both phases to report progress.
        const QString text = QStringLiteral("a needle in the hay\n").repeated(500000);
        TMainChildForm *document = newDocument(text);
        TRichEdit98 *edit = document->richEdit();
        ReplaceDialog *dialog = replaceDialog(document, "needle", "pin");
        ScriptedPrompter prompts;
        // Asking for done > 0 cancels after part of the phase is finished, not at its first
        // report, so there is partial work to throw away.
        prompts.cancelProgress([&](const ScriptedPrompter::ProgressStep &step) {
            return step.text == cancelAt && step.done > 0;
        });
        press(dialog, "ReplaceAll");
        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        // Searching and replacing share one progress display, so there is one entry even when the
        // cancel comes in the second phase.
        QCOMPARE(prompts.progresses.size(), 1);
        QCOMPARE(prompts.progresses.first().prompt.caption, "Replace All");
        QVERIFY(prompts.progresses.first().cancelled);
        // QVERIFY reports a mismatch as a failed condition, without formatting two texts of ten
        // million characters.
        QVERIFY(edit->buffer().text() == text);
        QVERIFY(!edit->canUndo());
        QVERIFY(!document->isBusy());
    }

    // Replace replaces the hit that is selected and selects the next one; a selection that is
    // no hit is only searched from.
    void replaceTheHitAndFindTheNext()
    {
        // Searching for "A" finds "a" because case is not matched. After the first hit becomes
        // "xy" everything behind it moves by one, so the next hit, once at 4, is selected at 5.
        TMainChildForm *document = newDocument("a b a b a");
        TRichEdit98 *edit = document->richEdit();
        ReplaceDialog *dialog = replaceDialog(document, "A", "xy");
        ScriptedPrompter prompts;
        press(dialog, "FindNext");
        QCOMPARE(int(edit->selStart()), 0);
        press(dialog, "Replace");
        QCOMPARE(edit->buffer().text(), "xy b a b a");
        QCOMPARE(int(edit->selStart()), 5);
        QCOMPARE(int(edit->selLength()), 1);
        // Selects the space at 2, which is no hit. Replace must leave it alone and just move to
        // the hit at 5.
        edit->setSelStart(2);
        edit->setSelLength(1);
        press(dialog, "Replace");
        QCOMPARE(edit->buffer().text(), "xy b a b a");
        QCOMPARE(int(edit->selStart()), 5);
        // The keyboard stays in the dialog, for the next Replace.
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(dialog->parentWidget(), document->window());
    }

    // Replaces hit by hit with groups, then with a pattern that matches no characters. The
    // rewritten lines hold ':' instead of '=', so they are no longer hits, and the third press
    // ends with the "did not find" box.
    void replaceWithRegexGroupsAndEmptyHits()
    {
        TMainChildForm *document = newDocument("k=v\nx=y\n");
        TRichEdit98 *edit = document->richEdit();
        ReplaceDialog *dialog = replaceDialog(document, "^(\\w)=(\\w)", "$2:\\1", {true, false, true});
        ScriptedPrompter prompts;
        // The first press finds the first hit; each one after replaces it and finds the next.
        prompts.answer(PromptButton::Ok);
        for (int i = 0; i < 3; ++i)
            press(dialog, "Replace");
        QCOMPARE(edit->buffer().text(), "v:k\ny:x\n");
        QCOMPARE(prompts.asked.last().text, "Quillnote did not find \"^(\\w)=(\\w)\".");
        // "^" matches an empty place, so replacing it is an insertion. After the first Replace the
        // search has to move on to the second line; finding the same line start again would put
        // two "# " there.
        dialog->setFindText("^");
        dialog->setReplaceText("# ");
        edit->setSelStart(0);
        press(dialog, "FindNext");
        press(dialog, "Replace");
        press(dialog, "Replace");
        QCOMPARE(edit->buffer().text(), "# v:k\n# y:x\n");
    }

    // With Wrap around the Replace dialog's Find Next goes on at the start without asking, and
    // says so when the text is nowhere; without it, it asks as Search Again does.
    void replaceDialogWrapsAround()
    {
        // Nothing here ticks Wrap around, so the first half relies on the dialog opening with it
        // on. From 5, in "dog", the only "cat" lies behind the caret and is reached by wrapping to
        // 0.
        TMainChildForm *document = newDocument("cat dog");
        TRichEdit98 *edit = document->richEdit();
        ReplaceDialog *dialog = replaceDialog(document, "cat", "");
        edit->setSelStart(5);
        ScriptedPrompter prompts;
        press(dialog, "FindNext");
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(int(edit->selStart()), 0);
        dialog->setFindText("cow");
        prompts.answer(PromptButton::Ok);
        press(dialog, "FindNext");
        QCOMPARE(prompts.asked.last().caption, "Typed text not found.");
        QCOMPARE(prompts.asked.last().text, "Quillnote did not find \"cow\".");
        // With wrapping off, the end of the text brings up a question instead. Cancel ends the
        // search, and the dialog must stay open.
        dialog->setWrapAround(false);
        prompts.answer(PromptButton::Cancel);
        press(dialog, "FindNext");
        QVERIFY(prompts.asked.last().text.startsWith("Quillnote reached the end of the document."));
        QVERIFY(prompts.allAnswered());
        QVERIFY(dialog->isVisible());
    }

    void invalidPatternShowsWhy()
    {
        TMainChildForm *document = newDocument("abc");
        ReplaceDialog *dialog = replaceDialog(document, "a(b", "", {false, false, true});
        // The pattern has three characters; the error is placed at character 4, just past its end,
        // where the parenthesis was expected.
        QCOMPARE(dialog->errorText(),
                 "Invalid regular expression: missing closing parenthesis (at character 4).");
        for (const char *button : {"FindNext", "Replace", "ReplaceAll"})
            QVERIFY(!dialog->findChild<QPushButton *>(button)->isEnabled());
        // Search Again with that pattern shows the dialog that says why, and asks nothing.
        ScriptedPrompter prompts;
        // Hidden first, so that being visible afterwards can only come from the Search Again
        // action.
        dialog->hide();
        document->action("MainMenu_Suchen_Weitersuchen")->trigger();
        QVERIFY(dialog->isVisible());
        QVERIFY(prompts.asked.isEmpty());
        dialog->setFindText("a(b)");
        QCOMPARE(dialog->errorText(), QString());
        QVERIFY(dialog->findChild<QPushButton *>("ReplaceAll")->isEnabled());
    }

    // Catastrophic backtracking is stopped by PCRE2's limit and reported with its line; the
    // document stays as it was.
    void runawayPatternIsReported()
    {
        const QString text = "ok\n" + QString(60, 'a') + "!\n";
        TMainChildForm *document = newDocument(text);
        ReplaceDialog *dialog = replaceDialog(document, "(a|aa)+$", "x", {true, false, true});
        ScriptedPrompter prompts;
        // One answer for each press below: Find Next and Replace All both have to report the
        // error.
        prompts.answer(PromptButton::Ok).answer(PromptButton::Ok);
        press(dialog, "FindNext");
        press(dialog, "ReplaceAll");
        QVERIFY(prompts.allAnswered());
        for (const MessagePrompt &box : prompts.asked) {
            QCOMPARE(box.caption, "Error:");
            QCOMPARE(box.text, "The regular expression needs too much work on line 2.\rThe "
                               "search stopped there.");
            QCOMPARE(box.icon, PromptIcon::Error);
        }
        QCOMPARE(document->richEdit()->buffer().text(), text);
        QVERIFY(!document->richEdit()->canUndo());
    }

    // Switches read-only mode on and off with the dialog already open. Turning it on has to
    // disable the action and also hide the dialog.
    void readOnlyOffersNoReplace()
    {
        TMainChildForm *document = newDocument("abc");
        QAction *replace = document->action("MainMenu_Suchen_Ersetzen");
        QVERIFY(replace->isEnabled());
        ReplaceDialog *dialog = replaceDialog(document, "b", "x");
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        QVERIFY(!replace->isEnabled());
        QVERIFY(!dialog->isVisible());
        // Calls the handler directly, past the disabled action, so the handler itself has to
        // refuse. The same goes for ReplaceDialog_OnReplaceAll below: the dialog still holds "b"
        // and "x", and an unchecked run would give "axc".
        document->MainMenu_Suchen_Ersetzen_OnClick();
        QVERIFY(!dialog->isVisible());
        document->ReplaceDialog_OnReplaceAll();
        QCOMPARE(document->richEdit()->buffer().text(), "abc");
        // Selecting text keeps it off; read-only mode off brings it back.
        document->richEdit()->selectAll();
        // Runs the selection handler by hand, because it must not enable Replace again while the
        // document is read-only.
        document->RichEdit_OnSelectionChange();
        QVERIFY(!replace->isEnabled());
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        QVERIFY(replace->isEnabled());
        document->MainMenu_Suchen_Ersetzen_OnClick();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<QPushButton *>("ReplaceAll")->isEnabled());
    }

    // The dialog's parent is the frame, which stays open, so Qt's parent ownership does not delete
    // it when the document closes. The QPointer turns null once it is destroyed, and the wait
    // allows for a deletion that comes later through the event loop.
    void replaceDialogGoesWithItsDocument()
    {
        TMainChildForm *document = newDocument("abc");
        document->MainMenu_Suchen_Ersetzen_OnClick();
        const QPointer<ReplaceDialog> dialog = document->replaceDialog();
        QCOMPARE(dialog->parentWidget(), m_frame.get());
        document->MainMenu_Datei_Schliessen_OnClick();
        QTRY_VERIFY(!dialog);
    }

    void findPrevious_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("find");
        QTest::addColumn<Options>("options");
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<int>("foundStart");
        QTest::addColumn<int>("foundLength");

        const Answers none;
        QTest::newRow("the one before the selection")
            << "ab ab ab" << 6 << 2 << "ab" << Options{} << none << 3 << 2;
        // The caret at 7 is on the third line and the hit at 3 on the second; "C" finds "c"
        // because case is not matched.
        QTest::newRow("across lines") << "ab\ncd\nef" << 7 << 0 << "C" << Options{} << none << 3 << 1;
        // The hit at 1 covers characters 1 and 2 and so overlaps the selection that starts at 2. A
        // hit need only start before the selection; requiring it to end there would give 0.
        QTest::newRow("overlapping") << "aaaa" << 2 << 2 << "aa" << Options{} << none << 1 << 2;
        // Searching back from 12 meets the "cat" inside "concat" at 7 first and must pass over it
        // to the whole word at 0.
        QTest::newRow("whole word") << "cat concat x" << 12 << 0 << "cat" << Options{false, true, false}
                                    << none << 0 << 3;
        QTest::newRow("regex") << "a1 b2 c3" << 8 << 0 << "[a-z]\\d" << Options{true, false, true}
                               << none << 6 << 2;
        // Nothing lies before 0, so the question comes up. After OK the search starts from the end
        // and meets the "a" at 4 before the one at 1.
        QTest::newRow("at the start, OK goes on from the end")
            << "xa ya" << 0 << 0 << "a" << Options{} << Answers{PromptButton::Ok} << 4 << 1;
        QTest::newRow("at the start, Cancel keeps the selection")
            << "ab ab" << 0 << 2 << "ab" << Options{} << Answers{PromptButton::Cancel} << 0 << 2;
    }

    void findPrevious()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, find);
        QFETCH(Options, options);
        QFETCH(Answers, answers);
        TMainChildForm *document = newDocument(text);
        // The options of the last search, from whichever dialog set them.
        ReplaceDialog *dialog = replaceDialog(document, find, QString(), options);
        dialog->hide();
        // Set after the dialog has been filled in and hidden, so the search starts from exactly
        // the row's selection.
        document->richEdit()->setSelStart(selStart);
        document->richEdit()->setSelLength(selLength);
        ScriptedPrompter prompts;
        for (const PromptButton answer : answers)
            prompts.answer(answer);

        document->action("MainMenu_Suchen_Zuruecksuchen")->trigger();

        QVERIFY(prompts.allAnswered());
        for (const MessagePrompt &box : prompts.asked) {
            QCOMPARE(box.caption, "Typed text not found.");
            QCOMPARE(box.text, "Quillnote reached the beginning of the document.\rDo you want to "
                               "continue searching at the end?");
        }
        QTEST(int(document->richEdit()->selStart()), "foundStart");
        QTEST(int(document->richEdit()->selLength()), "foundLength");
    }

    // With no search text yet there is nothing to look for, so the command opens the Find dialog
    // and shows no message box. The pointer is tested first because the dialog may not exist.
    void findPreviousWithoutTextOpensTheFindDialog()
    {
        TMainChildForm *document = newDocument("abc");
        ScriptedPrompter prompts;
        document->action("MainMenu_Suchen_Zuruecksuchen")->trigger();
        QVERIFY(document->findDialog() && document->findDialog()->isVisible());
        QVERIFY(prompts.asked.isEmpty());
    }

    // The Find dialog's Whole word; and it searches for plain text, whatever the Replace
    // dialog left ticked.
    void findDialogWholeWordAndPlainText()
    {
        TMainChildForm *document = newDocument("a.c concat cat");
        ReplaceDialog *replace = replaceDialog(document, "a.c", QString(), {false, false, true});
        replace->hide();
        document->MainMenu_Suchen_Suchen_OnClick();
        FindDialog *find = document->findDialog();
        QCOMPARE(find->findText(), "a.c");
        find->findChild<QPushButton *>("FindNext")->click();
        QCOMPARE(int(document->richEdit()->selStart()), 0);
        // "cat" also stands inside "concat" at 7. With Whole word ticked, the search from 0 has to
        // pass that and stop at 11.
        find->setFindText("cat");
        find->setWholeWord(true);
        document->richEdit()->setSelStart(0);
        find->findChild<QPushButton *>("FindNext")->click();
        QCOMPARE(int(document->richEdit()->selStart()), 11);
        // Both dialogs work on the same settings: reopened, Replace shows the Whole word ticked in
        // Find, and the regular expression set at the start is off.
        document->MainMenu_Suchen_Ersetzen_OnClick();
        QCOMPARE(replace->findChild<QCheckBox *>("RegularExpression")->isChecked(), false);
        QCOMPARE(replace->findChild<QCheckBox *>("WholeWord")->isChecked(), true);
    }

    // Every hit on the screen is marked after a search, and follows edits; Escape in the text
    // takes the marks away.
    void hitsAreMarkedUntilEscape()
    {
        TMainChildForm *document = newDocument("one two one\ntwo one\n");
        TRichEdit98 *edit = document->richEdit();
        // Marks are for hits on the screen, so the window has to be shown before they can be
        // checked.
        m_frame->show();
        document->MainMenu_Suchen_Suchen_OnClick();
        document->findDialog()->setFindText("one");
        document->MainMenu_Suchen_Weitersuchen_OnClick();
        const QList<int> hits{0, 8, 16};
        // Checks each position, not just the hits: 0 to 2, 8 to 10 and 16 to 18 must be marked and
        // the rest must not.
        for (int i = 0; i < edit->buffer().length(); ++i) {
            const bool inHit = std::any_of(hits.begin(), hits.end(),
                                           [i](int hit) { return i >= hit && i < hit + 3; });
            QCOMPARE(edit->isHitMarkedAt(i), inHit);
        }
        // Puts a new "one" at 4, where no hit was. The wait allows for marks that are brought up
        // to date after the edit, once events are handled.
        edit->setSelStart(4);
        edit->setSelText("one ");
        QTRY_VERIFY(edit->isHitMarkedAt(4));
        // The key goes to the focus proxy, the widget that takes the editor's keyboard input.
        QTest::keyClick(edit->focusProxy(), Qt::Key_Escape);
        QVERIFY(!edit->marksHits());
        for (int i = 0; i < edit->buffer().length(); ++i)
            QVERIFY(!edit->isHitMarkedAt(i));
    }
};

// The application object comes first because widgets cannot be created without one. qExec returns
// the number of failed tests, so the exit code is 0 when all pass.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestReplace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replace.moc"
