#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "document/TextDocument.h"
#include "platform/Errors.h"
#include "platform/FileName.h"

#include "ScriptedPrompter.h"
#include "SpecialFiles.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

QStringList tabTexts(const TMainForm &frame)
{
    QStringList texts;
    for (int i = 0; i < frame.pageControl()->count(); ++i)
        texts.append(frame.pageControl()->tabText(i));
    return texts;
}

QList<int> tabTags(const TMainForm &frame)
{
    QList<int> tags;
    for (int i = 0; i < frame.pageControl()->count(); ++i)
        tags.append(frame.pageControl()->tabData(i).toInt());
    return tags;
}

// The content of the file of these bytes.
QByteArray fileBytes(const QByteArray &name)
{
    QFile file;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// A text read in several pieces: a read that shows its progress between them.
QByteArray manyPieces()
{
    return QByteArray(63, 'x').append('\n').repeated(3 * 1024 * 1024 / 64);
}

} // namespace

Q_DECLARE_METATYPE(PromptButton)

/// New, Open and the command line, on a frame started over a private settings file.
class TestDocuments : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;

    // A frame created and shown, but not yet activated: the first activation opens the
    // command line's files.
    TMainForm &createFrame(const QByteArray &settings = "[General]\n",
                           const QStringList &arguments = {})
    {
        m_frame = startTestFrame(*m_home, settings, arguments, false);
        return *m_frame;
    }

    TMainForm &startFrame(const QByteArray &settings = "[General]\n")
    {
        TMainForm &frame = createFrame(settings);
        frame.OnActivate();
        return frame;
    }

    QString writeDocument(const QString &name, const QByteArray &content)
    {
        return m_home->writeFile(m_home->workFolder() + '/' + name, content);
    }

private slots:
    void init() { m_home = std::make_unique<TempHome>(); }

    void cleanup()
    {
        m_frame.reset();
        m_home.reset();
    }

    void newDocumentsAreNumberedAndTabbed()
    {
        TMainForm &frame = startFrame();
        for (int i = 0; i < 3; ++i)
            frame.action("MainMenu_Datei_Neu")->trigger();

        QCOMPARE(tabTexts(frame), QStringList(3, "<Untitled>"));
        QCOMPARE(tabTags(frame), (QList<int>{1, 2, 3}));
        QCOMPARE(frame.pageControl()->currentIndex(), 2);
        QCOMPARE(frame.documents().size(), 3);
        QCOMPARE(frame.activeDocument(), frame.documents().last());
        QCOMPARE(frame.activeDocument()->tag(), 3);
        for (TMainChildForm *document : frame.documents()) {
            QCOMPARE(document->caption(), "<Untitled>");
            QVERIFY(!document->statusBar()->isSingleTextShown());
        }
        QVERIFY(frame.menu("MainMenu_Fenster")->menuAction()->isVisible());
        QVERIFY(frame.action("Button_Einfuegen")->isEnabled());
        QVERIFY(!frame.action("Button_Kopieren")->isEnabled());
    }

    void openShowsTheFile()
    {
        TMainForm &frame = startFrame();
        const QString path = writeDocument("notes.txt", "first\r\nsecond\r\n");
        ScriptedPrompter prompts;
        prompts.answerFile(path);

        frame.action("MainMenu_Datei_Oeffnen")->trigger();

        QVERIFY(prompts.allAnswered());
        TMainChildForm *document = frame.activeDocument();
        QVERIFY(document);
        QCOMPARE(document->caption(), path);
        QCOMPARE(document->tag(), 1);
        QCOMPARE(tabTexts(frame), QStringList{"notes.txt"});
        QCOMPARE(document->richEdit()->buffer().text(), "first\nsecond\n");
        QVERIFY(!document->richEdit()->isModified());
        QVERIFY(!document->statusBar()->isSingleTextShown());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Unchanged");
        QVERIFY(!frame.action("Button_Speichern")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void emptyFileOpensEmptyAndUnchanged()
    {
        TMainForm &frame = startFrame();
        frame.OpenDocumentFile(writeDocument("empty.txt", ""));
        QCOMPARE(frame.activeDocument()->richEdit()->buffer().text(), QString());
        QVERIFY(!frame.activeDocument()->richEdit()->isModified());
    }

    // A file with NUL characters is opened, with a word that it looks binary; text in
    // UTF-16 has NUL bytes, but no NUL characters.
    void binaryFileIsAnnounced_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("announced");

        QTest::newRow("program") << QByteArray("\x7F" "ELF\x02\x01\0\0\r\n\xFF\n", 13) << true;
        QTest::newRow("NUL in UTF-8 text") << QByteArray("text\0text\n", 10) << true;
        QTest::newRow("UTF-16 text") << QByteArray("\xFF\xFEt\0x\0t\0\n\0", 10) << false;
        QTest::newRow("plain text") << QByteArray("text\n") << false;
    }

    void binaryFileIsAnnounced()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, announced);
        TMainForm &frame = startFrame();
        const QString path = writeDocument("file.bin", bytes);
        ScriptedPrompter prompts;
        if (announced)
            prompts.answer(PromptButton::Ok);

        frame.OpenDocumentFile(path);

        QVERIFY(prompts.allAnswered());
        QCOMPARE(frame.documents().size(), 1);
        QCOMPARE(frame.activeDocument()->caption(), path);
        const TMainChildForm *document = frame.activeDocument();
        QCOMPARE(document->richEdit()->buffer().fileContent(document->document()->format()), bytes);
        if (announced) {
            const MessagePrompt &box = prompts.asked.first();
            QCOMPARE(box.caption, "Warning:");
            QCOMPARE(box.text, "The file \"" + path
                                   + "\" looks like a binary file: it holds NUL characters.\r"
                                     "It is shown as text; the bytes you do not edit are saved "
                                     "as they are.");
            QCOMPARE(box.icon, PromptIcon::Warning);
            QCOMPARE(box.buttons, PromptButtons(PromptButton::Ok));
        }
    }

    // A copy of the content that an in-place save kept and never removed is announced when
    // the file is opened, and opened as well on Yes.
    void unfinishedSaveIsAnnounced_data()
    {
        QTest::addColumn<PromptButton>("answer");
        QTest::newRow("opened") << PromptButton::Yes;
        QTest::newRow("left") << PromptButton::No;
    }

    void unfinishedSaveIsAnnounced()
    {
        QFETCH(PromptButton, answer);
        TMainForm &frame = startFrame();
        const QString path = writeDocument("notes.txt", "new and torn");
        const QString backup = writeDocument(".notes.txt.quillnote-backup", "old and whole\n");
        ScriptedPrompter prompts;
        prompts.answer(answer);

        frame.OpenDocumentFile(path);

        QVERIFY(prompts.allAnswered());
        const MessagePrompt &box = prompts.asked.first();
        QCOMPARE(box.caption, "Warning:");
        QCOMPARE(box.text, "The last save of \"" + path
                               + "\" did not finish: the file may be incomplete.\rIts content "
                                 "from before that save is kept in \""
                               + backup + "\".\rDo you want to open that copy as well?");
        QCOMPARE(box.buttons, PromptButton::Yes | PromptButton::No);
        QStringList captions;
        for (const TMainChildForm *document : frame.documents())
            captions << document->caption();
        const QStringList expected =
            answer == PromptButton::Yes ? QStringList{path, backup} : QStringList{path};
        QCOMPARE(captions, expected);
        QCOMPARE(frame.documents().first()->richEdit()->buffer().text(), "new and torn");
        QCOMPARE(m_home->readFile(backup), "old and whole\n");
    }

    void sameFileTwiceGivesTwoIndependentDocuments()
    {
        TMainForm &frame = startFrame();
        const QString path = writeDocument("a.txt", "text");
        frame.OpenDocumentFile(path);
        frame.OpenDocumentFile(path);
        QCOMPARE(tabTexts(frame), (QStringList{"a.txt", "a.txt"}));
        frame.documents().first()->richEdit()->buffer().setText("changed");
        QCOMPARE(frame.documents().last()->richEdit()->buffer().text(), "text");
    }

    void readOnlyFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("preference on") << QByteArray("[General]\nOpenAsReadOnlyIfIsReadOnly=1\n")
                                       << true;
        QTest::newRow("preference off") << QByteArray("[General]\n") << false;
    }

    void readOnlyFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, readOnly);
        TMainForm &frame = startFrame(settings);
        const QString path = writeDocument("locked.txt", "text");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

        frame.OpenDocumentFile(path);

        TMainChildForm *document = frame.activeDocument();
        QCOMPARE(document->richEdit()->isReadOnly(), readOnly);
        QCOMPARE(document->action("MainMenu_Bearbeiten_NurLesenZulassen")->isChecked(), readOnly);
    }

    void openDialogStartingPoint_data()
    {
        QTest::addColumn<QString>("active"); // "saved", "untitled", "deleted" or "none"
        QTest::newRow("saved document") << "saved";
        QTest::newRow("untitled document") << "untitled";
        QTest::newRow("deleted file") << "deleted";
        QTest::newRow("no document") << "none";
    }

    void openDialogStartingPoint()
    {
        QFETCH(QString, active);
        TMainForm &frame = startFrame("[Open]\nFilter=Mine|*.mine\n");
        const QString path = writeDocument("sub/doc.txt", "x");
        if (active != "none" && active != "untitled")
            frame.OpenDocumentFile(path);
        if (active == "untitled")
            frame.MainMenu_Datei_Neu_OnClick();
        if (active == "deleted")
            QFile::remove(path);
        ScriptedPrompter prompts;
        prompts.answerFile(QString()); // Cancel

        frame.MainMenu_Datei_Oeffnen_OnClick();

        QVERIFY(prompts.allAnswered());
        const FileDialogPrompt &dialog = prompts.fileDialogs.first();
        QCOMPARE(dialog.title, "Open File...");
        QCOMPARE(dialog.filter, "Mine|*.mine");
        if (active == "saved") {
            QCOMPARE(dialog.folder, m_home->workFolder() + "/sub/");
            QCOMPARE(dialog.fileName, "doc.txt");
        } else {
            QCOMPARE(dialog.folder, QCoreApplication::applicationDirPath() + '/');
            QCOMPARE(dialog.fileName, QString());
        }
        QCOMPARE(frame.documents().size(), active == "none" ? 0 : 1);
    }

    void missingFileIsReported()
    {
        TMainForm &frame = startFrame();
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        const QString path = m_home->workFolder() + "/gone.txt";

        frame.OpenDocumentFile(path);

        QVERIFY(prompts.allAnswered());
        const MessagePrompt &box = prompts.asked.first();
        QCOMPARE(box.caption, "Error:");
        QCOMPARE(box.text, "The file \"" + path + "\" has not been found.");
        QCOMPARE(box.icon, PromptIcon::Error);
        QVERIFY(frame.documents().isEmpty());
        frame.MainMenu_Datei_Neu_OnClick();
        QCOMPARE(frame.activeDocument()->tag(), 1);
    }

    // Only a regular file is opened: anything else chosen in the Open dialog is named in a
    // message, and nothing waits on it or reads it.
    void onlyRegularFilesOpen_data()
    {
        QTest::addColumn<QString>("name"); // in the working folder, or a full path
        QTest::addColumn<QString>("what");

        QTest::newRow("folder") << "folder" << "a folder";
        QTest::newRow("named pipe") << "pipe" << "a named pipe";
        QTest::newRow("device") << "/dev/null" << "a device";
        QTest::newRow("socket") << "socket" << "a socket";
    }

    void onlyRegularFilesOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, what);
        const QString folder = m_home->workFolder();
        QVERIFY(QDir(folder).mkdir("folder"));
        const QString pipe = makeNamedPipe(folder + "/pipe");
        const BoundSocket socket(folder + "/socket");
        const PipeUnblocker unblocker(pipe);
        const QString path = name.startsWith('/') ? name : folder + '/' + name;
        TMainForm &frame = startFrame();
        ScriptedPrompter prompts;
        prompts.answerFile(path);
        prompts.answer(PromptButton::Ok);

        frame.action("MainMenu_Datei_Oeffnen")->trigger();

        QVERIFY(prompts.allAnswered());
        const MessagePrompt &box = prompts.asked.first();
        QCOMPARE(box.caption, "Error:");
        QCOMPARE(box.text, "Cannot open \"" + path + "\": it is " + what + ", not a regular file.");
        QCOMPARE(box.icon, PromptIcon::Error);
        QCOMPARE(box.buttons, PromptButton::Ok);
        QVERIFY(frame.documents().isEmpty());
        QCOMPARE(frame.pageControl()->count(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    void unreadableFileLeavesNoWindow()
    {
        TMainForm &frame = startFrame();
        // Too large to hold: the load fails the way an unreadable file's does, for any user.
        QFile big(m_home->workFolder() + "/big.txt");
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(3LL << 30));
        big.close();
        try {
            frame.OpenDocumentFile(big.fileName());
            QFAIL("a file too large to hold was opened");
        } catch (const QuillnoteError &error) {
            QCOMPARE(error.message(), "The file \"" + big.fileName() + "\" is too large to open.");
        }
        QTRY_VERIFY(frame.documents().isEmpty());
        QCOMPARE(frame.pageControl()->count(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // A regular file whose reading waits for what is still to come (the kernel's messages,
    // as they are logged) is refused with a message instead of holding the program.
    void fileWhoseReadingWaits()
    {
        const QString kmsg = "/proc/kmsg";
        if (!QFileInfo(kmsg).isReadable())
            QSKIP("/proc/kmsg is readable by root alone");
        TMainForm &frame = startFrame();
        try {
            frame.OpenDocumentFile(kmsg);
            QFAIL("a file that never ends was opened");
        } catch (const QuillnoteError &error) {
            QCOMPARE(error.message(), "The file \"/proc/kmsg\" cannot be opened: reading it would "
                                      "wait for data that may never come.");
        }
        QTRY_VERIFY(frame.documents().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("captions"); // relative to the working folder

        const QByteArray newDoc = "[General]\nStartWithNewDoc=1\n";
        QTest::newRow("split name joined")
            << QStringList{"my", "long", "name.txt"} << QByteArray("[General]\n")
            << QStringList{"my long name.txt"};
        QTest::newRow("new document when nothing opened")
            << QStringList{} << newDoc << QStringList{"<Untitled>"};
        QTest::newRow("no new document once a file opened")
            << QStringList{"plain.txt"} << newDoc << QStringList{"plain.txt"};
        QTest::newRow("unknown names ignored, then the new document")
            << QStringList{"nothing", "here"} << newDoc << QStringList{"<Untitled>"};
        QTest::newRow("no regular file ignored")
            << QStringList{"pipe", "folder", "/dev/null", "plain.txt"}
            << QByteArray("[General]\n") << QStringList{"plain.txt"};
        QTest::newRow("no new document unless asked")
            << QStringList{} << QByteArray("[General]\n") << QStringList{};
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, captions);
        writeDocument("my long name.txt", "joined");
        writeDocument("plain.txt", "plain");
        QVERIFY(QDir(m_home->workFolder()).mkdir("folder"));
        const PipeUnblocker unblocker(makeNamedPipe(m_home->workFolder() + "/pipe"));
        ScriptedPrompter prompts;
        TMainForm &frame = createFrame(settings, arguments);

        frame.OnActivate();
        frame.OnActivate(); // later activations open nothing again

        QStringList expected;
        for (const QString &caption : captions)
            expected.append(caption == "<Untitled>" ? caption : QDir::currentPath() + '/' + caption);
        QStringList shown;
        for (TMainChildForm *document : frame.documents())
            shown.append(document->caption());
        QCOMPARE(shown, expected);
        QVERIFY(prompts.allAnswered());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A file whose name is not UTF-8 ("caf\xe9.txt") opens from the command line and the
    // Open dialog, shows with a replacement mark in its tab, caption and window title, and
    // saves, by Save and by Save As of its own name, under its own bytes: no other file ever
    // appears beside it. The Reopen list gives it back after a new start.
    void nameThatIsNotUtf8()
    {
        const QByteArray folder = QFile::encodeName(m_home->workFolder());
        const int fd =
            ::open((folder + "/caf\xe9.txt").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "one\n", 4), ssize_t(4));
        ::close(fd);
        const QString name = fileNameFromBytes("caf\xe9.txt");
        const QString path = m_home->workFolder() + '/' + name;
        const auto folderHolds = [&] {
            QList<QByteArray> entries = folderEntries(m_home->workFolder());
            std::sort(entries.begin(), entries.end());
            return entries;
        };
        const QList<QByteArray> before{"Quillnote.ini", "caf\xe9.txt"};
        ScriptedPrompter prompts;
        TMainForm &frame = createFrame("[General]\n", {name});
        frame.OnActivate();

        QCOMPARE(frame.documents().size(), 1);
        TMainChildForm *document = frame.activeDocument();
        QCOMPARE(document->document()->path(), path);
        QCOMPARE(document->caption(), m_home->workFolder() + "/caf\uFFFD.txt");
        QCOMPARE(tabTexts(frame), QStringList{"caf\uFFFD.txt"});
        QCOMPARE(document->parentWidget()->windowTitle(), document->caption());
        QCOMPARE(document->richEdit()->buffer().text(), "one\n");

        document->richEdit()->setSelText("two ");
        document->RichEdit_OnChange();
        document->MainMenu_Datei_Speichern_OnClick();
        QCOMPARE(fileBytes(folder + "/caf\xe9.txt"), QByteArray("two one\n"));
        QCOMPARE(folderHolds(), before);

        // Save As starts on the file's own name and takes it back as it is.
        prompts.answerFile(path);
        document->MainMenu_Datei_SpeichernUnter_OnClick();
        QCOMPARE(prompts.fileDialogs.last().fileName, name);
        QCOMPARE(fileBytes(folder + "/caf\xe9.txt"), QByteArray("two one\n"));
        QCOMPARE(folderHolds(), before);
        QCOMPARE(document->document()->path(), path);

        // Opened again from the Open dialog: a second window of the same file.
        prompts.answerFile(path);
        frame.MainMenu_Datei_Oeffnen_OnClick();
        QCOMPARE(prompts.fileDialogs.last().fileName, name);
        QCOMPARE(frame.documents().size(), 2);
        QCOMPARE(frame.activeDocument()->richEdit()->buffer().text(), "two one\n");
        QVERIFY(prompts.allAnswered());

        // The Reopen list keeps the name's bytes in the settings file, for the next start.
        QCOMPARE(frame.recentFiles().paths(), QStringList{path});
        m_frame->close();
        const QByteArray settings = m_home->readFile(m_home->workFolder() + "/Quillnote.ini");
        QVERIFY(settings.contains("File1=" + folder + "/caf\xe9.txt\n"));
        m_frame = startTestFrame(*m_home, settings);
        QCOMPARE(m_frame->recentFiles().paths(), QStringList{path});
        m_frame->reopenFile(path);
        QCOMPARE(m_frame->activeDocument()->document()->path(), path);
        QCOMPARE(folderHolds(), before);
    }

    // An open cancelled in its progress leaves no document: no window, tab, Reopen entry or
    // journal, the document active before active again, no message. The files after it, on
    // the command line or in a drop, are not opened either: the user wants the program back.
    void cancelledOpenLeavesNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("File > Open") << "open";
        QTest::newRow("command line") << "command line";
        QTest::newRow("dropped files") << "drop";
    }

    void cancelledOpenLeavesNothing()
    {
        QFETCH(QString, way);
        const QString big = writeDocument("big.txt", manyPieces());
        const QString after = writeDocument("after.txt", "after\n");
        const QString before = writeDocument("before.txt", "before\n");
        ScriptedPrompter prompts;
        if (way == "command line")
            prompts.cancelProgress([](const ScriptedPrompter::ProgressStep &) { return true; });
        // No new document after a cancelled start either.
        const bool commandLine = way == "command line";
        TMainForm &frame =
            createFrame(commandLine ? "[General]\nStartWithNewDoc=1\n" : "[General]\n",
                        commandLine ? QStringList{"big.txt", "after.txt"} : QStringList{});
        frame.OnActivate();
        if (!commandLine) {
            frame.OpenDocumentFile(before);
            frame.activeDocument()->RichEdit_OnChange();
            prompts.progresses.clear();
            prompts.cancelProgress([](const ScriptedPrompter::ProgressStep &) { return true; });
        }
        if (way == "open") {
            prompts.answerFile(big);
            frame.action("MainMenu_Datei_Oeffnen")->trigger();
        } else if (way == "drop") {
            frame.openFiles({big, after});
        }

        QTRY_COMPARE(prompts.progresses.size(), 1);
        const ScriptedPrompter::ProgressRecord &progress = prompts.progresses.first();
        QCOMPARE(progress.prompt.caption, "Open");
        QCOMPARE(progress.prompt.text, "Opening \"" + big + "\"...");
        QVERIFY(progress.cancelled);
        QCOMPARE(progress.steps.size(), 1);
        QCOMPARE(progress.steps.first().text, progress.prompt.text);
        QVERIFY(progress.steps.first().done < progress.steps.first().total);
        const QStringList left = commandLine ? QStringList{} : QStringList{before};
        QTRY_COMPARE(frame.documents().size(), left.size());
        QStringList captions;
        for (const TMainChildForm *document : frame.documents())
            captions << document->caption();
        QCOMPARE(captions, left);
        QCOMPARE(frame.pageControl()->count(), left.size());
        QCOMPARE(frame.recentFiles().paths(), left);
        if (!left.isEmpty()) {
            QCOMPARE(frame.activeDocument()->caption(), before);
            QCOMPARE(frame.activeDocument()->statusBar()->panel(1)->text(), "Unchanged");
        }
        QVERIFY(QDir(m_home->journalFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Reading the file again, cancelled, leaves the document as it was: its text, modified
    // state, undo, caret and what it knows of its file.
    void cancelledReloadLeavesTheDocument()
    {
        TMainForm &frame = startFrame();
        const QString path = writeDocument("notes.txt", "first\nsecond\n");
        frame.OpenDocumentFile(path);
        TMainChildForm &document = *frame.activeDocument();
        TRichEdit98 &edit = *document.richEdit();
        edit.setSelStart(6);
        edit.setSelText("typed ");
        document.RichEdit_OnChange();
        edit.setSelStart(3);
        edit.setSelLength(5);
        m_home->writeFile(path, manyPieces());
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Yes);
        prompts.cancelProgress([](const ScriptedPrompter::ProgressStep &) { return true; });

        document.action("MainMenu_Datei_ReopenWithEncoding_Windows1252")->trigger();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1); // discard the changes? Nothing after the cancel
        QCOMPARE(prompts.progresses.size(), 1);
        QVERIFY(prompts.progresses.first().cancelled);
        QCOMPARE(prompts.progresses.first().steps.size(), 1);
        QCOMPARE(edit.buffer().text(), "first\ntyped second\n");
        QVERIFY(document.document()->isModified());
        QCOMPARE(document.statusBar()->panel(1)->text(), "Modified");
        QCOMPARE(document.document()->format().encoding, TextEncoding::Utf8);
        QCOMPARE(edit.selStart(), 3);
        QCOMPARE(edit.selLength(), 5);
        QVERIFY(!document.isBusy());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(edit.canUndo());
        edit.undo();
        QCOMPARE(edit.buffer().text(), "first\nsecond\n");
        QVERIFY(!edit.isModified());
    }

    void unreadableFileStopsTheCommandLine()
    {
        // Too large to hold: the load fails the way an unreadable file's does, for any user.
        QFile big(m_home->workFolder() + "/big.txt");
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(3LL << 30));
        big.close();
        writeDocument("after.txt", "after");
        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        TMainForm &frame = createFrame("[General]\nStartWithNewDoc=1\n", {"big.txt", "after.txt"});

        frame.OnActivate();

        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.first().caption, "Quillnote");
        QVERIFY(prompts.asked.first().text.contains("big.txt"));
        QTRY_VERIFY(frame.documents().isEmpty());
        QCOMPARE(frame.pageControl()->count(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestDocuments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documents.moc"
