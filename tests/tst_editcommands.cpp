/*
 * Drives a document window through its menu, toolbar and pop-up actions and checks the resulting
 * text, caret, selection, undo steps and enabled states. A test gets its document from newDocument
 * or from a file in m_home, sets the selection through TRichEdit98, then triggers an action found
 * by name: document->action for the window's own items, m_frame->action for the toolbar. Tests
 * with a _data function run once per row, and QTEST compares a result with the row's column of
 * that name. Enabled states and panels can lag behind a selection, so several tests wait with
 * QTRY_ macros first.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "text/EditCommands.h"
#include "document/DocumentSearch.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "document/TextDocument.h"
#include "platform/Clock.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "FrameTestCase.h"
#include "TestFrame.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// These names are looked up with document->action, and readOnlyDisablesAndReenables expects each
// of them to be off while the document is read-only.
const char *const ReadOnlyDisabled[] = {
    "MainMenu_Bearbeiten_Einfuegen", "MainMenu_Bearbeiten_Ausschneiden",
    "MainMenu_Bearbeiten_Kopieren",  "MainMenu_Bearbeiten_Loeschen",
    "MainMenu_Markierung_InGrobuchstabenUmwandeln",
    "MainMenu_Markierung_InKleinbuchstabenUmwandeln",
    "MainMenu_Bearbeiten_Rueckgaengig", "MainMenu_Bearbeiten_Wiederherstellen",
    "PopupMenu_Einfuegen", "PopupMenu_Ausschneiden", "PopupMenu_Kopieren",
    "PopupMenu_Loeschen", "PopupMenu_Rueckgaengig",
};
// The toolbar's counterparts are found on the main window with m_frame->action, so they cannot be
// merged into the array above.
const char *const ReadOnlyDisabledButtons[] = {
    "Button_Einfuegen", "Button_Ausschneiden", "Button_Kopieren", "Button_Loeschen",
    "Button_Grossbuchstaben", "Button_Kleinbuchstaben", "Button_Rueckgaengig",
    "Button_Wiederherstellen",
};

} // namespace

/// The Edit, Selection and Insert commands of a document window.
class TestEditCommands : public FrameTestCase
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row. The clock is shared by the tests, so the date that
    // insertLines fixes is replaced by an invalid QDateTime and does not carry over into the next
    // test.
    void cleanup()
    {
        FrameTestCase::cleanup();
        setFixedDateTime(QDateTime());
    }

    // The start and length columns count editor positions. The after column is the whole text, so
    // a change outside the selection fails the row too.
    void caseConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("after");

        // The selection covers positions 1 to 15, from ß to the digit 3, so both x stay small
        // although they are ASCII. Inside it only abc changes.
        QTest::newRow("only ASCII letters to upper")
            << QString::fromUtf8("xß ä ö ü abc 123x") << 1 << 15 << true
            << QString::fromUtf8("xß ä ö ü ABC 123x");
        // Positions 5 to 11 are ONE, the break and TWO. The break takes one position, and the
        // words outside the range stay as they are.
        QTest::newRow("across a line break to lower")
            << "KEEP ONE\nTWO Keep" << 5 << 7 << false << "KEEP one\ntwo Keep";
        QTest::newRow("accented capitals untouched")
            << QString::fromUtf8("ÄÖÜ XY") << 0 << 6 << false << QString::fromUtf8("ÄÖÜ xy");
        // One position, two units of the text's own: the selection stays as it was.
        QTest::newRow("character beyond 16 bits") << QString::fromUtf8("a😀bc d") << 0 << 3
                                                  << true << QString::fromUtf8("A😀Bc d");
    }

    // A file whose line breaks are mixed keeps each of them through a case command, and the
    // selection stays where it was.
    void caseConversionKeepsMixedBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QByteArray>("after");

        // CR LF counts as one position: the breaks are at 3, 7 and 13, so 14 positions from 1 end
        // with the f at 14. Counted as two, the range would stop before the f and it would stay
        // small.
        QTest::newRow("upper over every kind")
            << QByteArray("one\r\ntwo\rthree\nfour") << 1 << 14 << true
            << QByteArray("oNE\r\nTWO\rTHREE\nFour");
        // The byte C4 followed by B is no valid UTF-8, and it must come back as the same single
        // byte. The literal is split after it because B and C are hex digits and would be drawn
        // into the escape.
        QTest::newRow("lower in Windows-1252")
            << QByteArray("\xC4" "BC\rDEF\r\nGH") << 0 << 10 << false
            << QByteArray("\xC4" "bc\rdef\r\ngh");
    }

    // The document comes from a file here because the mixed breaks have to arise from reading
    // bytes. The two checks before the selection make sure the row really has that state; without
    // it the rest would prove nothing about mixed breaks.
    void caseConversionKeepsMixedBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, upper);
        m_frame = startTestFrame(*m_home);
        m_frame->OpenDocumentFile(m_home->writeFile(m_home->workFolder() + "/mixed.txt", bytes));
        TMainChildForm *document = m_frame->activeDocument();
        TRichEdit98 *edit = document->richEdit();
        QVERIFY(document->document()->format().mixedBreaks);
        QVERIFY(edit->buffer().literalBreaks());
        edit->setSelStart(start);
        edit->setSelLength(length);
        QAction *command =
            document->action(upper ? "MainMenu_Markierung_InGrobuchstabenUmwandeln"
                                   : "MainMenu_Markierung_InKleinbuchstabenUmwandeln");
        // The command's state follows the selection with a delay, so the trigger has to wait until
        // the action is enabled.
        QTRY_VERIFY(command->isEnabled());

        command->trigger();

        // Comparing encoded bytes instead of text shows which kind each single break has.
        QTEST(edit->buffer().fileContent(document->document()->format()), "after");
        QCOMPARE(edit->selStart(), start);
        QCOMPARE(edit->selLength(), length);
    }

    void caseConversion()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, upper);
        // The last character is typed: an undo step before the command's.
        TMainChildForm *document = newDocument(text.left(text.size() - 1));
        TRichEdit98 *edit = document->richEdit();
        edit->setSelStart(edit->buffer().length());
        // right(1) takes one UTF-16 unit, so a row's text must not end in a character beyond 16
        // bits, or it would be cut in half.
        edit->setSelText(text.right(1));
        edit->setSelStart(start);
        edit->setSelLength(length);
        QTRY_VERIFY(m_frame->action("Button_Kleinbuchstaben")->isEnabled());

        // Upper case goes through the document's menu and lower case through the main window's
        // toolbar, so the rows together try both ways to a case command.
        if (upper)
            document->action("MainMenu_Markierung_InGrobuchstabenUmwandeln")->trigger();
        else
            m_frame->action("Button_Kleinbuchstaben")->trigger();

        QTEST(edit->buffer().text(), "after");
        QCOMPARE(edit->selStart(), start);
        QCOMPARE(edit->selLength(), length);
        // One undo step, and the step before it stays; Redo converts again.
        QVERIFY(edit->canUndo());
        // The first Undo takes back the conversion alone and the second the typed character. Had
        // the command joined the typing's step, the first Undo would already drop that character.
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        QCOMPARE(edit->buffer().text(), text);
        QVERIFY(edit->canUndo());
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        QCOMPARE(edit->buffer().text(), text.left(text.size() - 1));
        document->MainMenu_Bearbeiten_Wiederherstellen_OnClick();
        document->MainMenu_Bearbeiten_Wiederherstellen_OnClick();
        QTEST(edit->buffer().text(), "after");
    }

    // A rectangular selection (Alt+Shift with the arrows): only the block changes case, and
    // the first panel counts the characters of the block.
    void caseConversionOfABlock_data()
    {
        // The columns and lines values are numbers of key presses, not the block's size: one Down
        // makes a block two lines high.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("selected");

        QTest::newRow("2 by 2 to upper")
            << "abcd\nefgh\nijkl" << 1 << 2 << 1 << true << "aBCd\neFGh\nijkl" << 4;
        // Columns 1 to 3 hold BCD on the long lines but only B on the line AB, so the block has 3
        // + 1 + 3 = 7 characters.
        QTest::newRow("over a short line to lower")
            << "ABCDEF\nAB\nABCDEF" << 1 << 3 << 2 << false << "AbcdEF\nAb\nAbcdEF" << 7;
    }

    void caseConversionOfABlock()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, columns);
        QFETCH(int, lines);
        QFETCH(bool, upper);
        TMainChildForm *document = newDocument(text);
        TRichEdit98 *edit = document->richEdit();
        edit->setSelStart(start);
        // The editor hands its focus to an inner widget, and key events have to be sent to that
        // one to have any effect on the block.
        QWidget *keys = edit->focusProxy();
        for (int i = 0; i < columns; ++i)
            QTest::keyClick(keys, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        for (int i = 0; i < lines; ++i)
            QTest::keyClick(keys, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QFETCH(int, selected);
        const QString count = QStringLiteral("%1 Char/s Selected").arg(selected);
        QTRY_COMPARE(document->statusBar()->panel(0)->text(), count);

        document->action(upper ? "MainMenu_Markierung_InGrobuchstabenUmwandeln"
                               : "MainMenu_Markierung_InKleinbuchstabenUmwandeln")
            ->trigger();
        QTEST(edit->buffer().text(), "after");
        // The length is the number of characters in the block, not the distance between its
        // corners. In the short-line row the corners are at 1 and 14, which are 13 apart, yet 7 is
        // expected.
        QCOMPARE(edit->selLength(), qint64(selected));
        // The handler is called directly so that the panel is worked out afresh from the selection
        // the command left.
        document->RichEdit_OnSelectionChange();
        QCOMPARE(document->statusBar()->panel(0)->text(), count);
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        QCOMPARE(edit->buffer().text(), text);
    }

    // Text is selected first, so that Copy, Cut and Delete are off because of the read-only mode
    // and not for want of a selection.
    void readOnlyDisablesAndReenables()
    {
        TMainChildForm *document = newDocument("some text");
        document->richEdit()->setSelStart(0);
        document->richEdit()->setSelLength(4);
        document->RichEdit_OnSelectionChange();
        QGuiApplication::clipboard()->clear();

        document->action("MainMenu_Bearbeiten_NurLesenZulassen")->trigger();
        QVERIFY(document->action("MainMenu_Bearbeiten_NurLesenZulassen")->isChecked());
        for (const char *name : ReadOnlyDisabled)
            QVERIFY2(!document->action(name)->isEnabled(), name);
        for (const char *name : ReadOnlyDisabledButtons)
            QVERIFY2(!m_frame->action(name)->isEnabled(), name);
        // A selection change normally updates these actions; in read-only mode it must not turn
        // Copy on again.
        document->RichEdit_OnSelectionChange();
        QVERIFY(!document->action("MainMenu_Bearbeiten_Kopieren")->isEnabled());

        document->action("MainMenu_Bearbeiten_NurLesenZulassen")->trigger();
        QVERIFY(!document->richEdit()->isReadOnly());
        // Paste comes back on although the clipboard was cleared above: leaving read-only mode
        // does not look at its content.
        QVERIFY(document->action("MainMenu_Bearbeiten_Einfuegen")->isEnabled());
        QVERIFY(document->action("PopupMenu_Einfuegen")->isEnabled());
        QVERIFY(m_frame->action("Button_Einfuegen")->isEnabled());
        QVERIFY(document->action("MainMenu_Bearbeiten_Kopieren")->isEnabled());
        QVERIFY(m_frame->action("Button_Kopieren")->isEnabled());
    }

    // The pop-up's items are enabled again when it closes, read-only or not; in a read-only
    // document they change nothing, and the status bar goes on telling what is selected.
    void readOnlyPopupCommandsChangeNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Delete") << "PopupMenu_Loeschen";
        QTest::newRow("Cut") << "PopupMenu_Ausschneiden";
        QTest::newRow("Paste") << "PopupMenu_Einfuegen";
    }

    // The clipboard holds a text different from the selected "some ", so a Cut that copies without
    // deleting would be noticed as well.
    void readOnlyPopupCommandsChangeNothing()
    {
        QFETCH(QString, command);
        TMainChildForm *document = newDocument("some text");
        TRichEdit98 *edit = document->richEdit();
        QGuiApplication::clipboard()->setText("pasted");
        document->action("MainMenu_Bearbeiten_NurLesenZulassen")->trigger();
        edit->setSelStart(0);
        edit->setSelLength(5);
        QTRY_COMPARE(document->statusBar()->panel(0)->text(), "5 Char/s Selected");
        // The menu is never opened. Emitting its closing signal by name runs what is connected to
        // it, which enables the items even in read-only mode.
        QMetaObject::invokeMethod(document->popupMenu(), "aboutToHide");
        QVERIFY(document->action(command)->isEnabled());

        document->action(command)->trigger();
        // Lets pending events run, so a late change to the text or the panel happens before the
        // checks.
        QTest::qWait(0);

        QCOMPARE(edit->buffer().text(), "some text");
        QCOMPARE(edit->selStart(), 0);
        QCOMPARE(edit->selLength(), 5);
        QCOMPARE(document->statusBar()->panel(0)->text(), "5 Char/s Selected");
        QCOMPARE(QGuiApplication::clipboard()->text(), "pasted");
    }

    // Date and time texts are built with the system locale, so the expected text and caret follow
    // the machine's settings. The values must match the moment that insertLines fixes.
    void insertLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretAfter");

        const QString date = dateText(QDate(2000, 3, 25), QLocale::system());
        const QString time = timeText(QTime(14, 5, 9), QLocale::system());
        QTest::newRow("date in an empty document")
            << "" << 0 << "Date1" << date + "\n" << int(date.size()) + 1;
        // Position 8 is inside "second", which starts at 6. The new line goes in before that
        // start, and the caret ends at 6 plus the time's length plus 1 for the break, again at the
        // start of "second".
        QTest::newRow("time above the caret's line")
            << "first\nsecond" << 8 << "MainMenu_Bearbeiten_DatumUhrzeitEinfuegen"
            << "first\n" + time + "\nsecond" << 6 + int(time.size()) + 1;
        // "<Untitled>" has 10 characters and its break adds one, so the caret lands at 11 even
        // though it stood at 2 within the line.
        QTest::newRow("file name of a new document")
            << "text" << 2 << "MainMenu_Bearbeiten_DateinameEinfuegen" << "<Untitled>\ntext"
            << 11;
    }

    void insertLines()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, command);
        // The clock has to be fixed before the command is triggered, since the command takes the
        // moment from it.
        setFixedDateTime(QDateTime(QDate(2000, 3, 25), QTime(14, 5, 9)));
        TMainChildForm *document = newDocument(text);
        document->richEdit()->setSelStart(caret);
        document->action(command)->trigger();
        QTEST(document->richEdit()->buffer().text(), "after");
        // QTEST needs the same type as the column, so the wider position is cast to int.
        QTEST(int(document->richEdit()->selStart()), "caretAfter");
        // One undo step, which takes the line back out.
        QVERIFY(document->richEdit()->canUndo());
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        QCOMPARE(document->richEdit()->buffer().text(), text);
        QVERIFY(!document->richEdit()->canUndo());
    }

    // Up and Down go on from where a command left the caret, not from the column they kept
    // before it: End on the first line, the command, then Down.
    void downGoesOnFromTheCommandsCaret_data()
    {
        // The first line has 19 characters. If the editor kept column 19, Down would end at the
        // end of the third line, past the expected columns.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("column"); // on the third line, after Down

        QTest::newRow("Insert Time") << "MainMenu_Bearbeiten_DatumUhrzeitEinfuegen" << 0;
        QTest::newRow("Insert Date") << "Date1" << 0;
        QTest::newRow("Insert File Name") << "MainMenu_Bearbeiten_DateinameEinfuegen" << 0;
        // The hit "short" on the second line leaves the caret behind its five letters, and the
        // third line is long enough to hold column 5.
        QTest::newRow("a hit of Search Again") << "MainMenu_Suchen_Weitersuchen" << 5;
        QTest::newRow("Undo of a change on the second line") << "MainMenu_Bearbeiten_Rueckgaengig"
                                                             << 0;
        QTest::newRow("Go to Line 2") << "MainMenu_Suchen_GotoLine" << 0;
    }

    void downGoesOnFromTheCommandsCaret()
    {
        QFETCH(QString, command);
        TMainChildForm *document = newDocument("a longer first line\nshort\nshort and more\n");
        TRichEdit98 *edit = document->richEdit();
        QWidget *keys = edit->focusProxy();
        // Search Again has no dialog to take its text from, so the last search is filled in
        // beforehand.
        document->search().lastSearch().text = QStringLiteral("short");
        // Undo needs something to take back on the second line. The change handler is called by
        // hand so the form has noted the edit before its action is triggered.
        if (command == "MainMenu_Bearbeiten_Rueckgaengig") {
            edit->setSelStart(edit->lineStart(1));
            edit->setSelText(QStringLiteral("x"));
            document->RichEdit_OnChange();
        }
        edit->setSelStart(0);
        QTest::keyClick(keys, Qt::Key_End);
        QCOMPARE(edit->caretColumn(), 19);

        if (command == "MainMenu_Suchen_GotoLine")
            document->goToLine(2);
        else
            document->action(command)->trigger();
        QCOMPARE(edit->caretLine(), 1);
        QTest::keyClick(keys, Qt::Key_Down);
        QCOMPARE(edit->caretLine(), 2);
        QTEST(edit->caretColumn(), "column");
    }

    // Read-only mode stops typing and the clipboard commands, but inserting a file name still goes
    // through when its handler is called.
    void insertWorksInAReadOnlyDocument()
    {
        TMainChildForm *document = newDocument("text");
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        document->MainMenu_Bearbeiten_DateinameEinfuegen_OnClick();
        QCOMPARE(document->richEdit()->buffer().text(), "<Untitled>\ntext");
    }

    // The US text is only searched for minutes and seconds, so the form of the hour does not
    // matter. A small t is Qt's format letter for the time zone and must not be left over; the
    // German text is compared in full.
    void timeHasSecondsAndNoZone()
    {
        const QString text = timeText(QTime(14, 5, 9), QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(text.contains("05:09") || text.contains("5:09"), qPrintable(text));
        QVERIFY2(!text.contains("UTC") && !text.contains('t'), qPrintable(text));
        QCOMPARE(timeText(QTime(14, 5, 9), QLocale(QLocale::German, QLocale::Germany)), "14:05:09");
    }

    // The flag is set by hand first, so a toggle that cleared it would show up. Wrapping is only a
    // matter of display and leaves the text without added breaks.
    void wordWrapKeepsTextAndModifiedFlag()
    {
        TMainChildForm *document = newDocument("a long line");
        document->richEdit()->setModified(true);
        document->action("MainMenu_Bearbeiten_ZeilenUmbrechen")->trigger();
        QVERIFY(document->richEdit()->wordWrap());
        QVERIFY(document->action("MainMenu_Bearbeiten_ZeilenUmbrechen")->isChecked());
        document->action("MainMenu_Bearbeiten_ZeilenUmbrechen")->trigger();
        QVERIFY(!document->richEdit()->wordWrap());
        QCOMPARE(document->richEdit()->buffer().text(), "a long line");
        QVERIFY(document->richEdit()->isModified());
    }

    // Wrapped lines need no horizontal bar: only the vertical one stays.
    void wordWrapScrollBars()
    {
        // 200 lines make the vertical bar necessary in both modes. The lines have only 14
        // characters, yet the horizontal bar is expected whenever wrapping is off.
        TMainChildForm *document = newDocument(QString("a line of text\n").repeated(200));
        const auto *area = document->richEdit()->findChild<QAbstractScrollArea *>();
        QVERIFY(area);
        const auto shown = [area] {
            return std::pair(area->horizontalScrollBar()->isVisible(),
                             area->verticalScrollBar()->isVisible());
        };
        QAction *wrap = document->action("MainMenu_Bearbeiten_ZeilenUmbrechen");
        // The bars change once the layout has been done again, so each state is waited for.
        QTRY_COMPARE(shown(), std::pair(true, true));
        wrap->trigger();
        QTRY_COMPARE(shown(), std::pair(false, true));
        wrap->trigger();
        QTRY_COMPARE(shown(), std::pair(true, true));
    }

    void unselectAndSelectAll()
    {
        TMainChildForm *document = newDocument("abc def");
        m_frame->action("Button_AllesMarkieren")->trigger();
        QCOMPARE(document->richEdit()->selLength(), 7);
        document->richEdit()->setSelStart(2);
        document->richEdit()->setSelLength(3);
        // Unselecting leaves the caret at the start of the old selection, position 2, not at its
        // end.
        m_frame->action("Button_NichtsMarkieren")->trigger();
        QCOMPARE(document->richEdit()->selStart(), 2);
        QCOMPARE(document->richEdit()->selLength(), 0);
    }

    void popupFollowsTheClipboardWhenItCloses()
    {
        TMainChildForm *document = newDocument("text");
        QGuiApplication::clipboard()->clear();
        QMetaObject::invokeMethod(document->popupMenu(), "aboutToHide");
        QVERIFY(!document->action("PopupMenu_Einfuegen")->isEnabled());
        QGuiApplication::clipboard()->setText("x");
        // A new clipboard text alone changes nothing: the item's state is worked out when the menu
        // closes, so the second signal is needed.
        QVERIFY(!document->action("PopupMenu_Einfuegen")->isEnabled());
        QMetaObject::invokeMethod(document->popupMenu(), "aboutToHide");
        QVERIFY(document->action("PopupMenu_Einfuegen")->isEnabled());
    }

    // The steps build on each other: Cut puts "cut " on the clipboard, Paste adds it behind "me",
    // Undo removes it again. Delete then takes the m and must leave the clipboard alone, which the
    // last check shows.
    void clipboardCommands()
    {
        TMainChildForm *document = newDocument("cut me");
        TRichEdit98 *edit = document->richEdit();
        edit->setSelStart(0);
        edit->setSelLength(4);
        QTRY_VERIFY(document->action("MainMenu_Bearbeiten_Ausschneiden")->isEnabled());
        document->action("MainMenu_Bearbeiten_Ausschneiden")->trigger();
        QCOMPARE(edit->buffer().text(), "me");
        QCOMPARE(QGuiApplication::clipboard()->text(), "cut ");
        edit->setSelStart(2);
        m_frame->action("Button_Einfuegen")->trigger();
        QCOMPARE(edit->buffer().text(), "mecut ");
        QTRY_VERIFY(document->action("MainMenu_Bearbeiten_Rueckgaengig")->isEnabled());
        document->action("MainMenu_Bearbeiten_Rueckgaengig")->trigger();
        QCOMPARE(edit->buffer().text(), "me");
        edit->setSelStart(0);
        edit->setSelLength(1);
        QTRY_VERIFY(document->action("MainMenu_Bearbeiten_Loeschen")->isEnabled());
        document->action("MainMenu_Bearbeiten_Loeschen")->trigger();
        QCOMPARE(edit->buffer().text(), "e");
        QCOMPARE(QGuiApplication::clipboard()->text(), "cut ");
    }
};

// Widgets need an application object before they are created, and this one is the program's own
// class, so QTEST_MAIN is not used.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestEditCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editcommands.moc"
