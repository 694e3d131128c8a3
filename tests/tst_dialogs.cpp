#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "dialogs/AboutForm.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/PreferencesForm.h"
#include "dialogs/StatisticsForm.h"
#include "document/MainChildForm.h"
#include "editor/TRichEdit98.h"
#include "document/TextDocument.h"
#include "platform/Globals.h"
#include "platform/ShellLaunch.h"

#include "FakeLauncher.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A label that is not found gives a text with its name in it, so the failed comparison says which
// one is missing.
QString labelText(const QWidget &dialog, const char *name)
{
    const auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Without an override cursor the pointer is null, so it is checked before its shape is read.
bool isBusy()
{
    return QApplication::overrideCursor()
           && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// The key goes where the user's keystroke would: to the widget with the focus.
void pressKey(QDialog &dialog, Qt::Key key)
{
    // The dialog is asked for its focus widget, not the application, so this works even while the
    // window is not the active one. If nothing has the focus yet, the key goes to the dialog
    // itself.
    QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, key);
}

// The labels that show a question mark until the dialog has been activated.
const char *const StatisticsValues[] = {"Label_Dateiname",       "Label_DateiGroesse",
                                        "Label_DateiAttribute",  "Label_Erstellungszeit",
                                        "Label_ZuletztGespeichert", "Label_LetzterZugriff",
                                        "FileNameLabel",         "Label_Zeilenanzahl",
                                        "Label_Wortanzahl",      "Label_AnzahlLeerzeichen",
                                        "Label_Zeichenanzahl"};

} // namespace

/// The Preferences, Properties and About dialogs.
class TestDialogs : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the frame goes before the home folder that it
    // works in.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

    QString settingsFile() const { return m_home->workFolder() + "/Quillnote.ini"; }

    // Starts with an empty settings file, so the defaults apply. It has to come before newDocument
    // and openDocument, which use the frame without checking for it.
    TMainForm &startFrame()
    {
        m_frame = startTestFrame(*m_home, "");
        return *m_frame;
    }

    TMainChildForm *newDocument(const QString &text = QString())
    {
        return newTestDocument(*m_frame, text);
    }

    // Writes the file and opens it as the user would, then relies on the newly opened document
    // being the active one.
    TMainChildForm *openDocument(const QString &name, const QByteArray &content)
    {
        m_frame->OpenDocumentFile(m_home->writeFile(m_home->workFolder() + '/' + name, content));
        return m_frame->activeDocument();
    }

    // Gives null for an unknown name, as do the two lookups below, and the tests use the result
    // without a check.
    static QCheckBox *box(const QDialog &dialog, const char *name)
    {
        return dialog.findChild<QCheckBox *>(QLatin1String(name));
    }

    static QPlainTextEdit *memo(const QDialog &dialog, const char *name)
    {
        return dialog.findChild<QPlainTextEdit *>(QLatin1String(name));
    }

    static QPushButton *button(const QDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }

private slots:
    void init() { m_home = std::make_unique<TempHome>(); }

    void cleanup()
    {
        // The frame goes first, while its home folder still exists.
        m_frame.reset();
        m_home.reset();
        // The dialogs set a wait cursor for the whole application. Checking it after every test
        // finds the one that left it behind, before it can disturb the next.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Preferences

    void preferencesOpenWithTheValuesInMemory()
    {
        TMainForm &frame = startFrame();
        Settings &settings = appSettings();
        // These values are set after the start and are not in the file, so the dialog can only
        // have them from memory.
        settings.OpenFilter = "Texts|*.txt";
        settings.ActiveUrlLinks = true;
        settings.StartWithNewDoc = true;
        settings.AutoSaveSettings = false;

        TPreferencesForm dialog(&frame);
        // Building the dialog switches to the wait cursor, and OnActivate takes it away again.
        QVERIFY(isBusy());
        dialog.show();
        dialog.OnActivate();

        QVERIFY(!isBusy());
        QCOMPARE(dialog.windowTitle(), "Preferences");
        QCOMPARE(memo(dialog, "Memo_FilterOpen")->toPlainText(), "Texts|*.txt");
        QCOMPARE(memo(dialog, "Memo_FilterSave")->toPlainText(), DefaultSaveFilter);
        // The names mislead here: this box shows ActiveUrlLinks, while CheckBox_AutoUrl shows
        // AutoUrlDetection. Only the first of the two was turned on above.
        QVERIFY(box(dialog, "CheckBox_ShowMarkleiste")->isChecked());
        QVERIFY(!box(dialog, "CheckBox_AutoUrl")->isChecked());
        QVERIFY(box(dialog, "CheckBox_StartWithNew")->isChecked());
        QVERIFY(!box(dialog, "CheckBox_ReadOnlyFilesNurLesen")->isChecked());
        QVERIFY(!box(dialog, "CheckBox_AutoSaveSettings")->isChecked());
        // Nothing has been changed yet, so OK is disabled and Cancel has the focus. An Enter
        // pressed right away closes the dialog without storing anything.
        QVERIFY(!button(dialog, "Button_Ok")->isEnabled());
        QCOMPARE(dialog.focusWidget(), button(dialog, "Button_Cancel"));
        const auto *pages = dialog.findChild<QTabWidget *>("PageControl");
        QCOMPARE(pages->currentWidget()->objectName(), "TabAllgemein");
        QCOMPARE(pages->tabText(1), "General");
    }

    void preferencesClosedWithoutOkStoreNothing_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Enter, Cancel has the focus") << Qt::Key_Return;
        QTest::newRow("Escape") << Qt::Key_Escape;
    }

    void preferencesClosedWithoutOkStoreNothing()
    {
        QFETCH(Qt::Key, key);
        TMainForm &frame = startFrame();
        TRichEdit98 *edit = newDocument()->richEdit();
        const bool selectionBar = edit->showSelectionBar();
        TPreferencesForm dialog(&frame);
        dialog.show();
        dialog.OnActivate();
        // A click made in code does not move the focus, so Cancel still has it when Enter is
        // pressed.
        box(dialog, "CheckBox_ShowMarkleiste")->click();
        box(dialog, "CheckBox_StartWithNew")->click();

        pressKey(dialog, key);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), QDialog::Rejected);
        // The settings file was empty at the start and has to be empty still. Memory and the open
        // document are checked as well, since OK would change all three.
        QCOMPARE(TempHome::readFile(settingsFile()), QByteArray());
        QVERIFY(!appSettings().ActiveUrlLinks && !appSettings().StartWithNewDoc);
        QCOMPARE(edit->showSelectionBar(), selectionBar);
    }

    void aChangeEnablesOk_data()
    {
        QTest::addColumn<std::function<void(TPreferencesForm &)>>("change");
        // The name is captured as a pointer, which stays valid until the row runs because it
        // points to a string literal.
        const auto click = [](const char *name) {
            return std::function<void(TPreferencesForm &)>([name](TPreferencesForm &dialog) {
                box(dialog, name)->click();
            });
        };
        for (const char *name : {"CheckBox_ShowMarkleiste", "CheckBox_AutoUrl",
                                 "CheckBox_StartWithNew", "CheckBox_ReadOnlyFilesNurLesen",
                                 "CheckBox_AutoSaveSettings"})
            QTest::newRow(name) << click(name);
        // Two clicks bring the box back to its first state and OK is enabled all the same. It
        // reacts to the change itself and does not compare with the old value.
        QTest::newRow("tick and untick") << std::function<void(TPreferencesForm &)>(
            [](TPreferencesForm &dialog) {
                box(dialog, "CheckBox_AutoUrl")->click();
                box(dialog, "CheckBox_AutoUrl")->click();
            });
        for (const char *name : {"Memo_FilterOpen", "Memo_FilterSave"}) {
            QTest::newRow(name) << std::function<void(TPreferencesForm &)>(
                [name](TPreferencesForm &dialog) { QTest::keyClicks(memo(dialog, name), "x"); });
        }
    }

    void aChangeEnablesOk()
    {
        QFETCH(std::function<void(TPreferencesForm &)>, change);
        TMainForm &frame = startFrame();
        TPreferencesForm dialog(&frame);
        dialog.show();
        dialog.OnActivate();

        change(dialog);

        QVERIFY(button(dialog, "Button_Ok")->isEnabled());
    }

    // OK is the default button: Enter away from the buttons confirms, once it is enabled.
    void enterOnACheckBoxConfirms()
    {
        TMainForm &frame = startFrame();
        TPreferencesForm dialog(&frame);
        dialog.show();
        // The focus has to be real here, because Enter is sent to the check box and not to a
        // button.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The check box lies on the second page and can take the focus only while that page is
        // shown.
        dialog.findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
        QCheckBox *startWithNew = box(dialog, "CheckBox_StartWithNew");
        startWithNew->setFocus();
        // OK is still disabled at this point, so Enter has nothing to press and the dialog stays
        // open.
        pressKey(dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible());

        // Space ticks the box as a user would, which enables OK for the next Enter.
        QTest::keyClick(startWithNew, Qt::Key_Space);
        pressKey(dialog, Qt::Key_Return);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), QDialog::Accepted);
        QVERIFY(appSettings().StartWithNewDoc);
    }

    // A filter holds no TAB of the keyboard's: Tab and Shift+Tab leave the box. A TAB that a
    // settings file already holds stays in the filter and goes back to the file.
    void tabLeavesAFilterBox()
    {
        TMainForm &frame = startFrame();
        appSettings().OpenFilter = "Texts|*.txt\t*.me";
        // The results are gathered while the dialog is open and compared after it has closed. A
        // failed check inside the callback would only leave the callback, not the test.
        QStringList focus;
        QString open, save;
        bool okEnabled = true;
        usePreferences(frame, [&](TPreferencesForm &dialog) {
            QPlainTextEdit *openFilter = memo(dialog, "Memo_FilterOpen");
            dialog.activateWindow();
            openFilter->setFocus();
            QTest::keyClick(openFilter, Qt::Key_Tab);
            focus.append(dialog.focusWidget()->objectName());
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            focus.append(dialog.focusWidget()->objectName());
            open = openFilter->toPlainText();
            save = memo(dialog, "Memo_FilterSave")->toPlainText();
            // Moving through the boxes with Tab must not count as a change, so OK has to be
            // disabled still.
            okEnabled = button(dialog, "Button_Ok")->isEnabled();
            // OK can be clicked only after a change, and this one leaves the filters as they are.
            box(dialog, "CheckBox_StartWithNew")->click();
            QTest::mouseClick(button(dialog, "Button_Ok"), Qt::LeftButton);
        });

        QCOMPARE(focus, (QStringList{"Memo_FilterSave", "Memo_FilterOpen"}));
        QCOMPARE(open, "Texts|*.txt\t*.me");
        QCOMPARE(save, DefaultSaveFilter);
        QVERIFY(!okEnabled);
        const QByteArray written = TempHome::readFile(settingsFile());
        // The TAB inside the filter must reach the file as it is, neither dropped nor turned into
        // a blank.
        QVERIFY2(written.contains("[Open]\nFilter=Texts|*.txt\t*.me\n"), written);
        QCOMPARE(appSettings().OpenFilter, "Texts|*.txt\t*.me");
    }

    void okStoresEverythingAndAppliesLinksToEveryDocument_data()
    {
        QTest::addColumn<bool>("activeLinks");
        QTest::addColumn<bool>("autoDetection");
        QTest::newRow("links and detection off") << false << false;
        QTest::newRow("links and detection on") << true << true;
        QTest::newRow("links on, detection off") << true << false;
        QTest::newRow("links off, detection on") << false << true;
    }

    void okStoresEverythingAndAppliesLinksToEveryDocument()
    {
        QFETCH(bool, activeLinks);
        QFETCH(bool, autoDetection);
        TMainForm &frame = startFrame();
        QList<TRichEdit98 *> edits;
        for (int i = 0; i < 3; ++i)
            edits.append(newDocument()->richEdit());
        // Mixed states before, so that each setting must reach each document.
        edits[0]->setShowSelectionBar(true);
        edits[0]->setAutoUrlDetect(true);
        edits[1]->setShowSelectionBar(false);
        edits[1]->setAutoUrlDetect(false);
        edits[2]->setShowSelectionBar(!activeLinks);
        edits[2]->setAutoUrlDetect(autoDetection);

        int result = -1;
        usePreferences(frame, [&](TPreferencesForm &dialog) {
            QPlainTextEdit *openFilter = memo(dialog, "Memo_FilterOpen");
            QTest::keyClick(openFilter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(openFilter, "A|*.a");
            QTest::keyClick(openFilter, Qt::Key_Return);
            QTest::keyClicks(openFilter, "B|*.b");
            if (activeLinks)
                box(dialog, "CheckBox_ShowMarkleiste")->click();
            if (autoDetection)
                box(dialog, "CheckBox_AutoUrl")->click();
            box(dialog, "CheckBox_StartWithNew")->click();
            QTest::mouseClick(button(dialog, "Button_Ok"), Qt::LeftButton);
            result = dialog.isVisible() ? -1 : dialog.result();
        });

        QCOMPARE(result, QDialog::Accepted);
        const QByteArray flag[] = {"0", "1"};
        QCOMPARE(TempHome::readFile(settingsFile()),
                 "[Open]\nFilter=A|*.a B|*.b\n\n[Save]\nFilter=" + DefaultSaveFilter.toUtf8()
                     + "\n\n[General]\nActiveUrlLinks=" + flag[activeLinks]
                     + "\nAutoUrlDetection=" + flag[autoDetection]
                     + "\nStartWithNewDoc=1\nOpenAsReadOnlyIfIsReadOnly=0\n"
                       "AutoSaveSettings=1\n"
                       "\n[Editor]\nTabWidth=8\nInsertSpaces=0\nAutoIndent=0\n");
        const Settings &settings = appSettings();
        QCOMPARE(settings.OpenFilter, "A|*.a B|*.b");
        QCOMPARE(settings.ActiveUrlLinks, activeLinks);
        QCOMPARE(settings.AutoUrlDetection, autoDetection);
        QVERIFY(settings.StartWithNewDoc);
        for (const TRichEdit98 *edit : edits) {
            QCOMPARE(edit->showSelectionBar(), activeLinks);
            QCOMPARE(edit->autoUrlDetect(), autoDetection);
        }
    }

    void refusedWriteIsReportedAndTheDialogCloses()
    {
        TMainForm &frame = startFrame();
        TRichEdit98 *edit = newDocument()->richEdit();
        edit->setShowSelectionBar(false);
        // A plain file stands where the settings path needs a folder. Writing below it fails for
        // every user, which taking away permissions would not ensure.
        m_home->writeFile(m_home->workFolder() + "/blocker", "x");
        const QString refused = m_home->workFolder() + "/blocker/Quillnote.ini";
        appSettings().SettingsFileName = refused;
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        int result = -1;
        usePreferences(frame, [&](TPreferencesForm &dialog) {
            // The typed text goes in front of the default filter because the cursor starts at the
            // beginning of the box. The value expected in memory below is put together in that
            // order.
            QTest::keyClicks(memo(dialog, "Memo_FilterOpen"), "X|*.x|");
            box(dialog, "CheckBox_ShowMarkleiste")->click();
            QTest::mouseClick(button(dialog, "Button_Ok"), Qt::LeftButton);
            result = dialog.isVisible() ? -1 : dialog.result();
        });

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, "Unable to write to " + refused + ".");
        QCOMPARE(prompts.asked[0].icon, PromptIcon::Error);
        QCOMPARE(result, QDialog::Accepted);
        // The first write failed: its value is in memory, nothing after it.
        QCOMPARE(appSettings().OpenFilter, "X|*.x|" + DefaultOpenFilter);
        // Storing stops at the first refused write, so the later settings and the open document
        // keep their old state.
        QVERIFY(!appSettings().ActiveUrlLinks);
        QVERIFY(!edit->showSelectionBar());
    }

    // Properties

    void propertiesStartWithQuestionMarks()
    {
        startFrame();
        TMainChildForm *document = newDocument("text");
        // OnActivate is not called here. Without it no value has been worked out, and each label
        // still holds its question mark.
        TStatisticsForm dialog(document, document->properties());
        QVERIFY(isBusy());
        for (const char *name : StatisticsValues)
            QCOMPARE(labelText(dialog, name), "?");
        QCOMPARE(dialog.windowTitle(), "Properties");
    }

    void propertiesOfANewDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("counts"); // lines, words, spaces, characters
        QTest::newRow("empty") << QString() << QStringList{"0", "0", "0", "0"};
        // A break ends a line without counting as a character, and the empty rest behind it is not
        // a further line.
        QTest::newRow("one line break") << "\n" << QStringList{"1", "0", "0", "0"};
        // The 7 and 5 characters of the two lines make 12, without the break. Only blanks and tabs
        // part words here, so the words on either side of the break count as one and the total is
        // 2.
        QTest::newRow("two lines") << "one two\nthree" << QStringList{"2", "2", "1", "12"};
        // The tab parts two words but is not counted as a space, so only the two leading blanks
        // are. It does count as a character: 3 in each line make 6.
        QTest::newRow("blanks and a tab") << "  a\na\tb" << QStringList{"2", "1", "2", "6"};
    }

    void propertiesOfANewDocument()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, counts);
        startFrame();
        TMainChildForm *document = newDocument(text);
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QVERIFY(!isBusy());
        QCOMPARE(labelText(dialog, "Label_Dateiname"), TStatisticsForm::UnsavedText);
        QCOMPARE(labelText(dialog, "FileNameLabel"), TStatisticsForm::UnsavedText);
        for (const char *name : {"Label_DateiGroesse", "Label_DateiAttribute",
                                 "Label_Erstellungszeit", "Label_ZuletztGespeichert",
                                 "Label_LetzterZugriff"})
            QCOMPARE(labelText(dialog, name), "?");
        QCOMPARE((QStringList{labelText(dialog, "Label_Zeilenanzahl"),
                              labelText(dialog, "Label_Wortanzahl"),
                              labelText(dialog, "Label_AnzahlLeerzeichen"),
                              labelText(dialog, "Label_Zeichenanzahl")}),
                 counts);
        const auto *image1 = dialog.findChild<QLabel *>("Image1");
        const auto *image2 = dialog.findChild<QLabel *>("Image2");
        QCOMPARE(image1->pixmap().size(), QSize(32, 32));
        // Both pages show the same picture. Pixmaps cannot be compared with each other, so their
        // images are.
        QCOMPARE(image2->pixmap().toImage(), image1->pixmap().toImage());
    }

    // A file of mixed line breaks keeps each as it is in the text: CR LF, LF and CR all
    // count as line breaks, none as characters.
    void propertiesOfAFileWithMixedBreaks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("counts"); // lines, words, spaces, characters
        QTest::newRow("CR LF, then LF") << QByteArray("one two\r\nthree\n")
                                        << QStringList{"2", "2", "1", "12"};
        // Three breaks of different kinds give four lines. CR LF counts as one break, and the
        // seven characters are five letters and two blanks.
        QTest::newRow("every kind") << QByteArray("a b\rc\r\nd\n e")
                                    << QStringList{"4", "3", "2", "7"};
    }

    void propertiesOfAFileWithMixedBreaks()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, counts);
        startFrame();
        TMainChildForm *document = openDocument("mixed.txt", content);
        // The counts below only mean something if the file was really recognised as mixed, so that
        // is checked first.
        QVERIFY(document->document()->format().mixedBreaks);
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QCOMPARE((QStringList{labelText(dialog, "Label_Zeilenanzahl"),
                              labelText(dialog, "Label_Wortanzahl"),
                              labelText(dialog, "Label_AnzahlLeerzeichen"),
                              labelText(dialog, "Label_Zeichenanzahl")}),
                 counts);
    }

    void propertiesOfAFile()
    {
        startFrame();
        TMainChildForm *document = openDocument("notes.txt", QByteArray(1234, 'x'));
        const QString path = document->caption();
        // The times are fixed and in UTC, so the expected texts do not depend on the time zone of
        // the machine.
        const QDateTime march5(QDate(2000, 3, 5), QTime(9, 7, 3), QTimeZone::utc());
        const QDateTime june7(QDate(2001, 6, 7), QTime(22, 0, 0), QTimeZone::utc());
        {
            QFile file(path);
            // Setting the times needs a file that can be opened for writing. That is why this
            // comes before the permissions are cut down.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(march5, QFileDevice::FileModificationTime));
            QVERIFY(file.setFileTime(june7, QFileDevice::FileAccessTime));
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);

        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QCOMPARE(labelText(dialog, "Label_Dateiname"), path);
        QCOMPARE(labelText(dialog, "FileNameLabel"), path);
        // The size is always grouped with dots, while the character count at the end of this test
        // uses the separator of the system's locale. Both numbers are 1234, but their texts can
        // differ.
        QCOMPARE(labelText(dialog, "Label_DateiGroesse"), "1.234 Bytes.");
        QCOMPARE(labelText(dialog, "Label_DateiAttribute"), "Read only ");
        QCOMPARE(labelText(dialog, "Label_ZuletztGespeichert"), "5.3.2000 9:7:3");
        QCOMPARE(labelText(dialog, "Label_LetzterZugriff"), "7.6.2001 22:0:0");
        // Not every file system records when a file was made.
        QVERIFY(QRegularExpression(R"(^(\?|\d{1,2}\.\d{1,2}\.\d{4} \d{1,2}:\d{1,2}:\d{1,2})$)")
                    .match(labelText(dialog, "Label_Erstellungszeit"))
                    .hasMatch());
        QCOMPARE(labelText(dialog, "Label_Zeichenanzahl"), localeGrouped(1, 234));
    }

    // A path is shown as it is, whatever markup its file name seems to hold.
    void propertiesShowThePathAsItIs()
    {
        startFrame();
        TMainChildForm *document = openDocument("<b>bold</b> &amp; <i>x.txt", "text");
        const QString path = document->caption();
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();
        for (const char *name : {"Label_Dateiname", "FileNameLabel"}) {
            auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
            // The text of the label would be the path even if it were drawn as markup. The
            // accessible name is what a screen reader gets, so lost tags would show there.
            QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), path);
        }
    }

    void propertiesOfADeletedFile()
    {
        startFrame();
        TMainChildForm *document = openDocument("gone.txt", "some words");
        // The file goes after it has been opened. What comes from the disk falls back to the texts
        // of an unsaved document, while the words are still counted from the text in memory.
        QVERIFY(QFile::remove(document->caption()));
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QCOMPARE(labelText(dialog, "Label_Dateiname"), TStatisticsForm::UnsavedText);
        QCOMPARE(labelText(dialog, "FileNameLabel"), TStatisticsForm::UnsavedText);
        QCOMPARE(labelText(dialog, "Label_DateiGroesse"), "?");
        QCOMPARE(labelText(dialog, "Label_Wortanzahl"), "2");
    }

    void countsGroupByTheLocaleLinesByDots()
    {
        startFrame();
        // Each of the 1234 lines holds one letter and one blank. That makes 1234 words, 1234
        // spaces and 2468 characters.
        TMainChildForm *document = newDocument(QString("a \n").repeated(1234));
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QCOMPARE(labelText(dialog, "Label_Zeilenanzahl"), "1.234");
        QCOMPARE(labelText(dialog, "Label_Wortanzahl"), localeGrouped(1, 234));
        QCOMPARE(labelText(dialog, "Label_AnzahlLeerzeichen"), localeGrouped(1, 234));
        QCOMPARE(labelText(dialog, "Label_Zeichenanzahl"), localeGrouped(2, 468));
    }

    // A long count shows its progress piece by piece; cancelled, the words, spaces and
    // characters stay "?" and the dialog stays with all else it shows.
    void longCountShowsProgress_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("to the end") << false;
        QTest::newRow("cancelled") << true;
    }

    void longCountShowsProgress()
    {
        QFETCH(bool, cancel);
        startFrame();
        const int lines = 1000000;
        TMainChildForm *document = newDocument(QString("word word\n").repeated(lines));
        ScriptedPrompter prompts;
        if (cancel)
            prompts.cancelProgress(
                [](const ScriptedPrompter::ProgressStep &step) { return step.done > 0; });
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.progresses.size(), 1);
        const ScriptedPrompter::ProgressRecord &progress = prompts.progresses.first();
        QCOMPARE(progress.prompt.caption, "Properties");
        QVERIFY(progress.steps.size() >= 2);
        QCOMPARE(progress.steps.last().total, qint64(lines) * 10);
        QCOMPARE(progress.cancelled, cancel);
        QVERIFY(!isBusy());
        QVERIFY(dialog.isVisible());
        QCOMPARE(labelText(dialog, "Label_Zeilenanzahl"), FormatThousands(lines));
        const QStringList counts{labelText(dialog, "Label_Wortanzahl"),
                                 labelText(dialog, "Label_AnzahlLeerzeichen"),
                                 labelText(dialog, "Label_Zeichenanzahl")};
        if (cancel)
            QCOMPARE(counts, QStringList({"?", "?", "?"}));
        const QString separator = QLocale::system().groupSeparator();
        if (!cancel)
            QCOMPARE(counts, QStringList({"1" + separator + "000" + separator + "001",
                                          "1" + separator + "000" + separator + "000",
                                          "9" + separator + "000" + separator + "000"}));
    }

    // The progress window takes the activation while a long count runs; the dialog's own
    // activation when it goes does not start the count again.
    void progressWindowDoesNotStartTheCountAgain()
    {
        startFrame();
        TMainChildForm *document = newDocument(QString("word word\n").repeated(1000000));
        ScriptedPrompter prompts;
        TStatisticsForm dialog(document, document->properties());
        prompts.cancelProgress([&dialog](const ScriptedPrompter::ProgressStep &) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&dialog, &deactivate);
            return false;
        });
        dialog.show();
        dialog.OnActivate();
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&dialog, &activate);

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.progresses.size(), 1);
        QVERIFY(!isBusy());
    }

    void wrappedLinesCountAsRows()
    {
        startFrame();
        // One line of 2000 characters without a break, so anything above 1 can only come from
        // wrapping.
        TMainChildForm *document = newDocument(QString("word ").repeated(400));
        TRichEdit98 *edit = document->richEdit();
        edit->setWordWrap(true);
        // The rows are not there at once after wrapping is turned on, so the test waits for them
        // before it builds the dialog.
        QTRY_VERIFY(edit->displayLineCount() > 1);
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();

        QCOMPARE(labelText(dialog, "Label_Zeilenanzahl"),
                 QString::number(edit->displayLineCount()));
    }

    void propertiesCloseWithEnterOrEscape_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Escape") << Qt::Key_Escape;
    }

    void propertiesCloseWithEnterOrEscape()
    {
        QFETCH(Qt::Key, key);
        startFrame();
        TMainChildForm *document = newDocument();
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();
        pressKey(dialog, key);
        QVERIFY(!dialog.isVisible());
    }

    void fileAttributes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("attributes");
        // Each attribute ends in a blank, also the last one. A name that begins with a dot counts
        // as hidden, and a file counts as read only when its owner may not write to it.
        QTest::newRow("plain") << "a.txt" << true << "";
        QTest::newRow("hidden") << ".a.txt" << true << "Hidden ";
        QTest::newRow("read-only") << "a.txt" << false << "Read only ";
        QTest::newRow("hidden, read-only") << ".a" << false << "Hidden Read only ";
    }

    void fileAttributes()
    {
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QFETCH(QString, attributes);
        const QString path = m_home->writeFile(m_home->workFolder() + '/' + name, "12345");
        QFile::setPermissions(path, writable ? QFile::ReadOwner | QFile::WriteOwner
                                             : QFile::ReadOwner | QFile::ReadOther);
        const FileFacts facts = fileFacts(path);
        QVERIFY(facts.exists);
        QCOMPARE(facts.size, 5);
        QCOMPARE(facts.attributes, attributes);
    }

    void folderIsAnEntryToo()
    {
        const FileFacts facts = fileFacts(m_home->workFolder());
        QVERIFY(facts.exists);
        QVERIFY(!fileFacts(m_home->workFolder() + "/missing").exists);
    }

    void fileTimeText_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("no leading zeros")
            << QDateTime(QDate(2000, 3, 5), QTime(9, 7, 3), QTimeZone::utc()) << "5.3.2000 9:7:3";
        QTest::newRow("milliseconds dropped")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc())
            << "31.12.2023 23:59:59";
        // The zone is 7200 seconds, or two hours, ahead of UTC, so half past one on 1 January
        // becomes 23:30 on the day before, in the old year.
        QTest::newRow("shown in UTC")
            << QDateTime(QDate(2000, 1, 1), QTime(1, 30, 0),
                         QTimeZone(7200))
            << "31.12.1999 23:30:0";
        // A time that is not valid gives the same question mark the labels start with.
        QTest::newRow("unknown") << QDateTime() << "?";
    }

    void fileTimeText()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(FormatFileTime(time), text);
    }

    void fileSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 Bytes.";
        QTest::newRow("three digits") << qint64(999) << "999 Bytes.";
        QTest::newRow("millions") << qint64(1234567) << "1.234.567 Bytes.";
        // This size and the next lie on either side of the largest signed 32-bit number, so a size
        // cut down to 32 bits would show.
        QTest::newRow("largest 32-bit") << qint64(2147483647) << "2.147.483.647 Bytes.";
        QTest::newRow("2 GiB") << qint64(2147483648) << "2.147.483.648 Bytes.";
        QTest::newRow("terabytes") << qint64(5000000000000) << "5.000.000.000.000 Bytes.";
    }

    void fileSize()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(fileSizeText(size), text);
    }

    // About

    void aboutShowsVersionAndBuild()
    {
        TAboutForm dialog(nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), "About...");
        QCOMPARE(labelText(dialog, "Label_Version"), "Version 1.0");
        QCOMPARE(labelText(dialog, "Label_Build"), "25.03.2000");
        QVERIFY(button(dialog, "ButtonOk")->isDefault());
    }

    void aboutNamesTheLicenceAndShowsEveryText()
    {
        TAboutForm dialog(nullptr);
        dialog.show();
        QCOMPARE(labelText(dialog, "Label_Licence"), "Licence: GPL-3.0-or-later");
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            // Hidden and empty labels have nothing to cut off. Labels that wrap may be narrower
            // than their text on purpose.
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            // A label may sit inside another widget, so its place is translated to the dialog
            // before the two are compared.
            const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
            QVERIFY2(dialog.rect().contains(inDialog), qPrintable(label->text()));
            // A label can lie inside the dialog and still be too narrow, which would cut its text.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
    }

    void aboutClosesWithEnterOrEscape_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Escape") << Qt::Key_Escape;
    }

    void aboutClosesWithEnterOrEscape()
    {
        QFETCH(Qt::Key, key);
        TAboutForm dialog(nullptr);
        dialog.show();
        pressKey(dialog, key);
        QVERIFY(!dialog.isVisible());
    }

    void aboutLinkOpensItsAddress()
    {
        // It is not handed to the dialog: while it exists, the addresses opened by links are
        // recorded in it.
        FakeLauncher launcher;
        TAboutForm dialog(nullptr);
        dialog.show();
        // The dialog has several links, so the right one is found by the host of its address and
        // not by its place.
        LinkLabel *qt = nullptr;
        for (LinkLabel *link : dialog.findChildren<LinkLabel *>()) {
            if (link->address().host() == "www.qt.io")
                qt = link;
        }
        QVERIFY(qt);
        QCOMPARE(qt->toolTip(), "https://www.qt.io");
        QVERIFY(qt->isActive());
        QCOMPARE(qt->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(qt, Qt::LeftButton);

        QCOMPARE(launcher.opened(), QStringList{"https://www.qt.io"});
    }

    void helpLinksFollowTheHelpDocument()
    {
        FakeLauncher launcher;
        // Whether a help document is found at this point depends on the machine, so the check
        // without one runs only where there is none.
        if (findHelpDocument().isEmpty()) {
            TAboutForm without(nullptr);
            for (LinkLabel *link : without.findChildren<LinkLabel *>()) {
                if (link->text() == "Quillnote help") {
                    QVERIFY(!link->isActive());
                    QTest::mouseClick(link, Qt::LeftButton);
                }
            }
            QVERIFY(launcher.opened().isEmpty());
        }
        // A file of this name in the work folder is what findHelpDocument must return. It is
        // written before the second dialog is built, so that the links there are active.
        const QString help = m_home->writeFile(m_home->workFolder() + "/Quillnote.html", "<p>");
        QCOMPARE(findHelpDocument(), help);
        TAboutForm dialog(nullptr);
        dialog.show();
        QStringList helpLinks;
        for (LinkLabel *link : dialog.findChildren<LinkLabel *>()) {
            if (link->text() == "Quillnote help") {
                QVERIFY(link->isActive());
                QTest::mouseClick(link, Qt::LeftButton);
            }
        }
        // Two links lead to the help, so the same address is recorded twice. The clicks on the
        // passive links above added nothing to the list.
        QCOMPARE(launcher.opened(), QStringList(2, QUrl::fromLocalFile(help).toString()));
    }

    void passiveLinkDoesNothing_data()
    {
        QTest::addColumn<QUrl>("address");
        QTest::newRow("no address") << QUrl();
        // Nothing is known about a mail handler until the desktop has been asked.
        QTest::newRow("mail") << QUrl("mailto:nobody@example.org");
    }

    void passiveLinkDoesNothing()
    {
        QFETCH(QUrl, address);
        FakeLauncher launcher;
        LinkLabel link("caption", address);
        link.show();
        QVERIFY(!link.isActive());
        QVERIFY(!link.font().underline());
        // The cursor is part of the check because a pointing hand would promise a link that does
        // nothing.
        QCOMPARE(link.cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(&link, Qt::LeftButton);

        QVERIFY(launcher.opened().isEmpty());
    }

    // The entry points show the dialog modally over their owner and leave nothing behind.
    void entryPointsShowModallyAndDestroy_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("Preferences") << "Preferences";
        QTest::newRow("Properties") << "Properties";
        QTest::newRow("About") << "About...";
    }

    void entryPointsShowModallyAndDestroy()
    {
        QFETCH(QString, title);
        TMainForm &frame = startFrame();
        TMainChildForm *document = newDocument("a b");
        QString shown;
        // This timer keeps running and closes any dialog it finds, which ends the blocking call
        // below. Its title is kept first, so an empty one means that no dialog appeared.
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start();

        if (title == "Preferences")
            frame.MainMenu_Optionen_EinstellungenKonfigurieren_OnClick();
        else if (title == "Properties")
            document->MainMenu_Datei_Statistik_OnClick();
        else
            TAboutForm::execute(&frame);

        QCOMPARE(shown, title);
        // The search goes through all descendants of the frame, so it also covers a dialog that
        // belongs to the document.
        QVERIFY(!frame.findChild<TPreferencesForm *>() && !frame.findChild<TStatisticsForm *>()
                && !frame.findChild<TAboutForm *>());
        QVERIFY(!isBusy());
    }

private:
    // Builds the text for a number from 1000 to 999999 with the separator of the system's locale.
    // The lower part is filled up to three digits: 1 and 234 give the text for 1234, and 2 and 5
    // would give the one for 2005.
    static QString localeGrouped(int thousands, int units)
    {
        return QStringLiteral("%1%2%3")
            .arg(thousands)
            .arg(QLocale::system().groupSeparator())
            .arg(units, 3, 10, QLatin1Char('0'));
    }
};

// The dialogs and the frame need the program's own application object before the first widget,
// which QTEST_MAIN would not create.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogs.moc"
