#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/DocumentJournal.h"
#include "document/DocumentRecovery.h"
#include "document/JournalScan.h"
#include "document/MainChildForm.h"
#include "document/RecoveryFolder.h"
#include "document/RecoveryJournal.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include "ScriptedPrompter.h"
#include "JournalFiles.h"
#include "TempHome.h"
#include "TestFrame.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using Edits = QList<TextEdit>;

namespace {

constexpr int Recover = int(RecoveryAnswer::Recover);
constexpr int Discard = int(RecoveryAnswer::Discard);
constexpr int Later = int(RecoveryAnswer::Later);

TextEdit insertAt(qint64 position, const QByteArray &bytes) { return {position, 0, bytes}; }

// A journal of a document never saved, into which `typed` was typed.
QByteArray untitledJournal(const QByteArray &typed) { return journalBytes({}, {insertAt(0, typed)}); }

struct stat factsOf(const QString &path)
{
    struct stat facts = {};
    if (::lstat(QFile::encodeName(path).constData(), &facts) != 0)
        qFatal("cannot look at %s", qPrintable(path));
    return facts;
}

void setOwnerAndMode(const QString &path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (::lchown(name.constData(), owner, owner) != 0
        || (!S_ISLNK(factsOf(path).st_mode) && ::chmod(name.constData(), mode) != 0))
        qFatal("cannot give %s away", qPrintable(path));
}

void typeInto(TMainChildForm *document, const QString &keys)
{
    QTest::keyClicks(document->richEdit()->focusProxy(), keys);
    QCoreApplication::processEvents();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

qsizetype openDescriptors() { return entries("/proc/self/fd").size(); }

} // namespace

/// The folder of the recovery journals and what it holds, as they are found at the next start:
/// nobody else's folder or journal is ever read or written, any number of journals is
/// offered in one question without holding a descriptor for each, what is damaged is kept
/// and said, and a run that cannot journal says so.
class TestJournalFolder : public QObject
{
    Q_OBJECT

private slots:
    void privateFacts_data()
    {
        QTest::addColumn<bool>("asFolder"); // looked at as the folder, else as a journal
        QTest::addColumn<bool>("directory");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("usable");

        QTest::newRow("own folder, the user's alone") << true << true << true << 0700 << true;
        QTest::newRow("own folder others may read") << true << true << true << 0755 << true;
        QTest::newRow("own folder the group may write") << true << true << true << 0770 << false;
        QTest::newRow("own folder all may write") << true << true << true << 0777 << false;
        QTest::newRow("own folder all may write, sticky") << true << true << true << 01777 << false;
        QTest::newRow("another user's folder") << true << true << false << 0700 << false;
        QTest::newRow("a file for a folder") << true << false << true << 0700 << false;
        QTest::newRow("own journal, the user's alone") << false << false << true << 0600 << true;
        QTest::newRow("own journal, read only") << false << false << true << 0400 << true;
        QTest::newRow("own journal the group may read") << false << false << true << 0640 << false;
        QTest::newRow("own journal all may read") << false << false << true << 0604 << false;
        QTest::newRow("own journal the group may write") << false << false << true << 0620 << false;
        QTest::newRow("another user's journal") << false << false << false << 0600 << false;
        QTest::newRow("a folder for a journal") << false << true << true << 0600 << false;
    }

    void privateFacts()
    {
        QFETCH(bool, asFolder);
        QFETCH(bool, directory);
        QFETCH(bool, own);
        QFETCH(int, mode);
        const uid_t user = 1000;
        struct stat facts = {};
        facts.st_mode = mode_t(mode) | (directory ? S_IFDIR : S_IFREG);
        facts.st_uid = own ? user : user + 1;
        QTEST(asFolder ? isPrivateFolder(facts, user) : isPrivateJournal(facts, user), "usable");
    }

    // A folder of another user, or one others may change, is never read: it is set aside
    // unread, the user is told once, and the journals go into a new folder of the user's own.
    void foreignFolderSetAside_data()
    {
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("link"); // the folder's name a link to that folder
        QTest::newRow("another user's folder, open to all") << true << 0777 << false;
        QTest::newRow("another user's folder, closed") << true << 0700 << false;
        QTest::newRow("own folder the group may write") << false << 0770 << false;
        QTest::newRow("own folder all may write") << false << 0777 << false;
        QTest::newRow("a link to another user's folder") << true << 0777 << true;
    }

    void foreignFolderSetAside()
    {
        QFETCH(bool, otherOwner);
        QFETCH(int, mode);
        QFETCH(bool, link);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        TempHome home;
        const QString victim = home.writeFile(home.home() + "/.bashrc", "alias ls='ls -F'\n");
        const QByteArray planted = journalBytes(
            {victim, FileStamp::of(victim), fileSampleHash(victim), 17}, {insertAt(0, "#")});
        const QString folder = home.journalFolder();
        const QString theirs = link ? home.home() + "/theirs" : folder;
        home.writeFile(theirs + "/planted.journal", planted);
        setOwnerAndMode(theirs + "/planted.journal", otherOwner ? UnprivilegedUser : ::geteuid(), 0666);
        setOwnerAndMode(theirs, otherOwner ? UnprivilegedUser : ::geteuid(), mode_t(mode));
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        if (link)
            QVERIFY(QFile::link(theirs, folder));
        // Where their folder, or the link to it, is afterwards.
        const QString keptAside = folder + "-set-aside";
        const QString kept = link ? theirs : keptAside;

        {
            ScriptedPrompter prompts;
            prompts.answer(PromptButton::Ok);
            auto frame = startTestFrame(home);
            QVERIFY(prompts.allAnswered());
            QVERIFY(prompts.checklists.isEmpty());
            const MessagePrompt &notice = prompts.asked.first();
            QCOMPARE(notice.caption, "Warning:");
            QCOMPARE(notice.icon, PromptIcon::Warning);
            QCOMPARE(notice.text,
                     "The recovery folder \"" + folder + "\" belonged to another user or could be "
                     "changed by others. It was set aside unread as \"" + folder
                         + "-set-aside\", and a new one is used.");
            QVERIFY(!QFileInfo(folder).isSymLink());

            frame->OpenDocumentFile(victim);
            typeInto(frame->activeDocument(), "x");
            const QString journal = frame->activeDocument()->journal().fileName();
            QCOMPARE(QFileInfo(journal).absolutePath(), folder);
            QCOMPARE(factsOf(folder).st_uid, ::geteuid());
            QCOMPARE(factsOf(folder).st_mode, mode_t(S_IFDIR | 0700));
            QCOMPARE(factsOf(journal).st_mode, mode_t(S_IFREG | 0600));
            QVERIFY(prompts.allAnswered());
        }
        QCOMPARE(TempHome::readFile(kept + "/planted.journal"), planted);
        QCOMPARE(factsOf(kept + "/planted.journal").st_mode & 07777, 0666u);
        QCOMPARE(factsOf(kept).st_mode & 07777, mode_t(mode));
        QCOMPARE(entries(kept), QStringList{"planted.journal"});
        QCOMPARE(QFileInfo(keptAside).isSymLink(), link);
        QCOMPARE(TempHome::readFile(victim), "alias ls='ls -F'\n");

        // Told once: the next start has nothing to say.
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        QVERIFY(prompts.asked.isEmpty());
        QVERIFY(prompts.checklists.isEmpty());
    }

    // In the user's own folder, a journal of another user, or one others may read or change,
    // is never read or offered: it is set aside unread and the user told.
    void foreignJournalSetAside_data()
    {
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("link"); // a link to the journal, which is elsewhere
        QTest::newRow("another user's journal") << true << 0600 << false;
        QTest::newRow("readable by all") << false << 0644 << false;
        QTest::newRow("readable by the group") << false << 0640 << false;
        QTest::newRow("writable by the group") << false << 0620 << false;
        QTest::newRow("a link to a journal") << false << 0600 << true;
    }

    void foreignJournalSetAside()
    {
        QFETCH(bool, otherOwner);
        QFETCH(int, mode);
        QFETCH(bool, link);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        TempHome home;
        const QByteArray planted = untitledJournal("planted");
        const QString name = home.journalFolder() + "/planted.journal";
        const QString real = link ? home.home() + "/elsewhere.journal" : name;
        // Where the journal is afterwards: renamed, or left where the link led.
        const QString kept = link ? real : name + ".unsafe";
        home.writeFile(real, planted);
        QVERIFY(QDir().mkpath(home.journalFolder()));
        setOwnerAndMode(real, otherOwner ? UnprivilegedUser : ::geteuid(), mode_t(mode));
        if (link)
            QVERIFY(QFile::link(real, name));
        QFile::setPermissions(home.journalFolder(), QFileDevice::ReadOwner
                                                        | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner);

        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        auto frame = startTestFrame(home);
        QVERIFY(prompts.allAnswered());
        QVERIFY(prompts.checklists.isEmpty());
        QCOMPARE(prompts.asked.first().text,
                 "The recovery journal \"" + name + "\" belonged to another user or could be "
                 "read or changed by others. It was set aside unread as \"" + name
                     + ".unsafe\".");
        QCOMPARE(entries(home.journalFolder()), QStringList{"planted.journal.unsafe"});
        QCOMPARE(QFileInfo(name + ".unsafe").isSymLink(), link);
        QCOMPARE(TempHome::readFile(kept), planted);
        QCOMPARE(factsOf(kept).st_mode & 07777, mode_t(mode));

        // Typing makes a journal of its own, beside it.
        frame->MainMenu_Datei_Neu_OnClick();
        typeInto(frame->activeDocument(), "mine");
        QCOMPARE(entries(home.journalFolder()).size(), 2);
        QCOMPARE(TempHome::readFile(kept), planted);
    }

    // A folder that is not the user's and cannot be set aside (another user's, in a folder
    // where only its owner may rename it): no journal is made in it, and why is said.
    void folderThatCannotBeSetAside()
    {
        if (::geteuid() != 0)
            QSKIP("only root can make a folder of another user's");
        // Where the other user can reach it.
        QTemporaryDir root;
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        const QString shared = root.path() + "/shared";
        QVERIFY(QDir().mkpath(shared + "/quillnote"));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared + "/quillnote").constData(), 0777) == 0);
        const std::optional<QString> failure = runUnprivileged([&] {
            qputenv("XDG_STATE_HOME", QFile::encodeName(shared));
            RecoveryJournal journal;
            return journal.start({}) ? QStringLiteral("made in ") + journal.fileName()
                                     : journal.failure();
        });
        QVERIFY(failure);
        QCOMPARE(*failure, "the recovery folder \"" + shared + "/quillnote\" belongs to another "
                           "user or may be changed by others, and it cannot be set aside "
                           "(Operation not permitted)");
        QVERIFY(entries(shared + "/quillnote").isEmpty());
    }

    // When no journal can be made, the user is told once a run, at the first edit that
    // misses it; the editing goes on.
    void noJournalSaidOnce_data()
    {
        QTest::addColumn<QString>("blocked"); // under the home: a file where a folder should be
        QTest::addColumn<QString>("folder");  // the folder named in the warning
        QTest::newRow("the state folder a file") << ".local/state" << ".local/state";
        QTest::newRow("the recovery folder a file") << ".local/state/quillnote"
                                                    << ".local/state/quillnote";
    }

    void noJournalSaidOnce()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, folder);
        TempHome home;
        home.writeFile(home.home() + '/' + blocked, "not a folder");
        ScriptedPrompter prompts;
        auto frame = startTestFrame(home);
        QVERIFY(prompts.asked.isEmpty());
        prompts.answer(PromptButton::Ok);
        TMainChildForm *document = openTestFile(*frame, home, "a.txt", "text\n");
        typeInto(document, "ab");
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().caption, "Warning:");
        QCOMPARE(prompts.asked.first().icon, PromptIcon::Warning);
        QCOMPARE(prompts.asked.first().text,
                 "Unsaved changes cannot be kept for recovery: the folder \"" + home.home() + '/'
                     + folder + "\" cannot be made (Not a directory). If Quillnote ends before "
                     "they are saved, they are lost.");
        QVERIFY(document->journal().fileName().isEmpty());

        // Not again, for this document or another.
        document->MainMenu_Datei_Speichern_OnClick();
        typeInto(document, "c");
        frame->MainMenu_Datei_Neu_OnClick();
        typeInto(frame->activeDocument(), "d");
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(document->richEdit()->buffer().text(), "abctext\n");
    }

    // Any number of journals is one question, a list of them all, oldest first; the lines
    // ticked are recovered or discarded, the others stay for the next start.
    void manyJournalsOneQuestion()
    {
        TempHome home;
        const int count = 500;
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            const QString path = home.writeJournal(QString::number(count - i) + ".journal",
                                                   untitledJournal("text " + QByteArray::number(i)));
            setAge(path, 2 * count - i);
            lines.append(QStringLiteral("<Untitled>: \"text %1\"").arg(i));
        }
        const auto journals = [&] { return QDir(home.journalFolder()).entryList({"*.journal"}).size(); };
        {
            ScriptedPrompter prompts;
            prompts.answerChecklist(Later);
            auto frame = startTestFrame(home);
            QVERIFY(prompts.allAnswered());
            QVERIFY(prompts.asked.isEmpty());
            QCOMPARE(prompts.checklists.size(), 1);
            QCOMPARE(prompts.checklists.first().items, lines);
            QVERIFY(frame->documents().isEmpty());
            QCOMPARE(journals(), count);
        }
        QList<bool> firstTwo(count, false);
        firstTwo[0] = firstTwo[1] = true;
        {
            ScriptedPrompter prompts;
            prompts.answerChecklist(Discard, firstTwo);
            auto frame = startTestFrame(home);
            QVERIFY(frame->documents().isEmpty());
            QCOMPARE(journals(), count - 2);
        }
        ScriptedPrompter prompts;
        prompts.answerChecklist(Recover, firstTwo);
        auto frame = startTestFrame(home);
        QCOMPARE(prompts.checklists.first().items, lines.mid(2));
        QCOMPARE(frame->documents().size(), 2);
        QStringList texts;
        for (TMainChildForm *document : frame->documents())
            texts.append(document->richEdit()->buffer().text());
        texts.sort();
        QCOMPARE(texts, (QStringList{"text 2", "text 3"}));
        QCOMPARE(journals(), count - 2);
    }

    // The scan holds no descriptor for what it found, however many journals there are; one
    // taken holds its own until it goes.
    void scanHoldsNoDescriptors()
    {
        TempHome home;
        for (int i = 0; i < 1100; ++i)
            home.writeJournal(QString::number(i) + ".journal", untitledJournal("x"));
        RecoveryFolder::open();
        const qsizetype before = openDescriptors();
        const JournalScan scan = scanJournals();
        QCOMPARE(scan.journals.size(), size_t(1100));
        QCOMPARE(openDescriptors(), before);
        std::optional<OrphanJournal> taken = scan.journals.back().claim();
        QVERIFY(taken);
        QCOMPARE(openDescriptors(), before + 1);
        taken->discard();
        QCOMPARE(openDescriptors(), before);
    }

    // A damaged journal, or one of a later format, is kept whole under a name of its own and
    // said; what could be read of a damaged one is offered as a journal of its own.
    void damagedJournalsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Edits>("offered");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("notice"); // "%1" the journal, "%2" where it was kept

        const Edits edits{insertAt(0, "one"), insertAt(3, " two"), insertAt(7, " three")};
        const QByteArray whole = journalBytes({}, edits);
        const qint64 header = encodeJournalBase({}).size();
        const QString nothingRead = "The recovery journal \"%1\" is damaged, and nothing could be "
                                    "read from it. It was kept as \"%2\".";
        const QString someRead = "The recovery journal of \"<Untitled>\" is damaged. The changes "
                                 "that could be read from it are offered back; the whole "
                                 "journal was kept as \"%2\".";
        QByteArray flippedRecord = whole;
        flippedRecord[header + 5] = 'Z'; // the second record's kind
        QByteArray flippedSignature = whole;
        flippedSignature[1] = char(flippedSignature[1] ^ 0x20);
        QByteArray newer = whole;
        newer[3] = 2;

        QTest::newRow("cut to half, the header gone")
            << whole.mid(whole.size() / 2) << Edits{} << ".damaged" << nothingRead;
        QTest::newRow("emptied") << QByteArray() << Edits{} << ".damaged" << nothingRead;
        QTest::newRow("a byte of the signature flipped")
            << flippedSignature << Edits{} << ".damaged" << nothingRead;
        QTest::newRow("a record's kind flipped")
            << flippedRecord << edits.mid(0, 1) << ".damaged" << someRead;
        QTest::newRow("the last record cut short")
            << whole.chopped(2) << edits.mid(0, 2) << ".damaged" << someRead;
        QTest::newRow("zeros after the records")
            << whole + QByteArray(4096, '\0') << edits << ".damaged" << someRead;
        QTest::newRow("a later version")
            << newer << Edits{} << ".newer"
            << "The recovery journal \"%1\" was written by a newer version of Quillnote, which "
               "this one cannot read. It was kept as \"%2\".";
    }

    void damagedJournalsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Edits, offered);
        QFETCH(QString, suffix);
        QFETCH(QString, notice);
        TempHome home;
        const QString path = home.writeJournal("left.journal", bytes);

        JournalScan scan = scanJournals();
        QCOMPARE(scan.notices,
                 QStringList{QString(notice).replace("%1", path).replace("%2", path + suffix)});
        QCOMPARE(TempHome::readFile(path + suffix), bytes);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(scan.journals.size(), size_t(offered.isEmpty() ? 0 : 1));

        // Seen again, nothing more is said; what was read is offered as any journal.
        scan = scanJournals();
        QVERIFY(scan.notices.isEmpty());
        QCOMPARE(scan.journals.size(), size_t(offered.isEmpty() ? 0 : 1));
        if (offered.isEmpty())
            return;
        std::optional<OrphanJournal> taken = scan.journals.front().claim();
        QVERIFY(taken);
        QCOMPARE(taken->content().edits, offered);
        RecoveryJournal journal;
        journal.adopt(std::move(*taken));
        journal.record(insertAt(0, "!"));
        QCOMPARE(decodeJournal(TempHome::readFile(journal.fileName())).edits,
                 offered + Edits{insertAt(0, "!")});
        QCOMPARE(TempHome::readFile(path + suffix), bytes);
    }

    // At the start, what was kept aside is said first, then what could be read is offered
    // with the rest, in its place among them (oldest first).
    void damagedJournalRecovered()
    {
        TempHome home;
        const QByteArray whole = journalBytes({}, {insertAt(0, "kept"), insertAt(4, " lost")});
        const QString path = home.writeJournal("left.journal", whole.chopped(1));
        home.writeJournal("other.journal", untitledJournal("other"));
        setAge(path, 10);

        ScriptedPrompter prompts;
        prompts.answer(PromptButton::Ok);
        prompts.answerChecklist(Recover);
        auto frame = startTestFrame(home);
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().caption, "Warning:");
        QVERIFY(prompts.asked.first().text.contains(path + ".damaged"));
        QCOMPARE(prompts.checklists.first().items,
                 (QStringList{"<Untitled>: \"kept\"", "<Untitled>: \"other\""}));
        QStringList texts;
        for (TMainChildForm *document : frame->documents())
            texts.append(document->richEdit()->buffer().text());
        texts.sort();
        QCOMPARE(texts, (QStringList{"kept", "other"}));
    }

    void documentLines_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("line");
        QTest::newRow("a file") << "/home/me/a.txt" << QByteArray("x") << "/home/me/a.txt";
        QTest::newRow("untitled") << "" << QByteArray("Dear John") << "<Untitled>: \"Dear John\"";
        QTest::newRow("untitled, the first line of several")
            << "" << QByteArray("\n  Dear   John,\nsecond") << "<Untitled>: \"Dear John,\"";
        QTest::newRow("untitled, a long first line")
            << "" << QByteArray("0123456789012345678901234567890123456789-and more")
            << "<Untitled>: \"0123456789012345678901234567890123456789...\"";
        QTest::newRow("untitled, blanks") << "" << QByteArray("  \t") << "<Untitled>";
        QTest::newRow("untitled, characters of several bytes")
            << "" << QByteArray("Gr\xc3\xbc\xc3\x9f""e") << "<Untitled>: \"Gr\u00fc\u00dfe\"";
    }

    void documentLines()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, typed);
        JournalBase base;
        base.path = path;
        QTEST(recoveryLine(base, typed), "line");
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestJournalFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalfolder.moc"
