/*
 * Opens files of known bytes in a main window, changes or converts them, saves, and compares the
 * bytes on disk with the expected ones, along with the status bar, menus and modified flag. Each
 * test has its own home folder: init creates it, startFrame opens the window on it, and only then
 * can open or newTestDocument be used. Questions and dialogs are answered by a ScriptedPrompter,
 * which must hold its answers before the command that asks. The last two tests turn to the status
 * bar's layout, first in a window and then as plain arithmetic.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "dialogs/StatisticsForm.h"
#include "document/DocumentFormatCommands.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/StatusPanelRow.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "text/Encodings.h"

#include "Corpus.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <memory>
#include <numeric>

// Lets PromptButton be the type of a test data column. The macro has to stand at global scope,
// outside the namespace that follows.
Q_DECLARE_METATYPE(PromptButton)

namespace {

// What a user types at the end of the text.
void typeAtEnd(TMainChildForm &document, const QString &text)
{
    // The text goes in at the end as a replacement of an empty selection. The change handler is
    // then called directly, so the modified flag and the panels are up to date when the function
    // returns.
    TRichEdit98 &edit = *document.richEdit();
    edit.setSelStart(edit.buffer().length());
    edit.setSelText(text);
    document.RichEdit_OnChange();
}

// Panels are counted from 0, so this is the fifth one. Its text is the encoding and the breaks,
// joined by a middle dot, with "Read only" behind them in that mode.
QString formatPanel(const TMainChildForm &document)
{
    return document.statusBar()->panel(4)->text();
}

} // namespace

/// How a document's encoding and line breaks are found, shown, chosen and kept: the question
/// before a save its encoding cannot hold, Reopen with Encoding, Save with Encoding, Line
/// Breaks, new documents, and the status bar's panels in any width.
class TestEncodings : public QObject
{
    Q_OBJECT

private:
    // The frame works inside this folder, so the folder is declared first: members are destroyed
    // in reverse order, and the frame goes before it.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

    // Needs the home folder from init. The settings are given as the content of the ini file, and
    // the default has a section without entries, so the program's own defaults apply.
    TMainForm &startFrame(const QByteArray &settings = "[General]\n")
    {
        m_frame = startTestFrame(*m_home, settings);
        return *m_frame;
    }

    // Must come after startFrame, because it uses the frame. The file is later found again under
    // pathOf with the same name.
    TMainChildForm *open(const QString &name, const QByteArray &content)
    {
        return openTestFile(*m_frame, *m_home, name, content);
    }

    // Only builds the path; the file need not exist, as with the names given to a save of a new
    // document.
    QString pathOf(const QString &name) const { return m_home->workFolder() + '/' + name; }

private slots:
    void init() { m_home = std::make_unique<TempHome>(); }

    // The frame is closed while its folder is still there; the other order would take the files
    // away under an open window.
    void cleanup()
    {
        m_frame.reset();
        m_home.reset();
    }

    // Typed text the file's encoding holds is saved in it: the bytes before it stay.
    void editsOfALegacyFileTouchOnlyTheirBytes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("panel");

        // The same two characters are typed in both Japanese rows but have different bytes, 93 FA
        // 96 7B here and C6 FC CB DC in EUC-JP, so a save in the wrong one of the two fails.
        QTest::newRow("Shift-JIS") << "shift-jis.txt" << "\u65E5\u672C"
                                   << QByteArray("\x93\xfa\x96\x7b") << "Shift-JIS \u00B7 CR LF";
        QTest::newRow("EUC-JP") << "euc-jp.txt" << "\u65E5\u672C" << QByteArray("\xC6\xFC\xCB\xDC")
                                << "EUC-JP \u00B7 LF";
        QTest::newRow("KOI8-R") << "koi8-r.txt" << "\u0416" << QByteArray("\xF6")
                                << "KOI8-R \u00B7 LF";
        QTest::newRow("Windows-1252") << "windows-1252.txt" << "\u00E9" << QByteArray("\xE9")
                                      << "Windows-1252 \u00B7 CR LF";
    }

    void editsOfALegacyFileTouchOnlyTheirBytes()
    {
        QFETCH(QString, file);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        startFrame();
        // The expected file is exactly the old bytes with the typed ones behind them. That also
        // rules out a changed break or a final break added to a file that had none.
        const QByteArray before = corpusFile(file);
        TMainChildForm *document = open(file, before);
        QTEST(formatPanel(*document), "panel");
        typeAtEnd(*document, typed);

        document->MainMenu_Datei_Speichern_OnClick();

        QCOMPARE(TempHome::readFile(pathOf(file)), before + bytes);
        QVERIFY(!document->document()->isModified());
    }

    // Text the encoding cannot hold is saved only when the user agrees, and then as UTF-8.
    void saveAsksBeforeAnEncodingLosesText_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<PromptButton>("answer");
        QTest::addColumn<QString>("question");

        const QByteArray latin1("na\xefve caf\xe9\r\n");
        const QString cyrillic = "Windows-1252 cannot hold the character \"\u0416\" (U+0416) on line 2";
        QTest::newRow("Latin-1 and Cyrillic, Cancel")
            << latin1 << "\u0416" << PromptButton::Cancel << cyrillic;
        QTest::newRow("Latin-1 and Cyrillic, Yes") << latin1 << "\u0416" << PromptButton::Yes
                                                   << cyrillic;
        QTest::newRow("Latin-1 and Greek, Yes")
            << latin1 << "\u03A9" << PromptButton::Yes
            << "Windows-1252 cannot hold the character \"\u03A9\" (U+03A9) on line 2";
        // The emoji is one character to the question, U+1F600, although a QString holds it as two
        // units.
        QTest::newRow("Shift-JIS and an emoji, Cancel")
            << corpusFile("shift-jis.txt") << "\U0001F600" << PromptButton::Cancel
            << "Shift-JIS cannot hold the character \"\U0001F600\" (U+1F600) on line 4";
    }

    void saveAsksBeforeAnEncodingLosesText()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, typed);
        QFETCH(PromptButton, answer);
        QFETCH(QString, question);
        startFrame();
        TMainChildForm *document = open("file.txt", before);
        // The encoding found on opening is kept here, since after Cancel the document must still
        // have it.
        const TextEncoding encoding = document->document()->format().encoding;
        typeAtEnd(*document, typed);
        const QString text = document->richEdit()->buffer().text();
        ScriptedPrompter prompts;
        prompts.answer(answer);

        document->MainMenu_Datei_Speichern_OnClick();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].caption, "Warning!");
        // Only the beginning names the character and line; more text follows, of which the next
        // check picks out the warning about unchanged characters.
        QVERIFY2(prompts.asked[0].text.startsWith(question), qPrintable(prompts.asked[0].text));
        QVERIFY(prompts.asked[0].text.contains("also those you did not change"));
        QCOMPARE(prompts.asked[0].buttons, PromptButton::Yes | PromptButton::Cancel);
        const QByteArray saved = TempHome::readFile(pathOf("file.txt"));
        // Cancel has to leave everything as before the save: the file, the encoding and the
        // modified flag, so the typed text can still be saved another way.
        if (answer == PromptButton::Cancel) {
            QCOMPARE(saved, before);
            QVERIFY(document->document()->isModified());
            QCOMPARE(document->document()->format().encoding, encoding);
            QCOMPARE(document->statusBar()->panel(1)->text(), "Modified");
        } else {
            // The editor's text has LF for each break, so CR LF is put back for the comparison.
            // The whole text is now UTF-8, and the older characters change too: the byte E9 of é
            // becomes C3 A9.
            QCOMPARE(saved, text.toUtf8().replace("\n", "\r\n"));
            QVERIFY(!document->document()->isModified());
            QCOMPARE(formatPanel(*document), "UTF-8 \u00B7 CR LF");
        }
    }

    // A file read in another encoding than the detector's, and back; a modified document
    // asks first, and a file that is no text of the encoding stays as it was shown.
    void reopenWithEncoding()
    {
        startFrame();
        const QByteArray japanese = corpusFile("shift-jis.txt");
        TMainChildForm *document = open("japanese.txt", japanese);
        const QString text = document->richEdit()->buffer().text();
        DocumentFormatCommands &commands = document->formatCommands();
        QVERIFY(text.startsWith("\u65E5\u672C\u8A9E"));

        // The file's first four bytes, 93 FA 96 7B, are two characters in Shift-JIS. Read as
        // Windows-1252 they are four: a left double quotation mark, ú, an en dash and an opening
        // brace.
        commands.reopen(TextEncoding::Windows1252);
        QVERIFY(document->richEdit()->buffer().text().startsWith("\u201C\u00FA\u2013{"));
        QCOMPARE(formatPanel(*document), "Windows-1252 \u00B7 CR LF");
        // The check marks are set when the menu is about to open, so the signal is emitted here
        // without showing it.
        emit commands.reopenMenu()->aboutToShow();
        QVERIFY(document->action("MainMenu_Datei_ReopenWithEncoding_Windows1252")->isChecked());
        QVERIFY(!document->action("MainMenu_Datei_ReopenWithEncoding_ShiftJis")->isChecked());

        // The typed x makes the document modified, which is what brings up the question in the
        // next two steps.
        typeAtEnd(*document, "x");
        {
            // Each prompter lives in its own block, so answers and recorded questions of one step
            // do not mix with those of the next. After No the change is still there.
            ScriptedPrompter prompts;
            prompts.answer(PromptButton::No);
            commands.reopen(TextEncoding::ShiftJis);
            QVERIFY(prompts.allAnswered());
            QVERIFY(prompts.asked[0].text.contains("Do you want to discard the changes?"));
            QVERIFY(document->document()->isModified());
        }
        {
            ScriptedPrompter prompts;
            prompts.answer(PromptButton::Yes);
            commands.reopen(TextEncoding::ShiftJis);
            QVERIFY(prompts.allAnswered());
        }
        // The text equals the first reading, so the x is gone and the detour through Windows-1252
        // has left no trace.
        QCOMPARE(document->richEdit()->buffer().text(), text);
        QVERIFY(!document->document()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Unchanged");
        QCOMPARE(formatPanel(*document), "Shift-JIS \u00B7 CR LF");

        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        // The document is unmodified now, so no question about discarding comes first and the
        // error is the only message. The file starts with 93, a byte that cannot begin a UTF-8
        // character.
        commands.reopen(TextEncoding::Utf8);
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked[0].caption, "Error:");
        QCOMPARE(prompts.asked[0].text,
                 "The file \"" + pathOf("japanese.txt")
                     + "\" cannot be read as UTF-8: some of its bytes are no UTF-8 characters, "
                       "or would not be saved back as they are.");
        QCOMPARE(document->richEdit()->buffer().text(), text);
        QCOMPARE(formatPanel(*document), "Shift-JIS \u00B7 CR LF");
        // Reopening only reads: after four tries the file still has its first bytes.
        QCOMPARE(TempHome::readFile(pathOf("japanese.txt")), japanese);
    }

    // Properties shows the encoding found and the breaks, as the status bar does.
    void propertiesShowTheFormat()
    {
        startFrame();
        TMainChildForm *document = open("japanese.txt", corpusFile("shift-jis.txt"));
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        // Called by hand so that the labels do not depend on the window system activating the
        // dialog.
        dialog.OnActivate();
        QCOMPARE(dialog.findChild<QLabel *>("Label_Zeichensatz")->text(), "Shift-JIS");
        QCOMPARE(dialog.findChild<QLabel *>("Label_Zeilenumbrueche")->text(), "CR LF");
    }

    // A new document has no file to read again.
    void reopenNeedsAFile()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newTestDocument(frame, "text");
        // The item for UTF-8 is disabled yet checked: the mark tells the document's encoding even
        // where there is nothing to read again.
        emit document->formatCommands().reopenMenu()->aboutToShow();
        QVERIFY(!document->action("MainMenu_Datei_ReopenWithEncoding_Utf8")->isEnabled());
        QVERIFY(document->action("MainMenu_Datei_ReopenWithEncoding_Utf8")->isChecked());
    }

    void saveWithEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");

        // The length 16 has to be given because the text contains zero bytes, at which a plain
        // string would end. It is made up of 2 bytes for the mark and 2 for each of the 7 units,
        // CR and LF included.
        QTest::newRow("UTF-16 LE with BOM") << "Gr\u00FC\u00DFe\n" << TextEncoding::Utf16LeWithBom
                                            << QByteArray("\xFF\xFEG\0r\0\xFC\0\xDF\0""e\0\r\0\n\0", 16);
        // The literal is split after BF because a is a hex digit and would be read as part of the
        // escape.
        QTest::newRow("UTF-8 with BOM") << "a\n" << TextEncoding::Utf8WithBom
                                        << QByteArray("\xEF\xBB\xBF" "a\r\n");
        QTest::newRow("KOI8-R") << "\u0416\n" << TextEncoding::Koi8R << QByteArray("\xF6\r\n");
        QTest::newRow("Shift-JIS") << "\u65E5\u672C\n" << TextEncoding::ShiftJis
                                   << QByteArray("\x93\xfa\x96\x7b\r\n");
    }

    // The encoding chosen is the document's from then on.
    void saveWithEncoding()
    {
        // The file is opened with CR LF and its text replaced by one with LF, so the expected
        // bytes show that a new encoding does not touch the kind of break.
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        startFrame();
        TMainChildForm *document = open("file.txt", "old\r\n");
        document->richEdit()->selectAll();
        document->richEdit()->setSelText(text);
        ScriptedPrompter prompts;
        // The answer is a position in the list shown, so the list has to offer the encodings in
        // the order of writableEncodings.
        prompts.answerChoice(int(writableEncodings().indexOf(encoding)));

        document->action("MainMenu_Datei_SaveWithEncoding")->trigger();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.choiceQuestions[0].caption, "Save with Encoding");
        QCOMPARE(prompts.choiceQuestions[0].items.size(), writableEncodings().size());
        // The preselected entry is the document's present encoding; a file of ASCII letters counts
        // as UTF-8.
        QCOMPARE(prompts.choiceQuestions[0].items[prompts.choiceQuestions[0].current], "UTF-8");
        QTEST(TempHome::readFile(pathOf("file.txt")), "bytes");
        QCOMPARE(document->document()->format().encoding, encoding);
        QCOMPARE(formatPanel(*document), encodingName(encoding) + " \u00B7 CR LF");
    }

    // Cancel in the list saves nothing; an encoding that cannot hold the text asks first.
    void saveWithEncodingCancelled()
    {
        startFrame();
        TMainChildForm *document = open("file.txt", "\xD0\x96\n");
        ScriptedPrompter prompts;
        // The answers are used in turn: the first list is cancelled, the second gets Windows-1252,
        // and the question that follows is cancelled too.
        prompts.answerChoice(std::nullopt)
            .answerChoice(int(writableEncodings().indexOf(TextEncoding::Windows1252)))
            .answer(PromptButton::Cancel);

        document->MainMenu_Datei_SaveWithEncoding_OnClick();
        document->MainMenu_Datei_SaveWithEncoding_OnClick();

        QVERIFY(prompts.allAnswered());
        // Lists are recorded in choiceQuestions and not in asked, so the one entry here is the
        // question about lost text, and cancelling the first list asked nothing.
        QCOMPARE(prompts.asked.size(), 1);
        QVERIFY(prompts.asked[0].text.startsWith("Windows-1252 cannot hold"));
        QCOMPARE(TempHome::readFile(pathOf("file.txt")), "\xD0\x96\n");
        QCOMPARE(document->document()->format().encoding, TextEncoding::Utf8);
    }

    // A new document asks for a name first, as Save As does.
    void saveWithEncodingOfANewDocument()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newTestDocument(frame, "\u0416");
        ScriptedPrompter prompts;
        prompts.answerChoice(int(writableEncodings().indexOf(TextEncoding::Windows1251)))
            .answerFile(pathOf("new.txt"));

        document->MainMenu_Datei_SaveWithEncoding_OnClick();

        QVERIFY(prompts.allAnswered());
        // C6 is the Cyrillic letter in Windows-1251. The text had no break at its end; the LF is
        // the final break that new documents get by default.
        QCOMPARE(TempHome::readFile(pathOf("new.txt")), "\xC6\n");
        QCOMPARE(document->caption(), pathOf("new.txt"));
    }

    // Every break made one kind is one undo step; a text that held them as they were (mixed)
    // has them rewritten, and Enter types the new kind.
    void lineBreaks_data()
    {
        // The after column is the file at the very end of the test, with the x typed on a new last
        // line.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<LineBreak>("to");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("panelBefore");

        QTest::newRow("LF to CR LF") << QByteArray("a\nb\n") << LineBreak::CrLf
                                     << QByteArray("a\r\nb\r\nx") << "UTF-8 \u00B7 LF";
        QTest::newRow("CR LF to CR, no final break")
            << QByteArray("a\r\nb") << LineBreak::Cr << QByteArray("a\rb\rx") << "UTF-8 \u00B7 CR LF";
        // The three breaks are CR LF, LF and CR, so each kind has to be found for the result to
        // have LF alone.
        QTest::newRow("mixed to LF") << QByteArray("a\r\nb\nc\r") << LineBreak::Lf
                                     << QByteArray("a\nb\nc\nx") << "UTF-8 \u00B7 Mixed";
        QTest::newRow("mixed to CR LF, Windows-1252")
            << QByteArray("\xE9\r\nb\n") << LineBreak::CrLf << QByteArray("\xE9\r\nb\r\nx")
            << "Windows-1252 \u00B7 Mixed";
    }

    void lineBreaks()
    {
        QFETCH(QByteArray, before);
        QFETCH(LineBreak, to);
        QFETCH(QByteArray, after);
        startFrame();
        TMainChildForm *document = open("file.txt", before);
        TRichEdit98 &edit = *document->richEdit();
        QTEST(formatPanel(*document), "panelBefore");

        document->formatCommands().convertLineBreaks(to);

        QVERIFY(document->document()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Modified");
        QVERIFY(document->action("MainMenu_Bearbeiten_Rueckgaengig")->isEnabled());
        // The panel after the conversion is kept, so that Redo can be compared with it later.
        const QString panel = formatPanel(*document);
        QVERIFY(panel.endsWith(lineBreakName(to)));
        emit document->formatCommands().lineBreaksMenu()->aboutToShow();
        // The array is indexed with the value of LineBreak, so its order has to be that of the
        // enumeration: CR LF, LF, CR.
        const char *names[] = {"MainMenu_Datei_LineBreaks_CrLf", "MainMenu_Datei_LineBreaks_Lf",
                               "MainMenu_Datei_LineBreaks_Cr"};
        QVERIFY(document->action(names[int(to)])->isChecked());

        // One Undo takes it all back, one Redo does it again.
        edit.undo();
        // Undo must bring back the format as well as the text: the panel shows the former breaks,
        // and the document counts as unmodified because it equals the file again.
        QTEST(formatPanel(*document), "panelBefore");
        QVERIFY(!document->document()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Unchanged");
        // Saving in the undone state proves that the former breaks are really back, mixed ones
        // included. Redo must still work after this save.
        document->MainMenu_Datei_Speichern_OnClick();
        QCOMPARE(TempHome::readFile(pathOf("file.txt")), before);
        edit.redo();
        QCOMPARE(formatPanel(*document), panel);

        // Enter and a line inserted at the end get the new kind.
        edit.setSelStart(edit.buffer().length());
        // Text that ends in a break already has the caret on an empty last line. Only the row
        // without one needs Enter, and it is there that Enter has to type the new kind.
        if (!before.endsWith('\n') && !before.endsWith('\r'))
            QTest::keyClick(edit.focusProxy(), Qt::Key_Return);
        QTest::keyClicks(edit.focusProxy(), "x");
        document->MainMenu_Datei_Speichern_OnClick();
        QCOMPARE(TempHome::readFile(pathOf("file.txt")), after);
    }

    // Read-only mode forbids the edit.
    void lineBreaksNotInReadOnlyMode()
    {
        startFrame();
        TMainChildForm *document = open("file.txt", "a\nb\n");
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        emit document->formatCommands().lineBreaksMenu()->aboutToShow();
        QVERIFY(!document->action("MainMenu_Datei_LineBreaks_CrLf")->isEnabled());
        // The command is also called past its disabled menu item, and must still refuse: the panel
        // goes on showing LF.
        document->formatCommands().convertLineBreaks(LineBreak::CrLf);
        QCOMPARE(formatPanel(*document), "UTF-8 \u00B7 LF \u00B7 Read only");
        QVERIFY(!document->document()->isModified());
    }

    // Read-only mode is shown beside the format, and the second panel keeps following the
    // modified flag.
    void readOnlyShownBesideTheFormat()
    {
        startFrame();
        TMainChildForm *document = open("file.txt", "a\nb\n");
        // The handler switches the mode over: this call turns it on, the one below turns it off.
        // Neither counts as a change of the document.
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        QCOMPARE(formatPanel(*document), "UTF-8 \u00B7 LF \u00B7 Read only");
        QCOMPARE(document->statusBar()->panel(1)->text(), "Unchanged");
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        QCOMPARE(formatPanel(*document), "UTF-8 \u00B7 LF");
    }

    // New documents: the preferences' line breaks and final break; files that exist keep
    // their own, and a file without a break gets the new documents' kind.
    void newDocuments_data()
    {
        // The settings column is the whole ini file, and saved is what the text "a", break, "b"
        // becomes on the first save.
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("panel");

        QTest::newRow("defaults") << QByteArray("[General]\n") << QByteArray("a\nb\n")
                                  << "UTF-8 \u00B7 LF";
        // FinalLineBreak=0 keeps the file ending in b; the other rows leave the key out and get a
        // break behind it.
        QTest::newRow("CR LF, no final break")
            << QByteArray("[General]\nNewDocumentLineBreaks=CRLF\nFinalLineBreak=0\n")
            << QByteArray("a\r\nb") << "UTF-8 \u00B7 CR LF";
        QTest::newRow("CR") << QByteArray("[General]\nNewDocumentLineBreaks=CR\n")
                            << QByteArray("a\rb\r") << "UTF-8 \u00B7 CR";
    }

    void newDocuments()
    {
        QFETCH(QByteArray, settings);
        TMainForm &frame = startFrame(settings);
        TMainChildForm *document = newTestDocument(frame, "a\nb");
        QTEST(formatPanel(*document), "panel");
        ScriptedPrompter prompts;
        prompts.answerFile(pathOf("new.txt"));
        document->MainMenu_Datei_Speichern_OnClick();
        QTEST(TempHome::readFile(pathOf("new.txt")), "saved");
        // Saved again, it does not grow another break.
        typeAtEnd(*document, "!");
        document->MainMenu_Datei_Speichern_OnClick();
        QFETCH(QByteArray, saved);
        const bool finalBreak = saved.endsWith('\n') || saved.endsWith('\r');
        QByteArray again = saved;
        // The typed mark belongs before the final break, so it goes in 2 bytes from the end for CR
        // LF, 1 for LF or CR, and at the very end without one. "a\nb\n" thus becomes "a\nb!\n".
        again.insert(finalBreak ? again.size() - (saved.endsWith("\r\n") ? 2 : 1) : again.size(),
                     '!');
        QCOMPARE(TempHome::readFile(pathOf("new.txt")), again);

        // A file with breaks keeps them and its end; one without gets the preferences' kind.
        TMainChildForm *old = open("old.txt", "x\r\ny");
        typeAtEnd(*old, "z");
        old->MainMenu_Datei_Speichern_OnClick();
        QCOMPARE(TempHome::readFile(pathOf("old.txt")), "x\r\nyz");
        TMainChildForm *single = open("single.txt", "abc");
        typeAtEnd(*single, "\nd");
        single->MainMenu_Datei_Speichern_OnClick();
        // The row's break is cut out of the saved bytes between a and b: in "a\r\nb" the b is at
        // 3, so 2 bytes are taken from position 1.
        QByteArray lineBreak = saved.mid(1, saved.indexOf('b') - 1);
        QCOMPARE(TempHome::readFile(pathOf("single.txt")), "abc" + lineBreak + "d");
    }

    // However wide the window, no panel is drawn over another or beyond the bar, and the
    // caret's panel is there.
    void panelsNeverOverlap_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : {150, 207, 260, 330, 420, 600, 1000})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }

    void panelsNeverOverlap()
    {
        QFETCH(int, width);
        TMainForm &frame = startFrame();
        // The main window is made wider than the widest row, so a document window of 1000 fits
        // inside it.
        frame.resize(1200, 600);
        TMainChildForm *document = newTestDocument(frame, "text");
        auto *window = qobject_cast<QMdiSubWindow *>(document->parentWidget());
        window->resize(width, 300);
        // The new width reaches the status bar's layout through events, which have to run before
        // the panels are measured.
        QCoreApplication::processEvents();
        const DocumentStatusBar *bar = document->statusBar();
        QList<QRect> shown;
        for (int i = 0; i < DocumentStatusBar::PanelCount; ++i) {
            const QLabel *panel = bar->panel(i);
            // Visibility is asked relative to the bar, so a panel counts as left out only if it
            // was hidden itself, not because a window around it is.
            if (!panel->isVisibleTo(bar))
                continue;
            // The position is converted to the bar's coordinates so that it can be compared with
            // the bar's own rectangle and with the other panels.
            const QRect box(panel->mapTo(bar, QPoint(0, 0)), panel->size());
            QVERIFY2(bar->rect().contains(box),
                     qPrintable(QStringLiteral("panel %1 at %2..%3 in a bar of %4")
                                    .arg(i + 1).arg(box.left()).arg(box.right()).arg(bar->width())));
            // Each panel is compared with those kept before it, so every pair of shown panels is
            // checked once. Panels that merely touch do not intersect.
            for (const QRect &other : std::as_const(shown))
                QVERIFY2(!other.intersects(box), qPrintable(QStringLiteral("panel %1 overlaps").arg(i + 1)));
            shown.append(box);
        }
        QVERIFY(bar->panel(3)->isVisibleTo(bar));
    }

    // The panels' widths: all as wanted where they fit, as wide as their texts where not,
    // then left out in their order where even that is too much.
    void panelWidths_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("widths");

        // The four fixed panels want 150 + 65 + 55 + 120 = 390, and the fourth takes the rest,
        // 110. At 420 the rest is 30, just its least.
        QTest::newRow("room for all") << 500 << QList<int>{150, 65, 55, 110, 120};
        QTest::newRow("the fourth at its least") << 420 << QList<int>{150, 65, 55, 30, 120};
        // With 419 only 29 would be left, so the others shrink to their texts, 110 + 60 + 45 + 80
        // = 295, and the fourth gets 124. This holds down to 325.
        QTest::newRow("as wide as their texts") << 419 << QList<int>{110, 60, 45, 124, 80};
        QTest::newRow("just so") << 325 << QList<int>{110, 60, 45, 30, 80};
        // At 324 the fourth would again fall to 29, so the fifth goes: 324 - 215 = 109. At 244 the
        // third follows, 244 - 170 = 74, and at 199 the first, 199 - 60 = 139.
        QTest::newRow("the fifth left out") << 324 << QList<int>{110, 60, 45, 109, 0};
        QTest::newRow("then the third") << 244 << QList<int>{110, 60, 0, 74, 0};
        QTest::newRow("207 wide: then the first") << 199 << QList<int>{0, 60, 0, 139, 0};
        // The second panel alone needs 60, more than there is, so it goes as well. The fourth is
        // never left out and takes whatever remains, even 0.
        QTest::newRow("narrower than the second") << 50 << QList<int>{0, 0, 0, 50, 0};
        QTest::newRow("nothing") << 0 << QList<int>{0, 0, 0, 0, 0};
    }

    void panelWidths()
    {
        QFETCH(int, available);
        // The arguments are the wanted widths, the widths of the texts, the index of the panel
        // that takes the rest, the order of leaving out, and the room. The stretching panel wants
        // 0 but needs 30.
        const QList<int> widths = statusPanelWidths({150, 65, 55, 0, 120}, {110, 60, 45, 30, 80},
                                                    3, {4, 2, 0, 1}, available);
        QTEST(widths, "widths");
        // Holds for any row: the widths together may never exceed the room, or a panel would reach
        // beyond the bar.
        QVERIFY(std::accumulate(widths.cbegin(), widths.cend(), 0) <= available);
    }
};

// The application object comes first, because the frames that the tests open are widgets and
// cannot exist without it.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestEncodings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_encodings.moc"
