/*
 * Checks how an open document reacts when another program alters, replaces or removes its file.
 * Two tables test the plain functions diskChange and onlyTimeDiffers on hand-made file stamps; the
 * other tests run the real main window in a temporary home. Those open a file, alter it on disk,
 * queue answers in a scripted prompter and then trigger a look, by a direct checkFileOnDisk, by a
 * save or by activating a window. Answers have to be queued before the look, because the questions
 * come up while it runs. The recorded questions, the text, the modified flag and the bytes on disk
 * are then compared with the expected ones.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/DocumentFile.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/FileStamp.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file, so a lost
// file shows up as a failed comparison in the calling test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Growing the file changes its size, so the change is visible in the stamp even if the file
// system's clock is too coarse to give a new time. Failure ends the program with qFatal, since a
// QVERIFY in a helper would only return from the helper and let the test go on.
void appendTo(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size())
        qFatal("cannot append to %s", qPrintable(path));
}

// Another program's way of saving: a new file renamed over the old one, of the same size.
void replaceSameSize(const QString &path)
{
    // The old file still exists while the new one is written, so the two have different inodes.
    // Swapping o for O keeps the length: "one\ntwo\nthree\n" becomes "One\ntwO\nthree\n", 14 bytes
    // both times. The array is copied first because replace works in place.
    const QByteArray old = readFile(path);
    QFile file(path + ".new");
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(old).replace('o', 'O')) < 0)
        qFatal("cannot write");
    // Closing flushes the buffered bytes, so the file is complete before it takes over the name.
    file.close();
    // The system call replaces an existing target in one step, whereas QFile::rename refuses when
    // the target exists.
    if (::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()))
        qFatal("cannot rename");
}

QString changedQuestion(const QString &path)
{
    return QStringLiteral("The file \"%1\" has been changed by another program. Reload it?").arg(path);
}

QString overwriteQuestion(const QString &path)
{
    return QStringLiteral("The file \"%1\" has been changed by another program. Overwrite it?")
        .arg(path);
}

// The carriage return inside the text is part of what is compared, so the wording here must match
// the program's character for character.
QString discardQuestion(const QString &path)
{
    return QStringLiteral("The text in the \"%1\" file has changed.\rDo you want to discard the "
                          "changes?")
        .arg(path);
}

// Reduces the recorded prompts to their texts, in the order they were asked, so that one
// comparison checks number, order and wording together.
QStringList texts(const QList<MessagePrompt> &asked)
{
    QStringList result;
    for (const MessagePrompt &prompt : asked)
        result.append(prompt.text);
    return result;
}

} // namespace

// Lets the type travel through the QVariant behind the test table columns. The macro specialises a
// template, so it has to stand at global scope and ahead of the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(FileStamp)
Q_DECLARE_METATYPE(DiskChange)

using Answers = QList<PromptButton>;
using Change = std::function<void(const QString &path)>;

/// What a document makes of its file changed, replaced or removed by another program: one
/// look when its window is activated and before it saves, each change told once.
class TestDiskChanges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first and then runs the test of the same name
    // once for each row. QFETCH finds a column by its name, so the strings here must equal the
    // variable names there.
    void diskChange_data()
    {
        // The stamp of the file the document's text came from.
        QTest::addColumn<FileStamp>("disk");
        // The stamp at the last look, which is what the user has already been told about.
        QTest::addColumn<FileStamp>("seen");
        QTest::addColumn<FileStamp>("now");
        QTest::addColumn<DiskChange>("change");

        // The values are existence, size, modification time in nanoseconds, inode and device.
        // Every variant below starts from this one, and a default-made stamp stands for a file
        // that is not there.
        const FileStamp loaded{true, 10, 1000, 5, 1};
        const FileStamp appended{true, 12, 2000, 5, 1};
        const FileStamp replaced{true, 10, 1000, 6, 1};
        const FileStamp touched{true, 10, 1001, 5, 1};
        const FileStamp otherDevice{true, 10, 1000, 5, 2};
        const FileStamp missing;
        QTest::newRow("as loaded") << loaded << loaded << loaded << DiskChange::None;
        QTest::newRow("appended") << loaded << loaded << appended << DiskChange::Changed;
        QTest::newRow("another file renamed over it") << loaded << loaded << replaced
                                                      << DiskChange::Changed;
        QTest::newRow("new time only") << loaded << loaded << touched << DiskChange::Changed;
        QTest::newRow("on another device") << loaded << loaded << otherDevice
                                           << DiskChange::Changed;
        // The file still differs from the loaded one, but now equals seen, so there is no news. In
        // the next row now differs from both stamps, and the change is reported again.
        QTest::newRow("told already") << loaded << appended << appended << DiskChange::None;
        QTest::newRow("changed again after telling") << loaded << appended << touched
                                                     << DiskChange::Changed;
        QTest::newRow("deleted") << loaded << loaded << missing << DiskChange::Missing;
        QTest::newRow("deleted, told") << loaded << missing << missing << DiskChange::None;
        // The file was reported as gone and has come back with the loaded stamp. It differs from
        // seen, yet it matches the text in the document, so nothing needs telling.
        QTest::newRow("back as it was") << loaded << missing << loaded << DiskChange::None;
        QTest::newRow("back as another") << loaded << missing << appended << DiskChange::Changed;
        // Without a loaded file there is nothing to compare with, so a file that turns up later is
        // no change to this document.
        QTest::newRow("never had a file") << missing << missing << appended << DiskChange::None;
    }

    // Which changes may be no more than a new time, and so are worth comparing the bytes of.
    void onlyTimeDiffers_data()
    {
        QTest::addColumn<FileStamp>("now");
        QTest::addColumn<bool>("timeOnly");
        QTest::newRow("new time") << FileStamp{true, 10, 1001, 5, 1} << true;
        QTest::newRow("as loaded") << FileStamp{true, 10, 1000, 5, 1} << false;
        QTest::newRow("another size") << FileStamp{true, 11, 1001, 5, 1} << false;
        QTest::newRow("another file") << FileStamp{true, 10, 1001, 6, 1} << false;
        QTest::newRow("another device") << FileStamp{true, 10, 1001, 5, 2} << false;
        QTest::newRow("missing") << FileStamp{} << false;
    }

    void onlyTimeDiffers()
    {
        QFETCH(FileStamp, now);
        // The leading colons reach the function under test, since inside the class the plain name
        // means this slot.
        QTEST(::onlyTimeDiffers(FileStamp{true, 10, 1000, 5, 1}, now), "timeOnly");
        // With a missing file as the reference the answer is false for every row, even when both
        // stamps are missing and therefore equal.
        QVERIFY(!::onlyTimeDiffers(FileStamp{}, now));
    }

    void diskChange()
    {
        QFETCH(FileStamp, disk);
        QFETCH(FileStamp, seen);
        QFETCH(FileStamp, now);
        QTEST(::diskChange(disk, seen, now), "change");
    }

    // Changed on disk: the question, and what each answer does to the text.
    void changedFile_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<Change>("change");
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("asked"); // "changed", "discard"
        QTest::addColumn<bool>("reloaded");

        const Change append = [](const QString &path) { appendTo(path, "added\n"); };
        const Change replace = [](const QString &path) { replaceSameSize(path); };
        QTest::newRow("unchanged text, Yes reloads")
            << false << append << Answers{PromptButton::Yes} << QStringList{"changed"} << true;
        QTest::newRow("unchanged text, No keeps it")
            << false << append << Answers{PromptButton::No} << QStringList{"changed"} << false;
        QTest::newRow("replaced by a file of the same size")
            << false << replace << Answers{PromptButton::Yes} << QStringList{"changed"} << true;
        // Agreeing to the reload is not enough once text was typed: a second question guards the
        // unsaved changes, and its answer decides. With Yes and Yes the text is replaced, with Yes
        // and No it stays.
        QTest::newRow("changed text, Yes and discard")
            << true << append << Answers{PromptButton::Yes, PromptButton::Yes}
            << QStringList{"changed", "discard"} << true;
        QTest::newRow("changed text, Yes but keep the changes")
            << true << append << Answers{PromptButton::Yes, PromptButton::No}
            << QStringList{"changed", "discard"} << false;
        QTest::newRow("changed text, No")
            << true << append << Answers{PromptButton::No} << QStringList{"changed"} << false;
    }

    void changedFile()
    {
        QFETCH(bool, typed);
        QFETCH(Change, change);
        QFETCH(Answers, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, reloaded);
        TempHome home;
        // Declared before the frame, and so destroyed after it, which keeps the prompter and the
        // temporary home alive while the windows are taken down.
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        TMainChildForm *document = openTestFile(*frame, home, "a.txt", "one\ntwo\nthree\n");
        // For an opened file the caption is its full path, which is used below both to alter the
        // file and to build the expected questions.
        const QString path = document->caption();
        TRichEdit98 *edit = document->richEdit();
        // The caret is moved off its starting place so that the check after a reload can tell a
        // kept line from a caret thrown back to the top.
        edit->setSelStart(edit->lineStart(2));
        if (typed) {
            QTest::keyClicks(edit->focusProxy(), "typed ");
            // The macro keeps processing events until the flag is set, so the file is not altered
            // before the typing has reached the document.
            QTRY_VERIFY(document->document()->isModified());
        }
        const QString textBefore = edit->buffer().text();

        change(path);
        for (const PromptButton answer : answers)
            prompts.answer(answer);
        document->checkFileOnDisk();

        // The table holds short words because the path is known only once the temporary home
        // exists; here they become the full questions.
        QStringList expected;
        for (const QString &question : asked)
            expected.append(question == "changed" ? changedQuestion(path) : discardQuestion(path));
        QCOMPARE(texts(prompts.asked), expected);
        for (const MessagePrompt &prompt : prompts.asked) {
            QCOMPARE(prompt.caption, "Warning!");
            QCOMPARE(prompt.icon, PromptIcon::Question);
            QCOMPARE(prompt.buttons, PromptButton::Yes | PromptButton::No);
        }
        if (reloaded) {
            // Compared with the file as it is now, so the same check serves an appended file and a
            // replaced one.
            QCOMPARE(edit->buffer().textView().toByteArray(), readFile(path));
            QVERIFY(!document->document()->isModified());
            QCOMPARE(document->statusBar()->panel(1)->text(), "Unchanged");
            // The caret stays on its line.
            QCOMPARE(edit->caretLine(), 2);
            // In the row with typed text the caret had moved on to column 6, behind "typed ", and
            // that text is gone after the reload.
            QCOMPARE(edit->caretColumn(), 0);
        } else {
            QCOMPARE(edit->buffer().text(), textBefore);
            // Answering No leaves the flag as it was: untouched text does not become modified just
            // because the file differs.
            QCOMPARE(document->document()->isModified(), typed);
        }
        // Told once: the next look asks nothing.
        document->checkFileOnDisk();
        // This holds for a No as well as for a Yes, so a refused change is remembered and not
        // asked about on each activation.
        QCOMPARE(prompts.asked.size(), asked.size());
        QVERIFY(prompts.allAnswered());
    }

    // The text kept, a save asks before it writes over the other program's file.
    void saveOverAChangedFile_data()
    {
        QTest::addColumn<bool>("seenBefore"); // the change was told when the window activated
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("written");

        QTest::newRow("told before, Overwrite Yes")
            << true << Answers{PromptButton::Yes} << QStringList{"overwrite"} << true;
        // Declining leaves the other program's bytes on disk and the typed text unsaved in the
        // window.
        QTest::newRow("told before, Overwrite No")
            << true << Answers{PromptButton::No} << QStringList{"overwrite"} << false;
        // The save makes its own look first. Refusing the reload there does not count as leave to
        // write, so the overwrite question still follows.
        QTest::newRow("not told before: reload No, then overwrite")
            << false << Answers{PromptButton::No, PromptButton::Yes}
            << QStringList{"changed", "overwrite"} << true;
        // The reload ends the save: the file keeps "mine\ntheirs\n", and the document holds the
        // same text and is unmodified.
        QTest::newRow("not told before: reload it instead")
            << false << Answers{PromptButton::Yes, PromptButton::Yes}
            << QStringList{"changed", "discard"} << false;
    }

    void saveOverAChangedFile()
    {
        QFETCH(bool, seenBefore);
        QFETCH(Answers, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, written);
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        TMainChildForm *document = openTestFile(*frame, home, "a.txt", "mine\n");
        const QString path = document->caption();
        QTest::keyClicks(document->richEdit()->focusProxy(), "typed ");
        QTRY_VERIFY(document->document()->isModified());
        appendTo(path, "theirs\n");
        if (seenBefore) {
            prompts.answer(PromptButton::No);
            document->checkFileOnDisk();
            // Forgets the question from the activation look, so the comparison below covers only
            // what the save itself asks.
            prompts.asked.clear();
        }
        for (const PromptButton answer : answers)
            prompts.answer(answer);

        document->MainMenu_Datei_Speichern_OnClick();

        QStringList expected;
        for (const QString &question : asked) {
            expected.append(question == "changed"   ? changedQuestion(path)
                            : question == "discard" ? discardQuestion(path)
                                                    : overwriteQuestion(path));
        }
        QCOMPARE(texts(prompts.asked), expected);
        QCOMPARE(readFile(path), written ? QByteArray("typed mine\n") : QByteArray("mine\ntheirs\n"));
        // Only a refused overwrite leaves unsaved changes. After a write the text is on disk, and
        // after a reload the typed text was discarded.
        QCOMPARE(document->document()->isModified(), !written && asked.last() == "overwrite");
        if (written) {
            // The file is the text's again: nothing to tell on the next look.
            document->checkFileOnDisk();
            // A save therefore has to take over the stamp of the file it just wrote; otherwise the
            // program would report its own write as a foreign change.
            QCOMPARE(prompts.asked.size(), asked.size());
        }
        QVERIFY(prompts.allAnswered());
    }

    // Deleted or moved away: said once, and the document holds the only copy.
    void deletedFile()
    {
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        TMainChildForm *document = openTestFile(*frame, home, "a.txt", "only copy\n");
        const QString path = document->caption();
        QFile::rename(path, path + ".moved");

        prompts.answer(PromptButton::Ok);
        document->checkFileOnDisk();
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().caption, "Warning:");
        QCOMPARE(prompts.asked.first().text,
                 QStringLiteral("The file \"%1\" has been deleted or moved by another program.")
                     .arg(path));
        QCOMPARE(prompts.asked.first().icon, PromptIcon::Warning);
        QCOMPARE(prompts.asked.first().buttons, PromptButtons(PromptButton::Ok));
        // Nothing was typed, but the text no longer exists on disk under its name, so the document
        // counts as modified and the save button becomes available.
        QVERIFY(document->document()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Modified");
        QVERIFY(frame->action("Button_Speichern")->isEnabled());
        document->checkFileOnDisk();
        QCOMPARE(prompts.asked.size(), 1);

        // Saving goes to the Save dialog, as for any document without its file.
        prompts.answerFile(QString());
        document->MainMenu_Datei_Speichern_OnClick();
        QCOMPARE(prompts.fileDialogs.size(), 1);
        QVERIFY(prompts.allAnswered());
    }

    // Activating a document's window is what makes it look.
    void lookedAtOnActivation()
    {
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        const QString first = home.writeFile(home.workFolder() + "/first.txt", "1\n");
        const QString second = home.writeFile(home.workFolder() + "/second.txt", "2\n");
        frame->OpenDocumentFile(first);
        // Fetched before the second file opens, as the active window is a different one
        // afterwards.
        QMdiSubWindow *firstWindow = frame->mdiArea()->activeSubWindow();
        frame->OpenDocumentFile(second);
        // A third document takes the activation, so neither changed file belongs to the active
        // window when the files are altered.
        frame->MainMenu_Datei_Neu_OnClick();
        // Lets pending activation events run now, while the files are still unchanged, so they
        // cannot cause a question later.
        QCoreApplication::processEvents();
        QVERIFY(prompts.asked.isEmpty());

        appendTo(first, "more\n");
        appendTo(second, "more\n");
        prompts.answer(PromptButton::Yes);
        frame->mdiArea()->setActiveSubWindow(firstWindow);
        // Both files have changed, yet only the activated one is asked about; the second waits for
        // its own activation. The macro retries because the look may come through the event loop.
        QTRY_COMPARE(texts(prompts.asked), QStringList{changedQuestion(first)});
        QCOMPARE(frame->activeDocument()->richEdit()->buffer().text(), "1\nmore\n");
        QVERIFY(prompts.allAnswered());
    }

    // A file whose time alone changed (touch, make, rsync, git) is no change: its bytes are
    // compared with the document's, all of them, for a large file and an encoded one too.
    // Bytes rewritten in place with the size kept are a change, wherever they are; so is a
    // new time while the text has changed, since the file's old bytes are no longer held.
    void touchedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("rewrittenAt"); // -1: the bytes stay
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("asked");

        // The 13 bytes of the line times 300000 give 3900000 bytes. The rows below write at
        // offsets 0, 1950000 and 3899999, which hold an l, an l and a line feed, so the # put
        // there is a real difference each time.
        const QByteArray large = QByteArray("line of text\n").repeated(300000); // about 4 MB
        QTest::newRow("touched") << QByteArray("one\ntwo\n") << qint64(-1) << false << false;
        QTest::newRow("touched, an empty file") << QByteArray() << qint64(-1) << false << false;
        // The bytes e9 and ef are single characters in Windows-1252 and would be two bytes each in
        // UTF-8, so comparing against the text in another encoding, or with plain line feeds,
        // would wrongly report a change.
        QTest::newRow("touched, Windows-1252 with CR LF")
            << QByteArray("caf\xe9\r\nna\xefve\r\n") << qint64(-1) << false << false;
        // Three kinds of line break in one file: the comparison has to respect each break as it
        // was, not one style for the whole document.
        QTest::newRow("touched, mixed breaks and no final one")
            << QByteArray("a\r\nb\nc\rd") << qint64(-1) << false << false;
        QTest::newRow("touched, a large file") << large << qint64(-1) << false << false;
        QTest::newRow("a byte rewritten at the start") << large << qint64(0) << false << true;
        QTest::newRow("a byte rewritten in the middle")
            << large << qint64(large.size() / 2) << false << true;
        QTest::newRow("the last byte rewritten")
            << large << qint64(large.size() - 1) << false << true;
        QTest::newRow("touched while the text has changed")
            << QByteArray("one\ntwo\n") << qint64(-1) << true << true;
    }

    void touchedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, rewrittenAt);
        QFETCH(bool, typed);
        QFETCH(bool, asked);
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        TMainChildForm *document = openTestFile(*frame, home, "a.txt", content);
        const QString path = document->caption();
        if (typed) {
            QTest::keyClicks(document->richEdit()->focusProxy(), "x");
            QTRY_VERIFY(document->document()->isModified());
        }
        const FileStamp before = FileStamp::of(path);
        // Opened without truncation and written at an offset, so one byte changes while size and
        // inode stay. Opening through QFile with WriteOnly alone would empty the file first.
        if (rewrittenAt >= 0) {
            // In place, as a program that writes into the file does: same file, same size.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "#", 1, rewrittenAt), ssize_t(1));
            ::close(fd);
        }
        // The entries are access and modification time. The division drops the fraction and a
        // minute is added, so 5700000000 ns becomes 65 s and 0 ns. The gap is wide enough to
        // differ on file systems with coarse times.
        const timespec later[2] = {{before.modifiedNs / 1000000000 + 60, 0},
                                   {before.modifiedNs / 1000000000 + 60, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
        const FileStamp touched = FileStamp::of(path);
        // Confirms the setup: the stamps differ in time while size and inode agree, so a look can
        // tell a touch from a rewrite only by reading the bytes.
        QCOMPARE(touched.size, before.size);
        QCOMPARE(touched.inode, before.inode);
        QVERIFY(touched.modifiedNs != before.modifiedNs);

        // An answer is queued only where a question is expected, since allAnswered below would
        // fail on one left over.
        if (asked)
            prompts.answer(PromptButton::No);
        document->checkFileOnDisk();
        QCOMPARE(texts(prompts.asked), asked ? QStringList{changedQuestion(path)} : QStringList());
        QVERIFY(prompts.allAnswered());
        if (asked)
            return;
        // The file's new time is the document's now: a save asks nothing, and a real change
        // afterwards is told.
        QVERIFY(!document->document()->isModified());
        appendTo(path, "more\n");
        prompts.answer(PromptButton::No);
        document->checkFileOnDisk();
        QCOMPARE(texts(prompts.asked), QStringList{changedQuestion(path)});
    }

    // Nothing to look at, nothing asked: a new document and an unchanged file.
    void nothingToTell()
    {
        TempHome home;
        auto frame = startTestFrame(home);
        openTestFile(*frame, home, "a.txt", "text\n")->checkFileOnDisk();
        frame->MainMenu_Datei_Neu_OnClick();
        // Gives the new document unsaved text, so the look below runs on one that has content but
        // no file.
        QTest::keyClicks(frame->activeDocument()->richEdit()->focusProxy(), "x");
        frame->activeDocument()->checkFileOnDisk();
    }
};

int main(int argc, char *argv[])
{
    // The application object must exist before any widget is made, and it is shared by the whole
    // run. A hand-written main is needed because QTEST_MAIN would create a plain Qt application
    // instead of this class.
    QuillnoteApplication application(argc, argv);
    TestDiskChanges test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diskchanges.moc"
