/*
 * Runs the program's main window over a settings file in a temporary home and checks how its
 * documents show and type text. Usually a test starts a frame from given settings, opens
 * documents, acts through the menu, keys or a dialog, and then asks the editors and reads the file
 * back. A restart hands the stored bytes to a new frame, which tells a saved value from one merely
 * held in memory. Home and frame are shared members: init makes the home, startFrame the frame,
 * and the helpers that open documents need both.
 */
#include "app/DocumentTabs.h"
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "dialogs/PreferencesForm.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/EditorLook.h"
#include "editor/Indentation.h"
#include "editor/TRichEdit98.h"
#include "platform/ViewSettings.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

// Lets a whole settings object be a column of a test table; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(ViewSettings)

namespace {

// Object names of the menu actions. They are kept as plain C strings so that QVERIFY2 can print
// the one that failed.
const char *const ViewMarks[] = {"MainMenu_Optionen_LineNumbers",
                                 "MainMenu_Optionen_ShowWhitespace",
                                 "MainMenu_Optionen_HighlightCurrentLine"};

// What a document shows of one View mark.
bool shows(const TRichEdit98 &edit, const QString &mark)
{
    // The setting alone is not enough: a margin of width 0 would leave the numbers invisible.
    if (mark.endsWith("LineNumbers"))
        return edit.look().lineNumbers() && edit.look().lineNumberWidth() > 0;
    if (mark.endsWith("ShowWhitespace"))
        return edit.look().showsWhitespace();
    // Whatever matched neither name above is taken for the current-line mark, so a further mark
    // needs its own branch before this line.
    return edit.look().highlightsCurrentLine();
}

// The widget that really takes the input, which both the typed keys and the wheel event have to be
// aimed at.
QWidget *control(const TRichEdit98 &edit) { return edit.focusProxy(); }

// The key goes to the editor as the user's keystroke would, shortcuts first.
void type(TRichEdit98 &edit, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QTest offers the key to the shortcuts before it delivers it. That is how Ctrl+= can reach a
    // menu action while the focus is in the text.
    QTest::keyClick(control(edit), key, modifiers);
}

} // namespace

/// How every document shows and types its text: the View menu's font, zoom and marks, the
/// Preferences dialog's Editor page, and the lock on a read-only document's tab.
class TestView : public QObject
{
    Q_OBJECT

private:
    // The order of these two matters: members are destroyed last to first, so the frame goes
    // before the home whose files it uses.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

    QString settingsFile() const { return m_home->workFolder() + "/Quillnote.ini"; }

    // The reference holds until the next startFrame or the cleanup. After a restart a test must go
    // on with the new frame and leave the old reference alone.
    TMainForm &startFrame(const QByteArray &settings = "[General]\n")
    {
        // Without this the new frame would be built while the old one still lives, since an
        // assignment destroys the old object only after the right-hand side is done.
        m_frame.reset();
        m_frame = startTestFrame(*m_home, settings);
        return *m_frame;
    }

    // A frame again over the same settings file, as the next start of the program.
    TMainForm &restartFrame() { return startFrame(settingsText()); }

    // Needs a started frame. The texts are numbered from 0, so with two documents the last one
    // holds "text 1" and a line break.
    QList<TRichEdit98 *> openDocuments(int count)
    {
        QList<TRichEdit98 *> edits;
        for (int i = 0; i < count; ++i)
            edits.append(newTestDocument(*m_frame, QStringLiteral("text %1\n").arg(i))->richEdit());
        return edits;
    }

    // Read from disk at each call. restartFrame calls it before the old frame is destroyed, so
    // whatever that frame might write on closing is not in the bytes handed on.
    QByteArray settingsText() const { return TempHome::readFile(settingsFile()); }

private slots:
    // QTest calls init before each test function and again before each row of its table, so no row
    // sees the settings file of another.
    void init() { m_home = std::make_unique<TempHome>(); }

    void cleanup()
    {
        // The frame has to go first, while the folder it works in still exists.
        m_frame.reset();
        m_home.reset();
    }

    // The settings file's [View] and [Editor]: what is missing or out of range keeps its
    // value.
    void readsViewAndEditorKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<ViewSettings>("expected");
        // The expected values start from a default object, so the rows need not repeat the
        // defaults and go on holding if one changes.
        const ViewSettings defaults;
        QTest::newRow("nothing") << QByteArray("[General]\n") << defaults;
        ViewSettings chosen;
        chosen.fontFamily = "DejaVu Sans Mono";
        chosen.fontSize = 12;
        chosen.fontWeight = 700;
        chosen.lineNumbers = chosen.showWhitespace = chosen.highlightCurrentLine = true;
        chosen.tabWidth = 4;
        chosen.insertSpaces = chosen.autoIndent = true;
        QTest::newRow("everything")
            << QByteArray("[View]\nFontFamily=DejaVu Sans Mono\nFontSize=12\nFontWeight=700\n"
                          "LineNumbers=1\nShowWhitespace=1\nHighlightCurrentLine=1\n"
                          "[Editor]\nTabWidth=4\nInsertSpaces=1\nAutoIndent=1\n")
            << chosen;
        // One value below its range and two above: 17 is just past the largest tab width, 16, that
        // the Preferences dialog offers.
        QTest::newRow("out of range")
            << QByteArray("[View]\nFontSize=0\nFontWeight=5000\n[Editor]\nTabWidth=17\n")
            << defaults;
        // The smallest width must be accepted, not treated like 0 or a missing key. Together with
        // the 17 above it pins down the edges of the range.
        ViewSettings smallest = defaults;
        smallest.tabWidth = 1;
        QTest::newRow("tab width 1") << QByteArray("[Editor]\nTabWidth=1\n") << smallest;
        // A word in place of a number counts like a missing key; it must not be read as 0.
        QTest::newRow("not numbers")
            << QByteArray("[View]\nFontSize=big\n[Editor]\nTabWidth=wide\n") << defaults;
    }

    void readsViewAndEditorKeys()
    {
        QFETCH(QByteArray, file);
        m_home->writeFile(settingsFile(), file);
        // loadViewSettings fills in an object that already has values. Starting from the defaults
        // shows which fields the file left alone.
        ViewSettings read;
        loadViewSettings(settingsFile(), read);
        QFETCH(ViewSettings, expected);
        // Compared on its own first because QCOMPARE prints both values, while the QVERIFY below
        // can only say that something differs.
        QCOMPARE(read.fontFamily, expected.fontFamily);
        QVERIFY(read == expected);
    }

    // The View menu keeps its own items; the new ones follow after a separator.
    void viewMenuSection()
    {
        TMainForm &frame = startFrame();
        const QList<QAction *> items = frame.menu("MainMenu_Optionen")->actions();
        QStringList names;
        // Separators are written as a dash, so one list can check the items, their order and the
        // grouping together.
        for (const QAction *item : items)
            names.append(item->isSeparator() ? "-" : item->objectName());
        const QStringList expected{
            "MainMenu_Optionen_ToolbarDateiEinblenden",
            "MainMenu_Optionen_ToolbarBearbeitenEinblenden",
            "MainMenu_Optionen_ToolbarMarkierungEinblenden",
            "MainMenu_Optionen_ToolbarSuchenEinblenden",
            "MainMenu_Optionen_ToolbarOptionenEinblenden",
            "MainMenu_Optionen_ToolbarFensterEinblenden",
            "-",
            "MainMenu_Optionen_EinstellungenKonfigurieren",
            "-",
            "MainMenu_Optionen_Font",
            "MainMenu_Optionen_ZoomIn",
            "MainMenu_Optionen_ZoomOut",
            "MainMenu_Optionen_ResetZoom",
            "MainMenu_Optionen_LineNumbers",
            "MainMenu_Optionen_ShowWhitespace",
            "MainMenu_Optionen_HighlightCurrentLine"};
        QCOMPARE(names, expected);
        // Zoom In has two shortcuts because on many keyboards the plus sign needs Shift, while the
        // equals sign on the same key does not.
        QCOMPARE(frame.action("MainMenu_Optionen_ZoomIn")->shortcuts(),
                 QKeySequence::listFromString("Ctrl++; Ctrl+="));
        QCOMPARE(frame.action("MainMenu_Optionen_ZoomOut")->shortcut(), QKeySequence("Ctrl+-"));
        QCOMPARE(frame.action("MainMenu_Optionen_ResetZoom")->shortcut(), QKeySequence("Ctrl+0"));
        // The settings hold nothing for the marks here, so all three have to start switched off.
        for (const char *mark : ViewMarks) {
            QVERIFY2(frame.action(mark)->isCheckable(), mark);
            QVERIFY2(!frame.action(mark)->isChecked(), mark);
        }
    }

    // Each mark switches every open document at once and those opened later, is stored in
    // [View] at once, and is back after a restart.
    void viewMarksApplyToEveryDocument_data()
    {
        QTest::addColumn<QString>("mark");
        // The name in the settings file, stored apart from the action's object name so that the
        // exact text written can be checked.
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("Line Numbers") << "MainMenu_Optionen_LineNumbers" << QByteArray("LineNumbers");
        QTest::newRow("Show Whitespace") << "MainMenu_Optionen_ShowWhitespace"
                                         << QByteArray("ShowWhitespace");
        QTest::newRow("Highlight Current Line") << "MainMenu_Optionen_HighlightCurrentLine"
                                                << QByteArray("HighlightCurrentLine");
    }

    void viewMarksApplyToEveryDocument()
    {
        QFETCH(QString, mark);
        QFETCH(QByteArray, key);
        TMainForm &frame = startFrame();
        const QList<TRichEdit98 *> edits = openDocuments(3);
        // Makes sure that the mark is off everywhere, so that what is seen later can only come
        // from the trigger.
        for (const TRichEdit98 *edit : edits)
            QVERIFY(!shows(*edit, mark));

        // Triggering a checkable action also flips its check mark, as a click in the menu does.
        frame.action(mark)->trigger();

        QVERIFY(frame.action(mark)->isChecked());
        for (const TRichEdit98 *edit : edits)
            QVERIFY(shows(*edit, mark));
        // The key has to follow its section line directly. A write that put the other marks in
        // front of it, even as 0, would fail here for the second and third row.
        QVERIFY2(settingsText().contains("[View]\n" + key + "=1\n"), settingsText());
        // This document did not exist when the mark was switched, so it has to take the mark from
        // the current settings.
        QVERIFY(shows(*newTestDocument(frame, "later")->richEdit(), mark));

        // From here on only the new frame may be used; the frame and the editors from above are
        // gone.
        TMainForm &again = restartFrame();
        QVERIFY(again.action(mark)->isChecked());
        QVERIFY(shows(*newTestDocument(again, "after the restart")->richEdit(), mark));

        again.action(mark)->trigger();
        QVERIFY(!again.action(mark)->isChecked());
        QVERIFY(!shows(*again.activeDocument()->richEdit(), mark));
        // Switching off stores a 0 and does not remove the key.
        QVERIFY2(settingsText().contains(key + "=0\n"), settingsText());
    }

    // The line-number margin grows with the number of lines, and with the zoom.
    void lineNumberMarginFitsTheNumbers()
    {
        TMainForm &frame = startFrame("[View]\nLineNumbers=1\n");
        TRichEdit98 &edit = *newTestDocument(frame, "one line")->richEdit();
        const int few = edit.look().lineNumberWidth();
        QVERIFY(few > 0);
        // 123456 line breaks make 123457 lines, the last of them empty, so the largest number
        // grows from one digit to six.
        edit.buffer().setText(QString("line\n").repeated(123456));
        // Asked right after the text is set, with no event loop in between, so the width must
        // already be up to date.
        const int many = edit.look().lineNumberWidth();
        QVERIFY2(many > few, qPrintable(QString("%1 %2").arg(few).arg(many)));
        frame.MainMenu_Optionen_ZoomIn_OnClick();
        frame.MainMenu_Optionen_ZoomIn_OnClick();
        // Larger digits need more room although the number of lines is the same.
        QVERIFY(edit.look().lineNumberWidth() > many);
    }

    // Font... asks with the font the text has and gives every document the one chosen;
    // [View] keeps it. Cancel changes nothing.
    void fontAppliesToEveryDocument()
    {
        TMainForm &frame = startFrame();
        const QList<TRichEdit98 *> edits = openDocuments(2);
        const QFont designed = edits.first()->look().font();
        // Makes sure the start font is bold. The font chosen below is of normal weight, so the
        // weight too has to change visibly.
        QVERIFY(designed.bold());
        ScriptedPrompter prompts;
        QFont chosen("DejaVu Sans Mono", 17);
        chosen.setWeight(QFont::Normal);
        // Answers are used up in order: the first call of Font gets the chosen font, the second
        // gets none, which stands for Cancel.
        prompts.answerFont(chosen).answerFont(std::nullopt);

        frame.MainMenu_Optionen_Font_OnClick();

        QCOMPARE(prompts.fontQuestions.size(), 1);
        QCOMPARE(prompts.fontQuestions.first().caption, "Font");
        // The dialog must open with the font now in use, not with one of its own.
        QCOMPARE(prompts.fontQuestions.first().font, designed);
        for (const TRichEdit98 *edit : edits) {
            QCOMPARE(edit->look().font().family(), chosen.family());
            QCOMPARE(edit->look().font().pointSize(), 17);
            QCOMPARE(edit->look().font().weight(), QFont::Normal);
        }
        const QByteArray stored = settingsText();
        // 400 is the number behind QFont::Normal in Qt 6. The three keys have to stand together at
        // the top of their section.
        QVERIFY2(stored.contains("[View]\nFontFamily=DejaVu Sans Mono\nFontSize=17\n"
                                 "FontWeight=400\n"),
                 stored);

        frame.MainMenu_Optionen_Font_OnClick();
        // The second question starts from the font chosen in the first round, which shows that the
        // choice became the current font.
        QCOMPARE(prompts.fontQuestions.last().font.family(), chosen.family());
        QCOMPARE(edits.last()->look().font().pointSize(), 17);
        // Compares the whole file, so a cancelled dialog may not even rewrite it with other
        // contents.
        QCOMPARE(settingsText(), stored);
        // Fails if an answer is left over, that is, if one of the two calls never asked.
        QVERIFY(prompts.allAnswered());

        TMainForm &again = restartFrame();
        QCOMPARE(newTestDocument(again, "")->richEdit()->look().font().family(), chosen.family());
    }

    // Zoom In, Zoom Out and Reset Zoom, and Ctrl with the wheel in any document, zoom every
    // document, within the control's bounds.
    void zoomAppliesToEveryDocument()
    {
        TMainForm &frame = startFrame();
        const QList<TRichEdit98 *> edits = openDocuments(2);
        // One value per document, read afresh at each call, so a single comparison shows whether
        // they all moved together.
        const auto zooms = [&] {
            QList<int> all;
            for (const TRichEdit98 *edit : edits)
                all.append(edit->look().zoom());
            return all;
        };
        frame.MainMenu_Optionen_ZoomIn_OnClick();
        frame.MainMenu_Optionen_ZoomIn_OnClick();
        QCOMPARE(zooms(), QList<int>({2, 2}));
        frame.MainMenu_Optionen_ZoomOut_OnClick();
        QCOMPARE(zooms(), QList<int>({1, 1}));

        // A scroll area gets its wheel events through its viewport, so the event is sent there and
        // not to the control around it.
        QWidget *viewport = qobject_cast<QAbstractScrollArea *>(control(*edits.first()))->viewport();
        // An angle of 120 is one notch of an ordinary wheel, in eighths of a degree. With Ctrl
        // held it has to count as one zoom step, from 1 to 2.
        QWheelEvent up(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                       false);
        // sendEvent returns only after the event is handled, which is why the event can live on
        // the stack.
        QApplication::sendEvent(viewport, &up);
        // Only the first document got the event, but the second has to follow.
        QCOMPARE(zooms(), QList<int>({2, 2}));

        frame.MainMenu_Optionen_ResetZoom_OnClick();
        QCOMPARE(zooms(), QList<int>({0, 0}));
        // More steps than the lower bound allows: the zoom has to stay at MinZoom and not go on
        // falling.
        for (int i = 0; i < 40; ++i)
            frame.MainMenu_Optionen_ZoomOut_OnClick();
        QCOMPARE(zooms(), QList<int>({MinZoom, MinZoom}));
        // A new document takes the zoom in force, not 0.
        QCOMPARE(newTestDocument(frame, "")->richEdit()->look().zoom(), MinZoom);
        // The zoom lasts for the run only.
        QVERIFY(!settingsText().contains("Zoom"));
    }

    // The zoom keys reach the View menu from the text: the control's own zoom keys would
    // zoom that one document.
    void zoomKeysReachTheMenu_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("zoom");
        // Declared with the flags type because QTest wants the type of a value to match its column
        // exactly; the bare enumerator has a different type.
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+=") << Qt::Key_Equal << ctrl << 1;
        QTest::newRow("Ctrl++") << Qt::Key_Plus << ctrl << 1;
        // Keys on the keypad carry a modifier of their own, so a shortcut for plain Ctrl and plus
        // does not cover them by itself.
        QTest::newRow("Ctrl and the keypad's +") << Qt::Key_Plus << (ctrl | Qt::KeypadModifier) << 1;
        QTest::newRow("Ctrl+-") << Qt::Key_Minus << ctrl << -1;
        QTest::newRow("Ctrl and the keypad's -") << Qt::Key_Minus << (ctrl | Qt::KeypadModifier)
                                                 << -1;
    }

    void zoomKeysReachTheMenu()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TMainForm &frame = startFrame();
        // Shortcuts work only in the active window; without this wait the key could come too early
        // and never reach the menu.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        const QList<TRichEdit98 *> edits = openDocuments(2);
        edits.last()->takeFocus();

        type(*edits.last(), key, modifiers);

        QFETCH(int, zoom);
        // Had the control used the key itself, only the last document would have changed and the
        // first would still be at 0.
        for (const TRichEdit98 *edit : edits)
            QCOMPARE(edit->look().zoom(), zoom);
        type(*edits.last(), Qt::Key_0, Qt::ControlModifier);
        for (const TRichEdit98 *edit : edits)
            QCOMPARE(edit->look().zoom(), 0);
        // None of the keys may have left a character in the text.
        QCOMPARE(edits.last()->buffer().text(), "text 1\n");
    }

    // Return keeps the indent of its line, as one undo step with the line break.
    void autoIndent_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");

        // Caret 15 is the end of the line, 4 blanks and 11 characters. The new line starts with
        // the same 4 blanks.
        QTest::newRow("four spaces") << true << "    four spaces" << 15
                                     << "    four spaces\n    ";
        // The indent is copied character by character: the tab stays a tab, followed by its two
        // blanks.
        QTest::newRow("tabs and spaces") << true << "\t  x" << 4 << "\t  x\n\t  ";
        // Only the blanks before the caret are copied. Two of them go to the new line and meet the
        // two that were behind the caret, so "x" again stands after four.
        QTest::newRow("caret in the indent") << true << "    x" << 2 << "  \n    x";
        QTest::newRow("no indent") << true << "x" << 1 << "x\n";
        // Position 5 is counted over the whole text, line break included. The indent comes from
        // the caret's own line, not from the first.
        QTest::newRow("second line") << true << "a\n  b" << 5 << "a\n  b\n  ";
        QTest::newRow("off") << false << "    four spaces" << 15 << "    four spaces\n";
    }

    void autoIndent()
    {
        QFETCH(bool, on);
        QFETCH(QString, text);
        QFETCH(int, caret);
        TMainForm &frame = startFrame(on ? "[Editor]\nAutoIndent=1\n" : "[General]\n");
        TRichEdit98 &edit = *newTestDocument(frame, text)->richEdit();
        edit.takeFocus();
        edit.setSelStart(caret);

        type(edit, Qt::Key_Return);

        QTEST(edit.buffer().text(), "typed");
        // A single Ctrl+Z has to take back the break and the copied blanks together. Were they two
        // steps, the break would still be there.
        type(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit.buffer().text(), text);
        // The caret returns too. The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(edit.selStart(), qint64(caret));
        // Undo leads back to the state that counts as unmodified, so the document must not look
        // changed.
        QVERIFY(!edit.isModified());
    }

    void autoIndentLeavesReadOnlyTextAlone()
    {
        TMainForm &frame = startFrame("[Editor]\nAutoIndent=1\n");
        TMainChildForm *document = newTestDocument(frame, "    x");
        document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        TRichEdit98 &edit = *document->richEdit();
        // Caret 5 is the end of the line, where a writable document would get a line break and
        // four blanks.
        edit.setSelStart(5);
        type(edit, Qt::Key_Return);
        QCOMPARE(edit.buffer().text(), "    x");
    }

    // Tab types blanks up to the next stop where the preference says so, also in a text
    // opened later (Scintilla keeps both with the text, not with the view).
    void tabWidthAndSpaces_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a TAB") << QByteArray("[General]\n") << "\tab";
        QTest::newRow("spaces to the next stop of 4")
            << QByteArray("[Editor]\nTabWidth=4\nInsertSpaces=1\n") << "    ab";
        // Without a TabWidth key the default of 8 applies, so Tab at the start of the line gives
        // eight blanks.
        QTest::newRow("spaces to the next stop of 8")
            << QByteArray("[Editor]\nInsertSpaces=1\n") << "        ab";
    }

    void tabWidthAndSpaces()
    {
        QFETCH(QByteArray, settings);
        TMainForm &frame = startFrame(settings);
        // The file is opened after the frame has read its settings, so its text is one that the
        // settings did not meet at the start.
        TMainChildForm *document = openTestFile(frame, *m_home, "file.txt", "ab");
        TRichEdit98 &edit = *document->richEdit();
        edit.takeFocus();
        edit.setSelStart(0);
        type(edit, Qt::Key_Tab);
        QTEST(edit.buffer().text(), "typed");
        // The width in use is compared with the settings in memory, so the check fits each row
        // without a column for it.
        QCOMPARE(edit.indentation().tabWidth(), viewSettings().tabWidth);
    }

    // The Editor page shows the values in memory; OK stores them in [Editor] and every open
    // document takes them.
    void preferencesEditorPage()
    {
        // A width that is not the default shows that the page is filled from the current settings.
        TMainForm &frame = startFrame("[Editor]\nTabWidth=3\n");
        const QList<TRichEdit98 *> edits = openDocuments(2);
        // The function gets the dialog to work on. It finds the controls by object name, so
        // renaming one makes findChild return null here.
        usePreferences(frame, [&](TPreferencesForm &dialog) {
            auto *pages = dialog.findChild<QTabWidget *>("PageControl");
            QCOMPARE(pages->count(), 3);
            QCOMPARE(pages->tabText(2), "Editor");
            auto *width = dialog.findChild<QSpinBox *>("SpinBox_TabWidth");
            auto *spaces = dialog.findChild<QCheckBox *>("CheckBox_InsertSpaces");
            auto *indent = dialog.findChild<QCheckBox *>("CheckBox_AutoIndent");
            QCOMPARE(width->value(), 3);
            // The same limits as for the file, so the dialog cannot store a width that the next
            // start would refuse.
            QCOMPARE(width->minimum(), 1);
            QCOMPARE(width->maximum(), 16);
            QCOMPARE(spaces->text(), "Insert spaces for Tab");
            QCOMPARE(indent->text(), "Keep the indent of the line above");
            QVERIFY(!spaces->isChecked() && !indent->isChecked());
            auto *ok = dialog.findChild<QPushButton *>("Button_Ok");
            // OK stays disabled until a value differs from what was shown; the new width is what
            // enables it.
            QVERIFY(!ok->isEnabled());
            width->setValue(6);
            QVERIFY(ok->isEnabled());
            indent->click();
            ok->click();
        });
        // OK writes the whole section, also InsertSpaces, which nobody touched.
        QVERIFY2(settingsText().contains("[Editor]\nTabWidth=6\nInsertSpaces=0\nAutoIndent=1\n"),
                 settingsText());
        for (const TRichEdit98 *edit : edits) {
            QCOMPARE(edit->indentation().tabWidth(), 6);
            QVERIFY(edit->indentation().autoIndents());
        }
    }

    void preferencesCancelKeepsTheEditorPage()
    {
        TMainForm &frame = startFrame();
        TRichEdit98 *edit = openDocuments(1).first();
        // Changes two controls and returns without pressing OK, so neither change may take effect.
        usePreferences(frame, [&](TPreferencesForm &dialog) {
            dialog.findChild<QSpinBox *>("SpinBox_TabWidth")->setValue(2);
            dialog.findChild<QCheckBox *>("CheckBox_InsertSpaces")->click();
        });
        // Checked in three places: the open editor, the settings in memory and the file, which
        // must not even gain the section.
        QCOMPARE(edit->indentation().tabWidth(), DefaultTabWidth);
        QVERIFY(!edit->indentation().insertsSpaces());
        QCOMPARE(viewSettings().tabWidth, DefaultTabWidth);
        QVERIFY(!settingsText().contains("[Editor]"));
    }

    // A read-only document's tab shows a lock, drawn; the others none.
    void readOnlyTabShowsALock()
    {
        // With this setting a file that is write-protected on disk is opened as a read-only
        // document, which the second half of the test needs.
        TMainForm &frame = startFrame("[General]\nOpenAsReadOnlyIfIsReadOnly=1\n");
        auto *tabs = qobject_cast<DocumentTabs *>(frame.pageControl());
        TMainChildForm *plain = newTestDocument(frame, "plain");
        // The lock is asked for by the document's tag and not by the position of its tab.
        QVERIFY(!tabs->isLocked(plain->tag()));

        plain->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        QVERIFY(tabs->isLocked(plain->tag()));
        const QIcon lock = tabs->tabIcon(tabs->currentIndex());
        // Rendering the icon shows that there is really something to draw; an icon whose picture
        // could not be loaded would give a null image.
        QVERIFY(!lock.pixmap(16).toImage().isNull());
        // The lock is only an icon; the caption stays as it was.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), "<Untitled>");

        // The same menu command switches back, and the lock has to go with it.
        plain->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        QVERIFY(!tabs->isLocked(plain->tag()));

        const QString path = m_home->writeFile(m_home->workFolder() + "/locked.txt", "x");
        // Only after the file has been written can the right to write be taken away.
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        frame.OpenDocumentFile(path);
        TMainChildForm *opened = frame.activeDocument();
        QVERIFY(opened->document()->isReadOnly());
        QVERIFY(tabs->isLocked(opened->tag()));
        // The lock belongs to its own document and must not spread to the other tab.
        QVERIFY(!tabs->isLocked(plain->tag()));
    }
};

int main(int argc, char *argv[])
{
    // The application object has to exist before any widget. A main of its own is needed because
    // the tests run under the program's application class, while QTEST_MAIN would make a standard
    // one. The result of qExec becomes the exit code, 0 if nothing failed.
    QuillnoteApplication application(argc, argv);
    TestView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_view.moc"
