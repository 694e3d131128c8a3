#include "platform/ChecklistDialog.h"
#include "platform/PrintMargins.h"
#include "platform/PrintSetupDialog.h"
#include "platform/FileName.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(PromptButton)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(std::optional<int>)
using Ticks = QList<bool>;

namespace {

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
    Prompter *const strict = setPrompter(nullptr);
    return qScopeGuard([strict] { setPrompter(strict); });
}

// The child of that name of the file dialog on screen; without one the dialog is closed,
// so that the test fails instead of waiting.
template <typename Child> Child *fileDialogChild(const char *name)
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    Child *child = dialog ? dialog->findChild<Child *>(name) : nullptr;
    if (dialog && !child)
        dialog->reject();
    return child;
}

// Makes an empty file of that name, by its bytes, in the folder.
bool makeFileNamed(const QString &folder, const QByteArray &name)
{
    const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// The Print Setup dialog on the screen; some other dialog is closed, so that the test fails
// instead of hanging.
PrintSetupDialog *shownPrintSetup()
{
    auto *dialog = qobject_cast<PrintSetupDialog *>(QApplication::activeModalWidget());
    if (!dialog) {
        if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            other->reject();
    }
    return dialog;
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
    void cleanupTestCase()
    {
        QVERIFY(!QFile::exists(QDir::homePath() + "/.config/QtProject.conf"));
    }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("pairs") << "Text Files [*.txt]|*.txt;*.me|All Files... [*.*]|*.*"
                               << "Text Files [*.txt] (*.txt *.me);;All Files... [*.*] (*)";
        QTest::newRow("every file among other patterns")
            << "Some|*.c;*.*;*.h" << "Some (*.c * *.h)";
        QTest::newRow("names with a dot in some part stay as written")
            << "Dotted|*.*.bak;a*.*" << "Dotted (*.*.bak a*.*)";
        QTest::newRow("description without patterns dropped") << "Text|*.txt|Odd" << "Text (*.txt)";
        QTest::newRow("empty") << "" << "";
    }

    void fileFilter()
    {
        QFETCH(QString, filter);
        QTEST(qtFileFilter(filter), "qt");
    }

    // The real Open and Save dialogs list what the filter lets through.
    void realFileDialogLists_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("listed");

        const QString all = "All Files... [*.*]|*.*";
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
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The folder is read in the background: wait until it has been.
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            const auto read = [&] {
                shown.clear();
                const QAbstractItemModel *model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
                    shown.append(model->index(row, 0, view->rootIndex()).data().toString());
            };
            QDeadlineTimer limit(20000);
            while (view && shown.size() < listed.size() && !limit.hasExpired()) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                read();
            }
            // What the filter hides must not come in late either.
            QDeadlineTimer settle(300);
            while (view && !settle.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (view)
                read();
            dialog->reject();
        });

        const FileDialogPrompt prompt{"Title", filter, folder.path(), QString()};
        const QString chosen =
            save ? prompter().saveFileName(prompt) : prompter().openFileName(prompt);

        QCOMPARE(chosen, QString());
        shown.sort();
        QCOMPARE(shown, listed);
    }

    // The real Save dialog refuses a name in a folder that does not exist, itself: it says so
    // and stays open with the name as typed. Open keeps Qt's own rule, the file must exist.
    void realSaveDialogRefusesAMissingFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: none
        QTest::newRow("a folder that does not exist")
            << "missing/x.txt" << "The folder \"%1/missing\" does not exist.";
        QTest::newRow("a file in place of the folder")
            << "notes.txt/x.txt" << "The folder \"%1/notes.txt\" does not exist.";
        QTest::newRow("a full path into a missing folder")
            << "%1/a/b/x.txt" << "The folder \"%1/a/b\" does not exist.";
        QTest::newRow("a folder that exists") << "sub/x.txt" << "";
    }

    void realSaveDialogRefusesAMissingFolder()
    {
        const auto restore = realPrompts();
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        QFile notes(folder.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        refusal.replace("%1", folder.path());
        const QString name = QString(typed).replace("%1", folder.path());
        QStringList boxes;
        bool stayedOpen = false;
        QString fieldAfter;
        QTimer::singleShot(0, this, [&] {
            auto *field = fileDialogChild<QLineEdit>("fileNameEdit");
            if (!field)
                return;
            auto *dialog = qobject_cast<QDialog *>(field->window());
            field->setText(name);
            // A box the dialog puts up is read and closed once it is there.
            QTimer::singleShot(0, dialog, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    boxes.append(box->windowTitle() + ": " + box->text());
                    box->close();
                }
            });
            QTest::keyClick(field, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            fieldAfter = field->text();
            if (stayedOpen)
                dialog->reject();
        });

        const QString chosen =
            prompter().saveFileName({"Save as...", "All Files|*.*", folder.path(), QString()});

        if (refusal.isEmpty()) {
            QCOMPARE(boxes, QStringList());
            QCOMPARE(chosen, folder.filePath("sub/x.txt"));
            return;
        }
        QCOMPARE(boxes, QStringList{"Save as...: " + refusal});
        QVERIFY(stayedOpen);
        QCOMPARE(fieldAfter, name);
        QCOMPARE(chosen, QString());
    }

    // Qt's lists leave out names that are not UTF-8: the Open dialog lists such files of the
    // folder it shows in a list of its own, as the filter lets them through, shown with a
    // replacement mark; Return there opens the file by its own bytes.
    void realOpenDialogListsNamesThatAreNotUtf8_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QByteArray>("chosen"); // the name opened by Return in the list
        QTest::newRow("every file")
            << "All Files|*.*" << QStringList{"caf\uFFFD.txt", "x\uFFFD.bin"}
            << QByteArray("caf\xe9.txt");
        QTest::newRow("text files") << "Text Files|*.txt" << QStringList{"caf\uFFFD.txt"}
                                    << QByteArray("caf\xe9.txt");
        QTest::newRow("none of them") << "C Files|*.c" << QStringList() << QByteArray();
    }

    void realOpenDialogListsNamesThatAreNotUtf8()
    {
        const auto restore = realPrompts();
        QTemporaryDir folder;
        for (const QByteArray name : {"caf\xe9.txt", "x\xe9.bin", ".hidden\xe9.txt", "plain.txt"})
            QVERIFY(makeFileNamed(folder.path(), name));
        QCOMPARE(::mkdir((QFile::encodeName(folder.path()) + "/d\xe9.txt").constData(), 0755), 0);
        QFETCH(QByteArray, chosen);
        QStringList shown;
        QTimer::singleShot(0, this, [&] {
            auto *list = fileDialogChild<QListWidget>("foreignNames");
            if (!list)
                return;
            auto *dialog = qobject_cast<QDialog *>(list->window());
            for (int row = 0; row < list->count(); ++row)
                shown.append(list->item(row)->text());
            if (!list->isVisible() || list->count() == 0) {
                dialog->reject();
                return;
            }
            list->setFocus();
            list->setCurrentRow(0);
            QTest::keyClick(list, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });

        QFETCH(QString, filter);
        const QString got =
            prompter().openFileName({"Open File...", filter, folder.path(), QString()});

        QTEST(shown, "listed");
        QCOMPARE(fileNameBytes(got),
                 chosen.isEmpty() ? QByteArray() : QFile::encodeName(folder.path()) + '/' + chosen);
    }

    // A name to save under that is not UTF-8 is checked by its own bytes: the dialog asks
    // before it replaces such a file, and gives the name back as it is.
    void realSaveDialogTakesANameThatIsNotUtf8_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("a new file") << false << QMessageBox::NoButton << true;
        QTest::newRow("an existing one, replaced") << true << QMessageBox::Yes << true;
        QTest::newRow("an existing one, kept") << true << QMessageBox::No << false;
    }

    void realSaveDialogTakesANameThatIsNotUtf8()
    {
        const auto restore = realPrompts();
        QTemporaryDir folder;
        QFETCH(bool, exists);
        if (exists)
            QVERIFY(makeFileNamed(folder.path(), "caf\xe9.txt"));
        const QString name = fileNameFromBytes("caf\xe9.txt");
        QFETCH(QMessageBox::StandardButton, answer);
        QStringList boxes;
        QTimer::singleShot(0, this, [&] {
            auto *field = fileDialogChild<QLineEdit>("fileNameEdit");
            if (!field)
                return;
            auto *dialog = qobject_cast<QDialog *>(field->window());
            QTimer::singleShot(0, dialog, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    boxes.append(box->text());
                    box->button(answer)->click();
                }
            });
            QTest::keyClick(field, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });

        const QString got =
            prompter().saveFileName({"Save as...", "All Files|*.*", folder.path(), name});

        const QString replace = "caf\uFFFD.txt already exists.\nDo you want to replace it?";
        QCOMPARE(boxes, exists ? QStringList{replace} : QStringList());
        QFETCH(bool, chosen);
        QCOMPARE(got, chosen ? folder.path() + '/' + name : QString());
    }

    void realMessageBox_data()
    {
        QTest::addColumn<int>("buttons");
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
            caption = box->windowTitle();
            shownText = box->text();
            // What the box shows is what a screen reader reads of its label.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                readText = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            icon = box->icon();
            for (QAbstractButton *button : box->buttons())
                shown.append(box->standardButton(button));
            defaultButton = box->standardButton(box->defaultButton());
            if (press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(press))->click();
        });

        const PromptButton answer = showMessage("Caption:", text, PromptIcon::Question,
                                                PromptButtons::fromInt(buttons));

        QCOMPARE(caption, "Caption:");
        const QString lines = QString(text).replace('\r', '\n');
        QCOMPARE(shownText, lines);
        QCOMPARE(readText, lines);
        QCOMPARE(icon, QMessageBox::Question);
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
        QTest::newRow("short work") << 100 << QString();
        QTest::newRow("Escape") << 5000 << "Escape";
        QTest::newRow("Cancel button") << 5000 << "Cancel";
        QTest::newRow("window closed") << 5000 << "close";
    }

    void realProgress()
    {
        QFETCH(int, workMs);
        QFETCH(QString, cancelBy);
        const auto restore = realPrompts();
        bool timerRan = false;
        QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
        std::unique_ptr<Progress> progress = prompter().progress({"Counting", "Counting..."});
        QElapsedTimer clock;
        clock.start();
        qint64 shownAfter = -1;
        bool goesOn = true;
        while (goesOn && clock.elapsed() < workMs) {
            QTest::qSleep(5);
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
        QCOMPARE(goesOn, cancelBy.isEmpty());
        QCOMPARE(shownAfter >= 0, !cancelBy.isEmpty());
        if (shownAfter >= 0)
            QVERIFY(shownAfter >= 500);
        progress.reset();
        QCOMPARE(progressWindow(), nullptr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The print dialog proposes the file it is given for printing to a PDF file.
    void realPrintDialogProposesThePdfFile()
    {
        const auto restore = realPrompts();
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("1 - /srv/notes/letter.txt"));
        QString proposed = QStringLiteral("no print dialog");
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *file = dialog->findChild<QLineEdit *>("filename"))
                proposed = file->text();
            dialog->reject();
        });

        QVERIFY(!prompter().printDialog(printer, QStringLiteral("/srv/notes/letter.pdf")));
        QCOMPARE(proposed, "/srv/notes/letter.pdf");
    }

    // Print Setup shows the printer's margins and sets them on OK.
    void realPrintSetupMargins_data() { realPrintSetup_data(); }

    void realPrintSetupMargins()
    {
        QFETCH(bool, ok);
        const auto restore = realPrompts();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageMargins(QMarginsF(12, 13, 14, 15), QPageLayout::Millimeter);
        QList<int> shown;
        QTimer::singleShot(0, this, [&] {
            PrintSetupDialog *dialog = shownPrintSetup();
            if (!dialog)
                return;
            for (const char *name : {"LeftMargin", "TopMargin", "RightMargin", "BottomMargin"}) {
                auto *margin = dialog->findChild<QSpinBox *>(name);
                shown.append(margin ? margin->value() : -1);
                if (margin)
                    margin->setValue(30);
            }
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });

        QCOMPARE(prompter().printerSetupDialog(printer), ok);

        QCOMPARE(shown, QList<int>({12, 13, 14, 15}));
        const PrintMargins expected =
            ok ? PrintMargins{30, 30, 30, 30} : PrintMargins{12, 13, 14, 15};
        QCOMPARE(printMarginsOf(printer.pageLayout()), expected);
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
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        QStringList offered;
        QTimer::singleShot(0, this, [&] {
            PrintSetupDialog *dialog = shownPrintSetup();
            if (!dialog)
                return;
            auto *printers = dialog->findChild<QComboBox *>("PrinterName");
            for (int i = 0; i < printers->count(); ++i)
                offered.append(printers->itemText(i));
            printers->setCurrentIndex(printers->findText(PrintSetupDialog::PdfFileEntry));
            auto *papers = dialog->findChild<QComboBox *>("PaperSize");
            papers->setCurrentIndex(papers->findText(QPageSize(QPageSize::A5).name()));
            dialog->findChild<QRadioButton *>("Landscape")->click();
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });

        QCOMPARE(prompter().printerSetupDialog(printer), ok);

        QVERIFY(!offered.isEmpty());
        QCOMPARE(offered.last(), PrintSetupDialog::PdfFileEntry);
        QCOMPARE(printer.pageLayout().pageSize().id(), ok ? QPageSize::A5 : QPageSize::A4);
        QCOMPARE(printer.pageLayout().orientation(),
                 ok ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (ok)
            QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    }

    // The real number dialog: the field starts at the value and takes what is typed as it
    // is; a number beyond the bounds is refused in the dialog, which says which it takes,
    // never cut to one it would take.
    void realNumberDialog_data()
    {
        QTest::addColumn<QString>("typed"); // empty: Escape
        QTest::addColumn<std::optional<int>>("answer");
        QTest::addColumn<bool>("closedByReturn");
        QTest::newRow("Escape") << "" << std::optional<int>() << false;
        QTest::newRow("a number in range") << "7" << std::optional<int>(7) << true;
        QTest::newRow("the greatest") << "12" << std::optional<int>(12) << true;
        QTest::newRow("blanks around it") << " 4 " << std::optional<int>(4) << true;
        QTest::newRow("a digit too many is refused") << "99" << std::optional<int>() << false;
        QTest::newRow("far beyond is refused") << "999999" << std::optional<int>() << false;
        QTest::newRow("beyond any int is refused")
            << "99999999999999999999" << std::optional<int>() << false;
        QTest::newRow("a negative number is refused") << "-5" << std::optional<int>() << false;
        QTest::newRow("below the least is refused") << "0" << std::optional<int>() << false;
        QTest::newRow("no number is refused") << "five" << std::optional<int>() << false;
    }

    void realNumberDialog()
    {
        const auto restore = realPrompts();
        QFETCH(QString, typed);
        QString caption, label, shownValue, fieldAfter;
        QStringList refusal;
        bool closedByReturn = false;
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *field = dialog ? dialog->findChild<QLineEdit *>() : nullptr;
            if (!field)
                return;
            caption = dialog->windowTitle();
            for (const QLabel *text : dialog->findChildren<QLabel *>()) {
                if (text->buddy())
                    label = text->text();
            }
            shownValue = field->text();
            if (!typed.isEmpty()) {
                field->selectAll();
                QTest::keyClicks(field, typed);
                fieldAfter = field->text();
                QTest::keyClick(field, Qt::Key_Return);
                closedByReturn = !dialog->isVisible();
            }
            // A number the dialog did not take keeps it open and says why; Escape ends it.
            if (dialog->isVisible()) {
                for (const QLabel *text : dialog->findChildren<QLabel *>()) {
                    if (text->isVisible() && !text->buddy())
                        refusal.append(text->text());
                }
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });

        const std::optional<int> got =
            prompter().number({"Go to Line", "Line number (3 - 12):", 5, 3, 12});

        QCOMPARE(caption, "Go to Line");
        QCOMPARE(label, "Line number (3 - 12):");
        QCOMPARE(shownValue, "5");
        QFETCH(std::optional<int>, answer);
        QCOMPARE(got.has_value(), answer.has_value());
        QCOMPARE(got.value_or(0), answer.value_or(0));
        QTEST(closedByReturn, "closedByReturn");
        if (typed.isEmpty())
            return;
        // What was typed stands as it was typed.
        QCOMPARE(fieldAfter, typed);
        if (!answer)
            QCOMPARE(refusal, QStringList{"Type a number from 3 to 12."});
    }

    // The real list dialog is worked with the keyboard: the entry asked for is current,
    // the arrows and typed letters move, Return chooses, Escape cancels.
    void realChoiceDialog_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<int>>("answer");
        QTest::newRow("Return takes the current one") << QList<int>{Qt::Key_Return} << ""
                                                      << std::optional<int>(2);
        QTest::newRow("down, then Return")
            << QList<int>{Qt::Key_Down, Qt::Key_Return} << "" << std::optional<int>(3);
        QTest::newRow("to the end") << QList<int>{Qt::Key_End, Qt::Key_Return} << ""
                                    << std::optional<int>(11);
        QTest::newRow("its number typed") << QList<int>{Qt::Key_Return} << "11"
                                          << std::optional<int>(10);
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << "" << std::optional<int>();
    }

    void realChoiceDialog()
    {
        const auto restore = realPrompts();
        QFETCH(QList<int>, keys);
        QFETCH(QString, typed);
        QString caption;
        bool listHasFocus = false;
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *list = dialog ? dialog->findChild<QListView *>() : nullptr;
            if (!list)
                return;
            caption = dialog->windowTitle();
            listHasFocus = dialog->focusWidget() == list;
            if (!typed.isEmpty())
                QTest::keyClicks(list, typed);
            for (const int key : keys)
                QTest::keyClick(list, Qt::Key(key));
            if (dialog->isVisible())
                dialog->close();
        });

        QStringList entries;
        for (int i = 1; i <= 12; ++i)
            entries.append(QStringLiteral("%1 document").arg(i));
        const std::optional<int> got =
            prompter().choice({"Select Window", "&Select a window:", entries, 2});

        QCOMPARE(caption, "Select Window");
        QVERIFY(listHasFocus);
        QFETCH(std::optional<int>, answer);
        QCOMPARE(got.has_value(), answer.has_value());
        QCOMPARE(got.value_or(-1), answer.value_or(-1));
    }

    // Up and Down step through the numbers the dialog takes, and stop at its bounds.
    void realNumberDialogSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("answer");
        QTest::newRow("up") << 5 << QList<int>{Qt::Key_Up, Qt::Key_Up} << 7;
        QTest::newRow("down") << 5 << QList<int>{Qt::Key_Down} << 4;
        QTest::newRow("up stops at the greatest") << 11 << QList<int>{Qt::Key_Up, Qt::Key_Up} << 12;
        QTest::newRow("down stops at the least") << 3 << QList<int>{Qt::Key_Down} << 3;
    }

    void realNumberDialogSteps()
    {
        const auto restore = realPrompts();
        QFETCH(QList<int>, keys);
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *field = dialog ? dialog->findChild<QLineEdit *>() : nullptr;
            if (!field)
                return;
            for (const int key : keys)
                QTest::keyClick(field, Qt::Key(key));
            QTest::keyClick(field, Qt::Key_Return);
        });
        QFETCH(int, start);
        const std::optional<int> got = prompter().number({"Go to Line", "Line:", start, 3, 12});
        QVERIFY(got);
        QTEST(*got, "answer");
    }

    // The real checklist: every line ticked at first; the keyboard ticks and unticks lines
    // and all of them at once, and chooses a button by its access key, Return (the first)
    // or Escape (the last).
    void realChecklist_data()
    {
        QTest::addColumn<QStringList>("keys"); // "Space", "Down", "Alt+A", "Alt+D", ...
        QTest::addColumn<int>("button");
        QTest::addColumn<Ticks>("ticked");
        QTest::newRow("Return") << QStringList{"Return"} << 0 << Ticks{true, true, true};
        QTest::newRow("Escape") << QStringList{"Escape"} << 2 << Ticks{true, true, true};
        QTest::newRow("one line unticked, then the second button")
            << QStringList{"Down", "Space", "Alt+D"} << 1 << Ticks{true, false, true};
        QTest::newRow("none, then one again")
            << QStringList{"Alt+A", "Tab", "End", "Space", "Return"} << 0
            << Ticks{false, false, true};
        QTest::newRow("none, then all again")
            << QStringList{"Alt+A", "Alt+A", "Alt+L"} << 2 << Ticks{true, true, true};
    }

    void realChecklist()
    {
        QFETCH(QStringList, keys);
        const auto restore = realPrompts();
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
            if (!QTest::qWaitForWindowActive(dialog))
                return dialog->reject();
            for (const QString &key : std::as_const(keys)) {
                const QKeySequence sequence(key);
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
        const QFont chosen(families.last(), 23);
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            shown = dialog->currentFont();
            dialog->setCurrentFont(chosen);
            if (ok)
                dialog->accept();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });

        const std::optional<QFont> got = prompter().font({"Font", start});

        QCOMPARE(caption, "Font");
        QCOMPARE(shown.family(), start.family());
        QCOMPARE(shown.pointSize(), 11);
        QCOMPARE(got.has_value(), ok);
        if (ok) {
            QCOMPARE(got->family(), chosen.family());
            QCOMPARE(got->pointSize(), 23);
        }
    }

};

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
