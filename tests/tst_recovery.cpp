#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/DocumentStatusBar.h"
#include "document/DocumentJournal.h"
#include "document/DocumentRecovery.h"
#include "document/MainChildForm.h"
#include "document/RecoveryJournal.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/FileStamp.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A file that is missing or cannot be opened reads as empty, which is why the row with the removed
// file expects an empty QByteArray.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keys go to the editor's focus proxy, the widget that really takes the input. Pending events are
// handled before returning, so that work queued by the typing is done when the caller looks at the
// journal.
void typeInto(TMainChildForm *document, const QString &keys)
{
    QTest::keyClicks(document->richEdit()->focusProxy(), keys);
    QCoreApplication::processEvents();
}

JournalContent journalOf(const TMainChildForm *document)
{
    return decodeJournal(readFile(document->journal().fileName()));
}

constexpr int Recover = int(RecoveryAnswer::Recover);
constexpr int Discard = int(RecoveryAnswer::Discard);
constexpr int Later = int(RecoveryAnswer::Later);

// What a killed run leaves: its journal, no longer locked by anyone. The run's own copy goes
// when its frame does, as every journal of a run that ends in order does.
QString leaveBehind(TMainChildForm *document, const QString &name = "left")
{
    document->richEdit()->buffer().flushEdits();
    const QString copy = QFileInfo(document->journal().fileName()).absolutePath() + '/' + name
                         + ".journal";
    if (!QFile::copy(document->journal().fileName(), copy))
        qFatal("cannot copy the journal %s", qPrintable(document->journal().fileName()));
    return copy;
}

QStringList journalsIn(const TempHome &home)
{
    return QDir(home.journalFolder()).entryList({"*.journal"}, QDir::Files);
}

} // namespace

using Change = std::function<void(const QString &path)>;

/// A document's unsaved edits in its recovery journal, and what the next start makes of a
/// journal a killed run left.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    // The journal holds the edits since the text was last the file's, and only while there
    // are any.
    void journalFollowsTheDocument()
    {
        TempHome home;
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        TMainChildForm *document = openTestFile(*frame, home, "a.txt", "one\ntwo\n");
        const QString path = document->caption();
        QVERIFY(document->journal().fileName().isEmpty());

        typeInto(document, "x");
        QVERIFY(!document->journal().fileName().isEmpty());
        QCOMPARE(QFileInfo(document->journal().fileName()).absolutePath(), home.journalFolder());
        JournalContent content = journalOf(document);
        QCOMPARE(content.base.path, path);
        QCOMPARE(content.base.stamp, FileStamp::of(path));
        QCOMPARE(content.base.hash, fileSampleHash(path));
        QCOMPARE(content.base.length, 8);
        QCOMPARE(content.edits, QList<TextEdit>{TextEdit({0, 0, "x"})});

        // Saved: gone; the next edit starts one over the saved file.
        document->MainMenu_Datei_Speichern_OnClick();
        QCOMPARE(readFile(path), "xone\ntwo\n");
        QVERIFY(document->journal().fileName().isEmpty());
        QVERIFY(journalsIn(home).isEmpty());
        typeInto(document, "y");
        content = journalOf(document);
        QCOMPARE(content.base.stamp, FileStamp::of(path));
        QCOMPARE(content.base.length, 9);

        // Undone back to the file: nothing left to give back.
        QTest::keyClick(document->richEdit()->focusProxy(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!document->document()->isModified());
        QVERIFY(document->journal().fileName().isEmpty());
        QVERIFY(journalsIn(home).isEmpty());

        // Closed without saving: gone with the document.
        typeInto(document, "z");
        QCOMPARE(journalsIn(home).size(), 1);
        prompts.answer(PromptButton::No);
        document->MainMenu_Datei_Schliessen_OnClick();
        QTRY_VERIFY(frame->documents().isEmpty());
        QVERIFY(journalsIn(home).isEmpty());
        QVERIFY(prompts.allAnswered());
    }

    // Without a file there is nothing to refer to, so the base stays a default one and the edits
    // alone must give the whole text.
    void journalOfAnUntitledDocument()
    {
        TempHome home;
        auto frame = startTestFrame(home);
        frame->MainMenu_Datei_Neu_OnClick();
        TMainChildForm *document = frame->activeDocument();
        typeInto(document, "abc");
        const JournalContent content = journalOf(document);
        QCOMPARE(content.base, JournalBase());
        QCOMPARE(survivingInsertions(0, content.edits), "abc");
    }

    // A journal of a program that is still running is never offered.
    void liveJournalsStayTheirRuns()
    {
        // Both frames share one home and live at the same time. No answer is queued, since the
        // second start must find nothing to ask about.
        TempHome home;
        auto first = startTestFrame(home);
        first->MainMenu_Datei_Neu_OnClick();
        typeInto(first->activeDocument(), "mine");
        auto second = startTestFrame(home);
        QCOMPARE(second->documents().size(), 0);
        // The second start must not have removed the journal of the first either.
        QCOMPARE(journalsIn(home).size(), 1);
    }

    // The next start offers a killed run's changes; what comes back depends on whether the
    // file is still the one they were made to.
    void recoverAfterAKill_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<Change>("meanwhile");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");        // "file" for the file's path
        QTest::addColumn<QString>("text");          // of the recovered document, "" for none
        QTest::addColumn<QByteArray>("fileAfter");

        const Change nothing = [](const QString &) {};
        const Change rewritten = [](const QString &path) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("other program's\n") < 0)
                qFatal("cannot write");
        };
        const Change sameSizeNewTime = [](const QString &path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite) || file.write("ONE") != 3)
                qFatal("cannot write");
        };
        const Change removed = [](const QString &path) { QFile::remove(path); };
        const QByteArray original("one\ntwo\nthree\n");

        QTest::newRow("the file as it was: the changes on it")
            << true << nothing << Recover << "file" << "one\nAB two\nthreeC\n" << original;
        QTest::newRow("the file changed: what was typed, untitled")
            << true << rewritten << Recover << "<Untitled>" << "AB \nC"
            << QByteArray("other program's\n");
        QTest::newRow("the file changed in place: what was typed, untitled")
            << true << sameSizeNewTime << Recover << "<Untitled>" << "AB \nC"
            << QByteArray("ONE\ntwo\nthree\n");
        QTest::newRow("the file gone: what was typed, untitled")
            << true << removed << Recover << "<Untitled>" << "AB \nC" << QByteArray();
        QTest::newRow("untitled: the whole text")
            << false << nothing << Recover << "<Untitled>" << "AB C" << original;
        QTest::newRow("Discard: the journal goes")
            << true << nothing << Discard << "" << "" << original;
        QTest::newRow("Later: the journal stays")
            << true << nothing << Later << "" << "" << original;
    }

    void recoverAfterAKill()
    {
        QFETCH(bool, titled);
        QFETCH(Change, meanwhile);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QByteArray, fileAfter);
        TempHome home;
        const QString path = home.writeFile(home.workFolder() + "/a.txt", "one\ntwo\nthree\n");
        {
            ScriptedPrompter prompts;
            auto frame = startTestFrame(home);
            if (titled)
                frame->OpenDocumentFile(path);
            else
                frame->MainMenu_Datei_Neu_OnClick();
            TMainChildForm *document = frame->activeDocument();
            TRichEdit98 *edit = document->richEdit();
            edit->setSelStart(titled ? 4 : 0);
            typeInto(document, "AB ");
            edit->setSelStart(titled ? 16 : 3);
            typeInto(document, "XC");
            edit->setSelStart(edit->selStart() - 1);
            QTest::keyClick(edit->focusProxy(), Qt::Key_Backspace);
            leaveBehind(document);
        }
        // The run ended; its own journal went with it, the one left behind stays.
        QCOMPARE(journalsIn(home), QStringList{"left.journal"});
        meanwhile(path);

        ScriptedPrompter prompts;
        prompts.answerChecklist(answer);
        auto frame = startTestFrame(home);
        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(prompts.checklists.size(), 1);
        const ChecklistPrompt &question = prompts.checklists.first();
        QCOMPARE(question.caption, "Quillnote 1.0");
        QCOMPARE(question.items, QStringList{titled ? path : "<Untitled>: \"AB C\""});
        QCOMPARE(question.buttons, (QStringList{"&Recover", "&Discard", "&Later"}));
        QCOMPARE(readFile(path), fileAfter);
        if (answer != Recover)
            QCOMPARE(journalsIn(home).contains("left.journal"), answer == Later);
        if (text.isEmpty()) {
            QCOMPARE(frame->documents().size(), 0);
            QCOMPARE(journalsIn(home).size(), answer == Later ? 1 : 0);
            return;
        }
        QCOMPARE(frame->documents().size(), 1);
        TMainChildForm *document = frame->activeDocument();
        QCOMPARE(document->caption(), title == "file" ? path : title);
        QCOMPARE(document->richEdit()->buffer().text(), text);
        if (title == "file") {
            // Where the last change was made.
            QCOMPARE(document->richEdit()->selStart(), 16);
        }
        QVERIFY(document->document()->isModified());
        QCOMPARE(document->statusBar()->panel(1)->text(), "Modified");
        // Still journaled, in one journal: a second kill loses nothing either.
        QCOMPARE(journalsIn(home).size(), 1);
        QCOMPARE(decodeJournal(readFile(document->journal().fileName())).edits.isEmpty(), false);
    }

    // A recovered document killed again comes back with everything: what the first run typed
    // and what was typed after the recovery, also when the first run died in the middle of
    // writing a record: the torn record goes before the recovered document writes its own.
    void recoveredTwice_data()
    {
        QTest::addColumn<QByteArray>("tornTail");
        QTest::newRow("whole records") << QByteArray();
        // An insertion of 200 bytes of which 150 reached the disk. Left after the records
        // that follow it, its bytes would read as records of their own ('A', 65, 65 bytes).
        qint64 cursor = 0;
        QTest::newRow("the last record torn")
            << encodeJournalEdit({0, 0, QByteArray(200, 'A')}, cursor).chopped(50);
    }

    void recoveredTwice()
    {
        QFETCH(QByteArray, tornTail);
        TempHome home;
        const QString path = home.writeFile(home.workFolder() + "/a.txt", "base\n");
        {
            auto frame = startTestFrame(home);
            frame->OpenDocumentFile(path);
            frame->activeDocument()->richEdit()->setSelStart(4);
            typeInto(frame->activeDocument(), " first");
            QFile left(leaveBehind(frame->activeDocument()));
            if (!left.open(QIODevice::Append) || left.write(tornTail) != tornTail.size())
                qFatal("cannot tear the journal");
        }
        {
            ScriptedPrompter prompts;
            // A record cut short is damage: what came before it is offered, the whole journal
            // is kept aside, and the user is told.
            if (!tornTail.isEmpty())
                prompts.answer(PromptButton::Ok);
            prompts.answerChecklist(Recover);
            auto frame = startTestFrame(home);
            QVERIFY(prompts.allAnswered());
            TMainChildForm *document = frame->activeDocument();
            QCOMPARE(document->richEdit()->buffer().text(), "base first\n");
            document->richEdit()->setSelStart(0);
            typeInto(document, "then ");
            leaveBehind(document, "again");
        }
        QCOMPARE(journalsIn(home), QStringList{"again.journal"});
        ScriptedPrompter prompts;
        prompts.answerChecklist(Recover);
        auto frame = startTestFrame(home);
        QCOMPARE(frame->activeDocument()->richEdit()->buffer().text(), "then base first\n");
        QCOMPARE(frame->activeDocument()->caption(), path);
    }

    // The edits go onto the file only if its text is the one they were made to, of the
    // length the journal says: a file as it was but read otherwise (another decoding, say)
    // gets none of them, and what was typed comes back in a new document.
    void journalOfAnotherTextLength_data()
    {
        QTest::addColumn<qint64>("baseLength");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("the length of the file's text") << qint64(8) << "file" << "Xone\ntwo\n";
        QTest::newRow("a byte longer") << qint64(9) << "<Untitled>" << "X";
        QTest::newRow("a byte shorter") << qint64(7) << "<Untitled>" << "X";
    }

    void journalOfAnotherTextLength()
    {
        QFETCH(qint64, baseLength);
        QFETCH(QString, title);
        TempHome home;
        const QString path = home.writeFile(home.workFolder() + "/a.txt", "one\ntwo\n");
        qint64 cursor = 0;
        home.writeJournal("left.journal",
                          encodeJournalBase({path, FileStamp::of(path), fileSampleHash(path), baseLength})
                              + encodeJournalEdit({0, 0, "X"}, cursor));

        ScriptedPrompter prompts;
        prompts.answerChecklist(Recover);
        auto frame = startTestFrame(home);
        QVERIFY(prompts.allAnswered());
        QCOMPARE(frame->documents().size(), 1);
        QCOMPARE(frame->activeDocument()->caption(), title == "file" ? path : title);
        QTEST(frame->activeDocument()->richEdit()->buffer().text(), "text");
        QCOMPARE(readFile(path), "one\ntwo\n");
    }
};

// Uses the program's own application class in place of QTEST_MAIN. It must be built before the
// test runs, because widgets need an application object, and it outlives the test object.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
