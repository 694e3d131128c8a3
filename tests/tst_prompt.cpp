/*
 * Puts the program's own prompts through real Qt dialogs and checks what each shows and answers,
 * along with one plain test of file filter conversion. A dialog call blocks in an event loop of
 * its own, so a test first queues a zero-delay lambda, which runs inside that loop, finds the
 * active modal widget, notes what it shows, works it and closes it. The call then returns and the
 * test compares the notes and the answer. The progress window is the exception: the test's own
 * loop drives it. The prompter is shared by the whole program, so these tests replace it and a
 * scope guard puts it back, even when a failed check returns early.
 */
#include "platform/ChecklistDialog.h"
#include "platform/PrintSetupDialog.h"
#include "platform/Prompt.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// Test data columns are stored and fetched through Qt's meta-type system, so a type declared here
// can stand in addColumn, QFETCH and QTEST.
Q_DECLARE_METATYPE(PromptButton)
Q_DECLARE_METATYPE(std::optional<int>)
using Ticks = QList<bool>;

namespace {

// Searches the top-level widgets for a progress dialog and asks for a visible one, since a
// QProgressDialog can exist for a while without being shown. Null means that none is up, which
// realProgress uses both to wait for the window and to check that it has gone.
QProgressDialog *progressWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QProgressDialog *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// The real dialogs, in place of the strict prompter of every test program, until the
// returned guard goes.
auto realPrompts()
{
    // setPrompter hands back the prompter it replaces. The guard keeps only that pointer and gives
    // it back when it goes, so the caller must hold the guard in a named variable: a discarded one
    // would restore the strict prompter at once.
    Prompter *const strict = setPrompter(nullptr);
    return qScopeGuard([strict] { setPrompter(strict); });
}

} // namespace

using Buttons = QList<QMessageBox::StandardButton>;

// Drives the real message boxes: a queued call finds the box once it is up and answers it.
class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    // The real file dialogs keep their history in Qt's own settings file: in test mode it
    // goes to a folder of Qt's for tests, never to the one every Qt program of the user reads.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs after the last test. It looks only at whether the file exists, so it needs a home
    // folder that had none before the run.
    void cleanupTestCase()
    {
        QVERIFY(!QFile::exists(QDir::homePath() + "/.config/QtProject.conf"));
    }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // The input alternates description and patterns, split by bars. Each pair becomes one Qt
        // filter: semicolons turn into spaces, pairs are joined by two semicolons, and *.* becomes
        // *, because Qt would otherwise leave out names without a dot.
        QTest::newRow("pairs") << "Text Files [*.txt]|*.txt;*.me|All Files... [*.*]|*.*"
                               << "Text Files [*.txt] (*.txt *.me);;All Files... [*.*] (*)";
        QTest::newRow("every file among other patterns")
            << "Some|*.c;*.*;*.h" << "Some (*.c * *.h)";
        // Only a pattern that is *.* as a whole is turned into *. One that merely contains it,
        // such as *.*.bak, keeps its dots.
        QTest::newRow("names with a dot in some part stay as written")
            << "Dotted|*.*.bak;a*.*" << "Dotted (*.*.bak a*.*)";
        // The third part, Odd, has no patterns after it, so it makes no filter and the pair before
        // it stays as it is.
        QTest::newRow("description without patterns dropped") << "Text|*.txt|Odd" << "Text (*.txt)";
        QTest::newRow("empty") << "" << "";
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        // QTEST compares with the named column of the current row, so the expected value needs no
        // fetch of its own.
        QTEST(qtFileFilter(filter), "qt");
    }

    // The real Open and Save dialogs list what the filter lets through.
    void realFileDialogLists_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("listed");

        const QString all = "All Files... [*.*]|*.*";
        // The same names that the test creates, in the order QString sorts them, capitals before
        // small letters, because the test sorts what it read before comparing. Three of the four
        // have no dot, which shows that *.* lets such names through.
        const QStringList everything{"Makefile", "README", "notes.txt", "quillnote"};
        QTest::newRow("Open, every file") << false << all << everything;
        QTest::newRow("Save, every file") << true << all << everything;
        QTest::newRow("Open, text files")
            << false << "Text Files [*.txt]|*.txt" << QStringList{"notes.txt"};
    }

    void realFileDialogLists()
    {
        QFETCH(bool, save);
        QFETCH(QString, filter);
        QFETCH(QStringList, listed);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char *name : {"Makefile", "README", "notes.txt", "quillnote"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Prompter *const strict = setPrompter(nullptr);
        const auto restore = qScopeGuard([strict] { setPrompter(strict); });

        QStringList shown;
        // The lambda captures by reference, which holds because the dialog call below does not
        // return before the dialog is closed, so the locals outlive it.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The folder is read in the background: wait until it has been.
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // Reads the file names afresh from the rows under the view's root index, which is the
            // folder on show. The list is cleared first, so a repeated read never counts a name
            // twice.
            const auto read = [&] {
                shown.clear();
                const QAbstractItemModel *model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                    shown.append(model->index(row, 0, view->rootIndex()).data().toString());
            };
            QDeadlineTimer limit(20000);
            // Handles events in slices of up to 50 ms, since the names found in the background
            // arrive as events. It stops as soon as enough rows are there, or after 20 seconds,
            // when the comparison at the end fails instead of the test hanging.
            while (view && shown.size() < listed.size() && !limit.hasExpired()) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                read();
            }
            // What the filter hides must not come in late either.
            QDeadlineTimer settle(300);
            // With the text filter one row is enough to end the loop above, so a file wrongly let
            // through could still be on its way. After 300 ms more, the second read would catch
            // it.
            while (view && !settle.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (view)
                read();
            // Ends the dialog without a choice, which lets the blocked call return an empty name.
            dialog->reject();
        });

        const FileDialogPrompt prompt{"Title", filter, folder.path(), QString()};
        const QString chosen =
            save ? prompter().saveFileName(prompt) : prompter().openFileName(prompt);

        QCOMPARE(chosen, QString());
        // The order of rows in the view is not what is tested, so both sides are compared sorted.
        shown.sort();
        QCOMPARE(shown, listed);
    }

    void realMessageBox_data()
    {
        // The flags travel as a plain int and are turned back with fromInt when the box is opened.
        QTest::addColumn<int>("buttons");
        // Each list is in rising order of enum value, because the test sorts the buttons it finds:
        // Ok is 0x400, Yes 0x4000, No 0x10000 and Cancel 0x400000. A new row must keep to this.
        QTest::addColumn<Buttons>("shown");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("press"); // a standard button, or NoButton for Escape
        QTest::addColumn<PromptButton>("answer");
        QTest::addColumn<QString>("text");

        const auto Ok = QMessageBox::Ok;
        const auto Cancel = QMessageBox::Cancel;
        QTest::newRow("OK and Cancel, OK pressed")
            << int(PromptButton::Ok | PromptButton::Cancel) << Buttons{Ok, Cancel} << int(Ok)
            << int(Ok) << PromptButton::Ok << "first\rsecond";
        QTest::newRow("OK and Cancel, Escape")
            << int(PromptButton::Ok | PromptButton::Cancel) << Buttons{Ok, Cancel} << int(Ok)
            << int(QMessageBox::NoButton) << PromptButton::Cancel << "first\rsecond";
        QTest::newRow("Yes, No and Cancel, No pressed")
            << int(PromptButton::Yes | PromptButton::No | PromptButton::Cancel)
            << Buttons{QMessageBox::Yes, QMessageBox::No, Cancel} << int(QMessageBox::Yes)
            << int(QMessageBox::No) << PromptButton::No << "first\rsecond";
        // A message box with a single button takes it as its escape button, so Escape answers Ok
        // here.
        QTest::newRow("OK alone, Escape") << int(PromptButton::Ok) << Buttons{Ok} << int(Ok)
                                          << int(QMessageBox::NoButton) << PromptButton::Ok
                                          << "first\rsecond";
        // A file name in a message is data, whatever it looks like.
        QTest::newRow("markup in a file name stays text")
            << int(PromptButton::Ok) << Buttons{Ok} << int(Ok) << int(Ok) << PromptButton::Ok
            << "The file \"/tmp/<b>x</b> &amp; y.txt\" has not been found.";
    }

    void realMessageBox()
    {
        // The real boxes, in place of the strict prompter of every test program.
        Prompter *const strict = setPrompter(nullptr);
        const auto restore = qScopeGuard([strict] { setPrompter(strict); });
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(QString, text);
        QString caption, shownText, readText;
        Buttons shown;
        int defaultButton = QMessageBox::NoButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                // Not modal: close whatever box is up so the test fails instead of hanging.
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (auto *stray = qobject_cast<QMessageBox *>(widget))
                        stray->done(0);
                }
                return;
            }
            // Everything is copied out now and compared after the box has closed. A QCOMPARE that
            // failed in here would return from the lambda alone, leaving the box open and
            // showMessage waiting.
            caption = box->windowTitle();
            shownText = box->text();
            // What the box shows is what a screen reader reads of its label.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                readText = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                shown.append(box->standardButton(button));
            defaultButton = box->standardButton(box->defaultButton());
            // NoButton in the press column stands for the Escape key; any other value names the
            // button to click.
            if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });

        // Blocks until the queued lambda has answered the box, so the locals it fills are ready on
        // the next line.
        const PromptButton answer = showMessage("Caption:", text, PromptIcon::Question,
                                                PromptButtons::fromInt(buttons));

        QCOMPARE(caption, "Caption:");
        // Carriage returns in the message must show as line breaks: "first\rsecond" is expected as
        // "first\nsecond".
        const QString lines = QString(text).replace('\r', '\n');
        QCOMPARE(shownText, lines);
        // In the markup row the label must still read <b>x</b> with its tags and &amp; as five
        // characters. Taken as rich text, it would read differently from the message.
        QCOMPARE(readText, lines);
        QCOMPARE(icon, QMessageBox::Question);
        // The order in which a box lists its buttons is no part of the test, so they are sorted to
        // match the rows.
        std::sort(shown.begin(), shown.end());
        QTEST(shown, "shown");
        QTEST(defaultButton, "defaultButton");
        QTEST(answer, "answer");
    }

    // The real progress window: nothing for short work; for long work a modal window after
    // half a second, which Escape, its Cancel button or closing it ends. The program goes on
    // handling its events meanwhile.
    void realProgress_data()
    {
        QTest::addColumn<int>("workMs");
        QTest::addColumn<QString>("cancelBy"); // empty: the work runs to its end
        // 100 ms stays well below the half second before the window appears, and 5000 ms well
        // above it. The long rows end soon after the window is up, since it is cancelled at first
        // sight.
        QTest::newRow("short work") << 100 << QString();
        QTest::newRow("Escape") << 5000 << "Escape";
        QTest::newRow("Cancel button") << 5000 << "Cancel";
        QTest::newRow("window closed") << 5000 << "close";
    }

    // Plays the part of the working program: it sleeps a little, reports how far it is and stops
    // when advance returns false. The window is looked for between two reports, not from a queued
    // lambda.
    void realProgress()
    {
        QFETCH(int, workMs);
        QFETCH(QString, cancelBy);
        const auto restore = realPrompts();
        bool timerRan = false;
        // qSleep handles no events, so in the short row this timer can fire only if the progress
        // object lets events through. That is how the test sees that the program stays responsive.
        QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
        // Declared after the guard and so destroyed before it: if a comparison below returns
        // early, the progress object goes first and the strict prompter comes back after it.
        std::unique_ptr<Progress> progress = prompter().progress({"Counting", "Counting..."});
        QElapsedTimer clock;
        clock.start();
        // Stays -1 as long as no window has been seen. Afterwards it holds the time of the first
        // sighting and keeps the window from being answered a second time.
        qint64 shownAfter = -1;
        bool goesOn = true;
        while (goesOn && clock.elapsed() < workMs) {
            QTest::qSleep(5);
            // Time serves as the amount of work: at 2500 of 5000 ms the work is half done. False
            // means that the user has cancelled.
            goesOn = progress->advance(clock.elapsed(), workMs, "Counting the words...");
            QProgressDialog *window = progressWindow();
            if (!window || shownAfter >= 0)
                continue;
            shownAfter = clock.elapsed();
            QCOMPARE(window->windowTitle(), "Counting");
            QCOMPARE(window->labelText(), "Counting the words...");
            QCOMPARE(window->windowModality(), Qt::ApplicationModal);
            if (cancelBy == "Escape")
                QTest::keyClick(window, Qt::Key_Escape);
            else if (cancelBy == "Cancel")
                window->findChild<QPushButton *>()->click();
            else
                window->close();
        }

        QVERIFY(timerRan);
        // Work that nobody cancels must leave the loop by its time, with advance still returning
        // true; a cancelled row must leave it by a false from advance.
        QCOMPARE(goesOn, cancelBy.isEmpty());
        QCOMPARE(shownAfter >= 0, !cancelBy.isEmpty());
        if (shownAfter >= 0)
            QVERIFY(shownAfter >= 500);
        // Destroying the progress object must take the window away. An override cursor applies to
        // the whole application, so one left over would outlast the work.
        progress.reset();
        QCOMPARE(progressWindow(), nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Print Setup chooses the printer, its paper and orientation; Cancel keeps them.
    void realPrintSetup_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void realPrintSetup()
    {
        QFETCH(bool, ok);
        const auto restore = realPrompts();
        QPrinter printer(QPrinter::HighResolution);
        // The start values, A4 and portrait, both differ from the A5 and landscape chosen in the
        // dialog. So a Cancel that still changed the printer would show, and so would an OK that
        // changed nothing.
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        QStringList offered;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<PrintSetupDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Some other dialog: closed, so that the test fails instead of hanging.
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            auto *printers = dialog->findChild<QComboBox *>("PrinterName");
            for (int i = 0; i < printers->count(); ++i)
                offered.append(printers->itemText(i));
            printers->setCurrentIndex(printers->findText(PrintSetupDialog::PdfFileEntry));
            auto *papers = dialog->findChild<QComboBox *>("PaperSize");
            // The entry is looked up by Qt's own name for A5. If the list lacked it, findText
            // would give -1, nothing would be selected and the paper check for OK would fail.
            papers->setCurrentIndex(papers->findText(QPageSize(QPageSize::A5).name()));
            dialog->findChild<QRadioButton *>("Landscape")->click();
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            // The paper and orientation are changed before either button is pressed, so the Cancel
            // row really has changes to throw away.
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });

        QCOMPARE(prompter().printerSetupDialog(printer), ok);

        // Must come before the next check, because last() may not be called on an empty list.
        QVERIFY(!offered.isEmpty());
        QCOMPARE(offered.last(), PrintSetupDialog::PdfFileEntry);
        QCOMPARE(printer.pageLayout().pageSize().id(), ok ? QPageSize::A5 : QPageSize::A4);
        QCOMPARE(printer.pageLayout().orientation(),
                 ok ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (ok)
            QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    }

    // The real number dialog: the field starts at the value and never gives a number beyond
    // the bounds, whatever is typed.
    void realNumberDialog_data()
    {
        QTest::addColumn<QString>("typed"); // empty: Escape
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<bool>("closedByReturn");
        QTest::newRow("Escape") << "" << std::optional<int>() << false;
        QTest::newRow("a number in range") << "7" << std::optional<int>(7) << true;
        // The first 9 is taken; the second would make 99, above the maximum of 12, and is refused.
        // The field still holds 9, which Return accepts.
        QTest::newRow("a digit too many is refused") << "99" << std::optional<int>(9) << true;
        // 0 is below the minimum of 3 but could be the start of a number, so the field shows it
        // while Return does not accept it. The dialog stays open until the Escape that follows,
        // and no number comes back.
        QTest::newRow("below the least is not taken") << "0" << std::optional<int>() << false;
    }

    void realNumberDialog()
    {
        Prompter *const strict = setPrompter(nullptr);
        const auto restore = qScopeGuard([strict] { setPrompter(strict); });
        QFETCH(QString, typed);
        QString caption, label;
        // -1 is none of the expected values, so the comparisons fail if the lambda never found the
        // dialog.
        int shownValue = -1, minimum = -1, maximum = -1;
        bool closedByReturn = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            label = dialog->labelText();
            shownValue = dialog->intValue();
            minimum = dialog->intMinimum();
            maximum = dialog->intMaximum();
            if (auto *field = dialog->findChild<QSpinBox *>(); field && !typed.isEmpty()) {
                // The field already holds 5. Selecting it makes the typed digits replace it;
                // otherwise a 7 would be tried as 57 or 75, both beyond 12.
                field->selectAll();
                QTest::keyClicks(field, typed);
                QTest::keyClick(field, Qt::Key_Return);
                // An accepted dialog is hidden at once, while its blocked call returns only after
                // this lambda, so its visibility already tells whether Return was taken.
                closedByReturn = !dialog->isVisible();
            }
            // A number the dialog did not take keeps it open, as Escape then ends it.
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });

        const std::optional<int> got =
            prompter().number({"Go to Line", "Line number (3 - 12):", 5, 3, 12});

        QCOMPARE(caption, "Go to Line");
        QCOMPARE(label, "Line number (3 - 12):");
        QCOMPARE(shownValue, 5);
        QCOMPARE(minimum, 3);
        QCOMPARE(maximum, 12);
        QFETCH(std::optional<int>, answer);
        // Presence is compared first, so the 0 used below for a missing number cannot pass for an
        // answer.
        QCOMPARE(got.has_value(), answer.has_value());
        QCOMPARE(got.value_or(0), answer.value_or(0));
        QTEST(closedByReturn, "closedByReturn");
    }

    // The real checklist: every line ticked at first; the keyboard ticks and unticks lines
    // and all of them at once, and chooses a button by its access key, Return (the first)
    // or Escape (the last).
    void realChecklist_data()
    {
        QTest::addColumn<QStringList>("keys"); // "Space", "Down", "Alt+A", "Alt+D", ...
        // The index into the button labels given to the call: 0 is Recover, 1 Discard and 2 Later.
        QTest::addColumn<int>("button");
        QTest::addColumn<Ticks>("ticked");
        QTest::newRow("Return") << QStringList{"Return"} << 0 << Ticks{true, true, true};
        QTest::newRow("Escape") << QStringList{"Escape"} << 2 << Ticks{true, true, true};
        // Down moves from the first line to the second, Space unticks it and Alt+D presses
        // Discard, leaving true, false, true.
        QTest::newRow("one line unticked, then the second button")
            << QStringList{"Down", "Space", "Alt+D"} << 1 << Ticks{true, false, true};
        // Alt+A unticks all three lines, Tab and End lead to the last one and Space ticks it
        // again. Return then presses the first button with false, false, true.
        QTest::newRow("none, then one again")
            << QStringList{"Alt+A", "Tab", "End", "Space", "Return"} << 0
            << Ticks{false, false, true};
        // The first Alt+A unticks every line and the second ticks them again, so Later returns the
        // ticks as they were at the start.
        QTest::newRow("none, then all again")
            << QStringList{"Alt+A", "Alt+A", "Alt+L"} << 2 << Ticks{true, true, true};
    }

    void realChecklist()
    {
        QFETCH(QStringList, keys);
        const auto restore = realPrompts();
        // Text that looks like markup or holds quotes must appear in the list exactly as given.
        const QStringList lines{"/home/me/<b>notes</b>.txt", "<Untitled>: \"Dear John\"", "/tmp/b"};
        QString caption, text;
        QStringList shown;
        Ticks tickedAtFirst;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<ChecklistDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    other->reject();
                return;
            }
            caption = dialog->windowTitle();
            text = dialog->findChild<QLabel *>()->text();
            auto *list = dialog->findChild<QListWidget *>("Checklist");
            for (int row = 0; row < list->count(); ++row) {
                shown.append(list->item(row)->text());
                tickedAtFirst.append(list->item(row)->checkState() == Qt::Checked);
            }
            // Access keys answer in the active window only.
            dialog->activateWindow();
            // If the window never becomes active the keys would go nowhere, so the dialog is
            // rejected and the call returns.
            if (!QTest::qWaitForWindowActive(dialog))
                return dialog->reject();
            for (const QString &key : std::as_const(keys)) {
                const QKeySequence sequence(key);
                // The focus is asked for anew with each key, because a key such as Tab moves it to
                // another widget.
                QTest::keyClick(QApplication::focusWidget(), sequence[0].key(),
                                sequence[0].keyboardModifiers());
                // A button's access key clicks it a moment later, as the eye can follow.
                if (sequence[0].keyboardModifiers() & Qt::AltModifier)
                    QTest::qWait(200);
            }
        });

        const ChecklistAnswer answer = prompter().checklist(
            {"Recover", "These\rdocuments", lines, {"&Recover", "&Discard", "&Later"}});

        QCOMPARE(caption, "Recover");
        QCOMPARE(text, "These\ndocuments");
        QCOMPARE(shown, lines);
        QCOMPARE(tickedAtFirst, (Ticks{true, true, true}));
        QTEST(answer.button, "button");
        QTEST(answer.ticked, "ticked");
        // Whichever way the dialog was answered, no modal window may be left to block the next
        // test.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The real font dialog starts with the font given; OK gives the font chosen in it,
    // Escape none.
    void realFontDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Escape") << false;
    }

    void realFontDialog()
    {
        QFETCH(bool, ok);
        const auto restore = realPrompts();
        const QStringList families = QFontDatabase::families();
        QVERIFY(!families.isEmpty());
        const QFont start(families.first(), 11);
        QString caption;
        QFont shown;
        // On a system with a single family the first and last are the same, but the sizes 11 and
        // 23 still tell the given font from the chosen one.
        const QFont chosen(families.last(), 23);
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            shown = dialog->currentFont();
            // The font is changed in the Escape row too, so that the row shows a changed choice
            // being dropped and not merely an untouched dialog.
            dialog->setCurrentFont(chosen);
            if (ok)
                dialog->accept();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });

        const std::optional<QFont> got = prompter().font({"Font", start});

        QCOMPARE(caption, "Font");
        // Only family and size are compared, as they are all that the test sets on its fonts.
        QCOMPARE(shown.family(), start.family());
        QCOMPARE(shown.pointSize(), 11);
        QCOMPARE(got.has_value(), ok);
        if (ok) {
            QCOMPARE(got->family(), chosen.family());
            QCOMPARE(got->pointSize(), 23);
        }
    }
};

// Makes the application object and runs the private slots as tests, pairing each with the slot of
// the same name ending in _data. The moc include must follow because the Q_OBJECT class is defined
// in this source and not in a header.
QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
