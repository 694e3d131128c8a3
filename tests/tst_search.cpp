/*
 * Checks text search at two levels. The byte-level tests call the free functions directly and
 * compare offsets, using the plain search as the yardstick for the one that works in pieces. The
 * window-level tests open a document, put a text into its Find dialog, set a selection, trigger
 * Search Again and read the selection back as the result. Questions and progress that come up on
 * the way are met by a scripted prompter, which is set up before the search is triggered. The Find
 * command comes before any use of the dialog pointer, because the tests use that pointer without
 * checking it.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "dialogs/FindDialog.h"
#include "document/MainChildForm.h"
#include "editor/TRichEdit98.h"
#include "text/TextSearch.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "FrameTestCase.h"
#include "TestFrame.h"

#include <QAction>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

using Answers = QList<PromptButton>;

/// Find and Search Again.
class TestSearch : public FrameTestCase
{
    Q_OBJECT

private slots:
    // Each row gives the offset of the first hit, or -1 when there is none. An empty needle counts
    // as not found, not as a hit at 0.
    void findBytes_data()
    {
        QTest::addColumn<QByteArray>("haystack");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("at");
        QTest::newRow("exact") << QByteArray("xx abc") << QByteArray("abc") << true << 3;
        QTest::newRow("case differs, match case") << QByteArray("ABC abc") << QByteArray("abc")
                                                  << true << 4;
        QTest::newRow("case differs, any case") << QByteArray("xaBc") << QByteArray("AbC")
                                                << false << 1;
        // Only ASCII letters are folded. The two letters are the bytes C3 84 and C3 A4, which
        // differ in a single bit, 0x20, just as A and a do. Folding by that bit alone would give a
        // hit at 0 instead of 3.
        QTest::newRow("letters above 127 not folded")
            << QByteArray("\xc3\x84 \xc3\xa4") << QByteArray("\xc3\xa4") << false << 3;
        QTest::newRow("not there") << QByteArray("abc") << QByteArray("abd") << false << -1;
        QTest::newRow("longer than the text") << QByteArray("ab") << QByteArray("abc") << false << -1;
        QTest::newRow("empty needle") << QByteArray("ab") << QByteArray() << false << -1;
        // '[' is 0x5B and '{' is 0x7B, again 0x20 apart, so folding that doesn't first check for a
        // letter would report 0 here instead of 1.
        QTest::newRow("punctuation not folded") << QByteArray("[{") << QByteArray("{") << false << 1;
    }

    void findBytes()
    {
        QFETCH(QByteArray, haystack);
        QFETCH(QByteArray, needle);
        QFETCH(bool, matchCase);
        // The leading :: is needed because this slot has the same name as the free function and
        // hides it inside the class. The cast to int matches the type of the "at" column, which
        // QTEST compares against.
        QTEST(int(::findBytes(haystack, needle, matchCase)), "at");
    }

    // A long search goes piece by piece; a hit across the border of two pieces, or in the
    // last byte, is found all the same, whatever the size of the pieces.
    void findInPieces_data()
    {
        QTest::addColumn<QByteArray>("haystack");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("matchCase");
        QTest::newRow("hit in the middle") << QByteArray("xxxxabcxxxx") << QByteArray("abc") << 0
                                           << true;
        QTest::newRow("hit at the end") << QByteArray("xxxxxxxab") << QByteArray("ab") << 0
                                        << true;
        QTest::newRow("hit at the start, from after it")
            << QByteArray("abxxxxabxx") << QByteArray("ab") << 1 << true;
        QTest::newRow("first of two hits") << QByteArray("xabxxxabx") << QByteArray("ab") << 0
                                           << true;
        QTest::newRow("any case across borders") << QByteArray("xxxxxHeLLoxx")
                                                 << QByteArray("hello") << 2 << false;
        QTest::newRow("not there") << QByteArray("abcabcabc") << QByteArray("cba") << 0 << true;
        // Starting at the very end leaves nothing to search. The result is still -1, a finished
        // search without a hit, and not an empty optional.
        QTest::newRow("from the end") << QByteArray("abc") << QByteArray("c") << 3 << true;
    }

    void findInPieces()
    {
        QFETCH(QByteArray, haystack);
        QFETCH(QByteArray, needle);
        QFETCH(int, from);
        QFETCH(bool, matchCase);
        const qsizetype whole = ::findBytes(QByteArrayView(haystack).sliced(from), needle,
                                            matchCase);
        // The plain search sees only the part after from, so its offset is moved back to count
        // from the start of the text. For "abxxxxabxx" from 1 it finds "ab" at 5 in the slice,
        // which makes 6. A miss stays -1 and must not be shifted.
        const qsizetype expected = whole < 0 ? -1 : from + whole;
        // Size 1 makes every needle longer than one byte cross a border, and size() + 1 takes the
        // whole text as one piece.
        for (qsizetype piece = 1; piece <= haystack.size() + 1; ++piece) {
            qsizetype calls = 0;
            const std::optional<qsizetype> found = findBytesInPieces(
                [&haystack] { return QByteArrayView(haystack); }, from, needle, matchCase, piece,
                [&](qsizetype searched, qsizetype total) {
                    ++calls;
                    // Returning false stops the search and gives an empty optional. So this also
                    // checks that progress is reported only while text remains: a call with
                    // searched equal to total would make the check on found fail.
                    return searched < total;
                });
            QVERIFY2(found && *found == expected,
                     qPrintable(QStringLiteral("pieces of %1").arg(piece)));
            // Progress has to be reported at least once, even for a text that fits in one piece,
            // unless there was nothing to search.
            QVERIFY(calls > 0 || from == haystack.size());
        }
    }

    void piecesStopWhenAskedOrWhenTheTextChanges()
    {
        const QByteArray text = "xxxxxxxxxxxxxxxxab";
        // The search gets a function that returns a view, not a view, so it can look at the text
        // afresh after each callback. An append may move the bytes, and a view kept from before
        // would then point at freed memory.
        const auto view = [&text] { return QByteArrayView(text); };
        int calls = 0;
        // The second call returns false, which ends the search before the "ab" at the end is
        // reached. An empty optional means stopped, as distinct from -1 for not found.
        QCOMPARE(findBytesInPieces(view, 0, "ab", true, 4,
                                   [&calls](qsizetype, qsizetype) { return ++calls < 2; }),
                 std::nullopt);
        QCOMPARE(calls, 2);
        QByteArray changing = text;
        QCOMPARE(findBytesInPieces([&changing] { return QByteArrayView(changing); }, 0, "ab",
                                   true, 4,
                                   [&changing](qsizetype, qsizetype) {
                                       // The callback lets the search go on, but the text has
                                       // grown in the meantime. Offsets found so far may no longer
                                       // hold, so the search gives up with an empty optional.
                                       changing.append('y');
                                       return true;
                                   }),
                 std::nullopt);
    }

    // Search Again on a text of several pieces shows its progress; Cancel there keeps the
    // selection and the Find dialog as they were, and asks nothing.
    void cancelledSearchKeepsTheSelection()
    {
        // 150000 lines of 64 characters put the only hit at offset 9600000. The step counts
        // checked below depend on this length, so a shorter or longer text may need other counts.
        const QString text = (QString(63, 'x') + '\n').repeated(150000) + QStringLiteral("needle");
        TMainChildForm *document = newDocument(text);
        document->MainMenu_Suchen_Suchen_OnClick();
        document->findDialog()->setFindText("needle");
        // This selection lies among the x's, away from both the start and the hit, so a caret that
        // was reset or moved would show.
        document->richEdit()->setSelStart(3);
        document->richEdit()->setSelLength(2);
        ScriptedPrompter prompts;
        prompts.cancelProgress([](const ScriptedPrompter::ProgressStep &step) {
            return step.done > 0;
        });

        document->action("MainMenu_Suchen_Weitersuchen")->trigger();

        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(prompts.progresses.size(), 1);
        const ScriptedPrompter::ProgressRecord &progress = prompts.progresses.first();
        QCOMPARE(progress.prompt.caption, "Find");
        QVERIFY(progress.cancelled);
        // The first step comes with nothing done and passes the condition above; the second has
        // done > 0 and is cancelled.
        QCOMPARE(progress.steps.size(), 2);
        QCOMPARE(progress.steps.last().text, "Searching for \"needle\"...");
        // With a selection the search begins one character after its start, here at 3 + 1 = 4, and
        // the total counts only what is left from there.
        QCOMPARE(progress.steps.last().total, text.size() - 4);
        QCOMPARE(document->richEdit()->selStart(), 3);
        QCOMPARE(document->richEdit()->selLength(), 2);
        QVERIFY(document->findDialog()->isVisible());
        QVERIFY(!document->isBusy());

        // Not cancelled, the same search finds its text beyond the first pieces.
        document->action("MainMenu_Suchen_Weitersuchen")->trigger();
        QCOMPARE(document->richEdit()->selStart(), text.size() - 6);
        QCOMPARE(prompts.progresses.last().steps.size(), 3);
    }

    void searchStep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<Answers>("answers"); // to end-of-document boxes, in order
        QTest::addColumn<int>("foundStart");
        QTest::addColumn<int>("foundLength");

        const Answers none;
        const Answers cancel{PromptButton::Cancel};
        // With nothing selected the search begins at the caret itself, so a hit right at the caret
        // counts.
        QTest::newRow("from the caret in mid-line") << "abc abc" << 2 << 0 << "c" << false << none
                                                    << 2 << 1;
        QTest::newRow("after the previous hit") << "abab" << 0 << 2 << "ab" << false << none << 2
                                                << 2;
        // The next search starts one character after the start of the selection, not after its
        // end. From the hit at 1 it goes on at 2 and finds the overlapping one.
        QTest::newRow("overlapping hits") << "aaaa" << 1 << 2 << "aa" << false << none << 2 << 2;
        QTest::newRow("selection on a line's last character goes to the next line")
            << "xa\nab" << 1 << 1 << "a" << false << none << 3 << 1;
        QTest::newRow("selection on the last line's last character")
            << "ab" << 1 << 1 << "b" << false << cancel << 1 << 1;
        QTest::newRow("match case off finds any case") << "x aBc" << 0 << 0 << "ABC" << false
                                                       << none << 2 << 3;
        QTest::newRow("match case on") << "ABC abc" << 0 << 0 << "abc" << true << none << 4 << 3;
        QTest::newRow("letters above 127 not folded")
            << QString::fromUtf8("Ä ä") << 0 << 0 << QString::fromUtf8("ä") << false << none << 2
            << 1;
        QTest::newRow("empty document") << "" << 0 << 0 << "a" << false << cancel << 0 << 0;
        QTest::newRow("final line break") << "abc\n" << 0 << 0 << "zz" << false << cancel << 0 << 0;
        QTest::newRow("not across a line break")
            << "ab\ncd" << 0 << 0 << "bc" << false << cancel << 0 << 0;
        // The search text equals the whole document, yet it isn't found: a hit has to lie within
        // one line.
        QTest::newRow("a line break in the search text")
            << "aBc\nxyz" << 0 << 0 << "aBc\nxyz" << false << cancel << 0 << 0;
        // OK moves the caret to 0 and searches from there. That fails too and brings a second box,
        // whose Cancel leaves the caret at 0 and not back at 2.
        QTest::newRow("OK starts again, Cancel stops at the start")
            << "xyz" << 2 << 0 << "q" << false << Answers{PromptButton::Ok, PromptButton::Cancel}
            << 0 << 0;
        QTest::newRow("OK finds the earlier hit") << "ab ab" << 3 << 2 << "ab" << false
                                                  << Answers{PromptButton::Ok} << 0 << 2;
        QTest::newRow("Cancel after a hit keeps it") << "ab" << 0 << 1 << "a" << false << cancel
                                                     << 0 << 1;
    }

    void searchStep()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, find);
        QFETCH(bool, matchCase);
        QFETCH(Answers, answers);
        TMainChildForm *document = newDocument(text);
        document->MainMenu_Suchen_Suchen_OnClick();
        document->findDialog()->setFindText(find);
        document->findDialog()->setMatchCase(matchCase);
        document->richEdit()->setSelStart(selStart);
        document->richEdit()->setSelLength(selLength);
        ScriptedPrompter prompts;
        for (PromptButton answer : answers)
            prompts.answer(answer);

        document->action("MainMenu_Suchen_Weitersuchen")->trigger();

        QVERIFY(prompts.allAnswered());
        // This loop checks nothing when no box was asked, so it can't notice a missing one by
        // itself.
        for (const MessagePrompt &box : prompts.asked) {
            QCOMPARE(box.caption, "Typed text not found.");
            QCOMPARE(box.text, "Quillnote reached the end of the document.\rDo you want to "
                               "continue searching at the beginning?");
            QCOMPARE(box.icon, PromptIcon::Question);
            QCOMPARE(box.buttons, PromptButton::Ok | PromptButton::Cancel);
        }
        QTEST(int(document->richEdit()->selStart()), "foundStart");
        QTEST(int(document->richEdit()->selLength()), "foundLength");
        // Cancel in the end-of-document box closes the Find dialog, while a hit leaves it open.
        // Only the last answer matters, since OK may come before it.
        const bool cancelled = !answers.isEmpty() && answers.last() == PromptButton::Cancel;
        QCOMPARE(document->findDialog()->isVisible(), !cancelled);
    }

    void overlappingHitsInTurn()
    {
        TMainChildForm *document = newDocument("aaaa");
        document->MainMenu_Suchen_Suchen_OnClick();
        document->findDialog()->setFindText("aa");
        QList<int> hits;
        // The caret of the new document is at 0, so the first hit is 0, and each further search
        // starts one later. A fourth round would start at 3, find no room for "aa" and run into
        // the end-of-document box.
        for (int i = 0; i < 3; ++i) {
            m_frame->action("Button_Weitersuchen")->trigger();
            hits.append(int(document->richEdit()->selStart()));
        }
        QCOMPARE(hits, (QList<int>{0, 1, 2}));
    }

    void searchAgainWithoutTextOpensTheDialog()
    {
        TMainChildForm *document = newDocument("abc");
        ScriptedPrompter prompts;
        document->action("MainMenu_Suchen_Weitersuchen")->trigger();
        QVERIFY(document->findDialog());
        QVERIFY(document->findDialog()->isVisible());
        QCOMPARE(document->richEdit()->selLength(), 0);
        QVERIFY(prompts.asked.isEmpty());
    }

    // The Find dialog stands over the frame, not inside its document window, yet it goes
    // with that window.
    void findDialogGoesWithItsDocument()
    {
        TMainChildForm *document = newDocument("abc");
        document->MainMenu_Suchen_Suchen_OnClick();
        // The QPointer turns null when the dialog is destroyed, so it can be tested after the
        // document has gone.
        const QPointer<FindDialog> dialog = document->findDialog();
        QVERIFY(dialog->isVisible());
        document->MainMenu_Datei_Schliessen_OnClick();
        // The deletion may wait for the event loop, so this keeps processing events until the
        // pointer is null or the time runs out.
        QTRY_VERIFY(!dialog);
    }

    void dialogKeepsItsTextWhileClosed()
    {
        TMainChildForm *document = newDocument("abc abc");
        document->MainMenu_Suchen_Suchen_OnClick();
        FindDialog *dialog = document->findDialog();
        dialog->setFindText(QString(300, 'x'));
        // A longer text is cut to 255 characters.
        QCOMPARE(dialog->findText().size(), 255);
        dialog->setFindText("bc");
        dialog->reject();
        QVERIFY(!dialog->isVisible());
        // The dialog is closed but not destroyed, so Search Again still takes "bc" from it and
        // finds it at 1 without opening it.
        document->MainMenu_Suchen_Weitersuchen_OnClick();
        QCOMPARE(document->richEdit()->selStart(), 1);
        document->MainMenu_Suchen_Suchen_OnClick();
        // The same object is shown again; a new dialog would have lost the text.
        QCOMPARE(document->findDialog(), dialog);
        QCOMPARE(dialog->findText(), "bc");
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestSearch test;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_search.moc"
