/*
 * Follows edits from the editor control to a recovery journal and back. Lists of TextEdit are
 * encoded by journalBytes or written by RecoveryJournal, read again by decodeJournal, and made
 * again on a control with applyEdits. The first tests work on bytes in memory, with journals that
 * are cut short, malformed or of another version; the later ones use real files, locks and scans.
 * Those tests create a TempHome before they touch the journal folder, because its place follows
 * the environment.
 */
#include "document/JournalScan.h"
#include "document/RecoveryJournal.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include "JournalFiles.h"
#include "TempHome.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

using Edits = QList<TextEdit>;
using Action = std::function<void(TRichEdit98 &, QWidget *keys)>;

namespace {

// A position refers to the text as the edits before it left it, so "a" at 0, "b" at 1 and a
// newline at 2 are typed one after the other.
TextEdit insertAt(qint64 position, const QByteArray &bytes) { return {position, 0, bytes}; }
TextEdit removeAt(qint64 position, qint64 length) { return {position, length, {}}; }

// The last 1234 is the length of the text the edits start from, and edits are checked against it.
// Tests that need tighter limits copy this base and lower the length.
const JournalBase SomeBase{"/home/me/notes \u00E4.txt", {true, 1234, 1700000000123456789LL, 42, 7},
                           QByteArray(32, 'h'), 1234};

// A missing file and an empty one both give empty bytes. decodeJournal calls those invalid, so a
// journal that was not written still fails the tests that read it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Readable by the user alone, as the program's own journals are.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure ends the program, because QVERIFY in a helper would return from the helper alone
    // and let the test run on without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qFatal("cannot write %s", qPrintable(path));
}

QStringList journalFiles(const QString &folder)
{
    // Names starting with a dot are not listed without QDir::Hidden, and the pattern leaves out
    // journals renamed to end in ".damaged".
    return QDir(folder).entryList({"*.journal"}, QDir::Files);
}

} // namespace

// QTest::addColumn needs the type known to the meta-type system. The macro has to stand outside
// any namespace and before the first use.
Q_DECLARE_METATYPE(JournalBase)

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<JournalBase>("base");
        QTest::addColumn<Edits>("edits");

        QTest::newRow("no edits") << SomeBase << Edits{};
        QTest::newRow("untitled, typing")
            << JournalBase{} << Edits{insertAt(0, "a"), insertAt(1, "b"), insertAt(2, "\n")};
        // The caret goes from 10 to 12, back to 11, then on to 12 and 13. The removal ends where
        // the caret stood, which makes it a backspace.
        QTest::newRow("typing, backspace, typing on")
            << SomeBase
            << Edits{insertAt(10, "ab"), removeAt(11, 1), insertAt(11, "c"), insertAt(12, "d")};
        // Here the removals start at the caret and leave it at 5, unlike a backspace, which ends
        // at it.
        QTest::newRow("delete ahead of the caret")
            << SomeBase << Edits{removeAt(5, 1), removeAt(5, 2), insertAt(5, "x")};
        QTest::newRow("edits far apart")
            << SomeBase << Edits{insertAt(1000, "x"), removeAt(3, 200), insertAt(0, "y")};
        // The size is given because the bytes start with a zero, which would otherwise end the
        // string at once. 0xff occurs in no valid UTF-8, so the journal must carry raw bytes.
        QTest::newRow("bytes of every kind")
            << SomeBase << Edits{insertAt(0, QByteArray("\0\r\n\xff\xc3\xa4", 6))};
        // The insertion goes to position 1234, the very end of the base text, and its length needs
        // more than two bytes to write down.
        QTest::newRow("a large insertion")
            << SomeBase << Edits{insertAt(1234, QByteArray(300000, 'z')), removeAt(0, 1234)};
        QTest::newRow("no file, a time before 1970")
            << JournalBase{"/gone", {false, 0, -5, 0, 0}, {}, 0} << Edits{insertAt(0, "x")};
    }

    void roundTrip()
    {
        QFETCH(JournalBase, base);
        QFETCH(Edits, edits);
        const QByteArray bytes = journalBytes(base, edits);
        const JournalContent content = decodeJournal(bytes);
        QVERIFY(content.valid);
        QCOMPARE(content.base, base);
        QCOMPARE(content.edits, edits);
        // Equal sizes show that the decoder used the whole input, not just enough of it to find
        // the edits.
        QCOMPARE(content.validSize, bytes.size());
    }

    // A journal is as large as what was typed, give or take a little: not the text.
    void typingCostsFewBytes()
    {
        // The header holds the path and the hash and does not grow with typing, so its size is
        // taken off before the limit is applied.
        const QByteArray header = encodeJournalBase(SomeBase);
        Edits edits;
        for (int i = 0; i < 200; ++i)
            edits.append(insertAt(700 + i, "x"));
        // The letters fill 700 to 899 and leave the caret at 900. The first removal covers 899 and
        // the last 880, each ending at the caret. The limit is 8 + 597 + 40 = 645 bytes for 220
        // edits.
        for (int i = 0; i < 20; ++i)
            edits.append(removeAt(899 - i, 1));
        // The first record names its place; the rest go on from the one before.
        QVERIFY2(journalBytes(SomeBase, edits).size() - header.size() <= 8 + 199 * 3 + 20 * 2,
                 qPrintable(QString::number(journalBytes(SomeBase, edits).size())));
    }

    // A run killed while it wrote a record leaves part of it: every cut gives back the whole
    // records before it and no more.
    void recordCutShort()
    {
        // The first insertion leaves the caret at 6, and the removal covers 4 alone, so it neither
        // ends nor starts at the caret. The edits after it jump as well, so records that name
        // their place get cut too.
        const Edits edits{insertAt(3, "abc"), removeAt(4, 1), insertAt(100, "xyz"),
                          removeAt(0, 2)};
        const QByteArray header = encodeJournalBase(SomeBase);
        // Entry k is the size of the journal once k records are whole; entry 0 is the header
        // alone.
        QList<qint64> ends{header.size()};
        // A record's form depends on where the edit before it left the caret. The sizes added up
        // here have to agree with what journalBytes writes, or the expected ends would be off.
        qint64 cursor = 0;
        for (const TextEdit &edit : edits)
            ends.append(ends.last() + encodeJournalEdit(edit, cursor).size());
        const QByteArray bytes = journalBytes(SomeBase, edits);
        // Both limits count: a cut of 0 leaves nothing, and a cut at the full size leaves the
        // journal whole.
        for (qint64 cut = 0; cut <= bytes.size(); ++cut) {
            const JournalContent content = decodeJournal(QByteArrayView(bytes).first(cut));
            // A part of the header is no journal. From exactly the header's size on, the journal
            // is valid with no edits.
            if (cut < header.size()) {
                QVERIFY2(!content.valid, qPrintable(QString::number(cut)));
                continue;
            }
            // Finds the largest number of records that end at or before the cut. With ends at 100,
            // 107 and 110, a cut at 108 gives 1: one edit is expected, and a valid size of 107.
            qsizetype whole = 0;
            while (whole + 1 < ends.size() && ends.at(whole + 1) <= cut)
                ++whole;
            QCOMPARE(content.edits, edits.mid(0, whole));
            QCOMPARE(content.validSize, ends.at(whole));
        }
    }

    // Records that cannot be the program's own end what is taken: the text they would make is
    // not one the user had.
    void recordsThatDoNotFit_data()
    {
        QTest::addColumn<QByteArray>("records"); // after a base of length 10
        QTest::addColumn<int>("taken");

        // 0x0b is 11, one past the base length of 10. The next row inserts at 10, the end itself,
        // which is allowed.
        QTest::newRow("insertion past the end") << QByteArray("I\x0b\x01x", 4) << 0;
        QTest::newRow("insertion at the end") << QByteArray("I\x0a\x01x", 4) << 1;
        // The start fits, but 5 + 6 = 11 reaches one past the end.
        QTest::newRow("deletion past the end") << QByteArray("D\x05\x06", 3) << 0;
        // The insertion leaves the caret at 1, so taking back 3 would reach below 0. The insertion
        // before the bad record is kept.
        QTest::newRow("backspace before the start") << QByteArray("A\x01xB\x03", 5) << 1;
        // Records of length zero are refused although they would change nothing.
        QTest::newRow("nothing inserted") << QByteArray("A\x00", 2) << 0;
        QTest::newRow("nothing deleted") << QByteArray("X\x00", 2) << 0;
        QTest::newRow("unknown record") << QByteArray("A\x01xZ\x01", 5) << 1;
        QTest::newRow("zeros after a record") << QByteArray("A\x01x\0\0\0", 6) << 1;
        QTest::newRow("a number that never ends")
            << QByteArray("D") + QByteArray(11, '\xff') << 0;
    }

    void recordsThatDoNotFit()
    {
        QFETCH(QByteArray, records);
        JournalBase base = SomeBase;
        // Small enough for a row to write positions around the end in a single byte.
        base.length = 10;
        const JournalContent content = decodeJournal(encodeJournalBase(base) + records);
        // Validity speaks for the header alone. A bad record ends the list of edits but does not
        // make the journal invalid.
        QVERIFY(content.valid);
        QTEST(int(content.edits.size()), "taken");
    }

    // Not read at all: bytes that are no journal, and a journal of a later format, which
    // is told apart so that it can be kept for the version that reads it.
    void notAJournal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("newer");
        // The header without its three signature letters and version byte, so that the rows built
        // on it differ from a real journal in those four bytes alone.
        const QByteArray rest = encodeJournalBase(SomeBase).mid(4);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("hello world, no journal at all") << false;
        QTest::newRow("the signature alone") << QByteArray("QNJ") << false;
        QTest::newRow("version 0") << QByteArray("QNJ\x00", 4) + rest << false;
        QTest::newRow("version 2") << QByteArray("QNJ\x02", 4) + rest << true;
        // Nothing follows the version byte, so a later format has to be recognised from the first
        // four bytes.
        QTest::newRow("version 255") << QByteArray("QNJ\xff", 4) << true;
        // The signature is judged before the version: a 2 after foreign letters does not make a
        // newer journal.
        QTest::newRow("another signature") << QByteArray("QNX\x02", 4) + rest << false;
    }

    void notAJournal()
    {
        QFETCH(QByteArray, bytes);
        const JournalContent content = decodeJournal(bytes);
        QVERIFY(!content.valid);
        QTEST(content.newer, "newer");
        QVERIFY(content.edits.isEmpty());
    }

    // What comes back when the file the edits were made to is no longer at hand.
    void survivingInsertions_data()
    {
        QTest::addColumn<qint64>("baseLength");
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<QByteArray>("text");

        // With a base length of 0 nothing is missing from the result: "hello", "hello world",
        // "ello world", "Hello world".
        QTest::newRow("untitled: the whole text")
            << 0LL << Edits{insertAt(0, "hello"), insertAt(5, " world"), removeAt(0, 1),
                            insertAt(0, "H")}
            << QByteArray("Hello world");
        // "one" ends at 13 and "two" starts at 50. Base text lies between them, and a newline
        // stands for it.
        QTest::newRow("typed at two places") << 100LL << Edits{insertAt(10, "one"), insertAt(50, "two")}
                                             << QByteArray("one\ntwo");
        QTest::newRow("typed next to each other")
            << 100LL << Edits{insertAt(10, "one"), insertAt(13, "two")} << QByteArray("onetwo");
        // The removal at 11 takes "eh" out of "teh", and "he" goes in behind the "t".
        QTest::newRow("a typing mistake taken back")
            << 100LL << Edits{insertAt(10, "teh"), removeAt(11, 2), insertAt(11, "he")}
            << QByteArray("the");
        // "one" covers 10 to 13 and "two" starts at 20, so removing 7 from 13 takes exactly the
        // base text between them, and with it the newline.
        QTest::newRow("base text deleted between two insertions joins them")
            << 100LL << Edits{insertAt(10, "one"), insertAt(20, "two"), removeAt(13, 7)}
            << QByteArray("onetwo");
        // The 20 removed are 5 of the base, the 4 of "gone" and 11 more of the base.
        QTest::newRow("insertion deleted with base text around it")
            << 100LL << Edits{insertAt(10, "gone"), removeAt(5, 20), insertAt(5, "kept")}
            << QByteArray("kept");
        QTest::newRow("only deletions") << 100LL << Edits{removeAt(0, 50)} << QByteArray();
        QTest::newRow("insertion into the middle of an insertion")
            << 10LL << Edits{insertAt(5, "abcd"), insertAt(7, "XY")} << QByteArray("abXYcd");
    }

    void survivingInsertions()
    {
        QFETCH(qint64, baseLength);
        QFETCH(Edits, edits);
        // The leading colons are needed: the test method has the same name and would hide the
        // function it tests.
        QTEST(::survivingInsertions(baseLength, edits), "text");
    }

    // Every way the text changes reaches the journal as an edit, and the edits made again on
    // the text they started from give the text byte for byte.
    void controlReportsEveryEdit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<Action>("action");

        // Typed as a keyboard sends them, with the character's text (QTest's own knows ASCII
        // keys only).
        const auto keys = [](const QString &typed) {
            // Captured by value, because the action runs in the test function after this one has
            // returned.
            return Action([=](TRichEdit98 &, QWidget *target) {
                for (const QChar c : typed) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QCoreApplication::sendEvent(target, &press);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                    QCoreApplication::sendEvent(target, &release);
                }
            });
        };
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            return Action([=](TRichEdit98 &, QWidget *target) { QTest::keyClick(target, k, modifiers); });
        };
        const auto then = [](std::initializer_list<Action> steps) {
            // The array behind an initializer_list dies with the expression that made it, so the
            // steps are copied into a list that the action can keep.
            const QList<Action> all(steps);
            return Action([=](TRichEdit98 &edit, QWidget *target) {
                for (const Action &step : all)
                    step(edit, target);
            });
        };
        const auto select = [](qint64 start, qint64 length) {
            return Action([=](TRichEdit98 &edit, QWidget *) {
                edit.setSelStart(start);
                edit.setSelLength(length);
            });
        };
        const auto undo = Action([](TRichEdit98 &edit, QWidget *) { edit.undo(); });
        const auto redo = Action([](TRichEdit98 &edit, QWidget *) { edit.redo(); });

        QTest::newRow("typing") << "abc" << keys("hello");
        QTest::newRow("typing into an empty text") << "" << then({keys("one"), key(Qt::Key_Return), keys("two")});
        QTest::newRow("backspace and delete")
            << "abcdef" << then({select(3, 0), key(Qt::Key_Backspace), key(Qt::Key_Delete), keys("x")});
        QTest::newRow("typing over a selection") << "abcdef" << then({select(1, 3), keys("Z")});
        QTest::newRow("undo and redo")
            << "abc" << then({keys("xyz"), undo, undo, redo, keys("!")});
        // Taking back the deletion has to reach the journal as an insertion of "bcde"; otherwise
        // the text made again would lack it.
        QTest::newRow("undo of a deletion") << "abcdef" << then({select(1, 4), key(Qt::Key_Delete), undo});
        QTest::newRow("paste") << "abc" << then({Action([](TRichEdit98 &edit, QWidget *) {
            QGuiApplication::clipboard()->setText("pasted\ntext");
            edit.setSelStart(1);
            edit.pasteFromClipboard();
        })});
        QTest::newRow("cut") << "abcdef" << then({select(2, 2), Action([](TRichEdit98 &edit, QWidget *) {
            edit.cutToClipboard();
        })});
        // The new text is as long as the old, so a change noticed by length alone would be missed.
        QTest::newRow("program's replacement")
            << "abcdef" << then({select(1, 3), Action([](TRichEdit98 &edit, QWidget *) {
                   edit.setSelText("BCD");
               })});
        QTest::newRow("program's line") << "a\nb" << Action([](TRichEdit98 &edit, QWidget *) {
            edit.insertLine(1, "inserted");
        });
        QTest::newRow("overwrite mode")
            << "abcdef" << then({select(2, 0), key(Qt::Key_Insert), keys("XY")});
        // The caret ends up between the two characters, and the backspace removes the first, which
        // is two bytes in UTF-8 though it takes one key.
        QTest::newRow("characters of several bytes into plain text")
            << "abc" << then({keys("\u00E4\u00F6"), key(Qt::Key_Left), key(Qt::Key_Backspace)});
        // The selection counts characters: 5 is the euro sign, which starts at byte 6 and is three
        // bytes long in UTF-8.
        QTest::newRow("typing into a text of several-byte characters")
            << "\u00FCber \u20AC" << then({select(5, 1), keys("x\u00DF"), undo});
        QTest::newRow("select all and delete")
            << "one\ntwo\nthree" << then({Action([](TRichEdit98 &edit, QWidget *) { edit.selectAll(); }),
                                          key(Qt::Key_Delete), keys("new")});
    }

    void controlReportsEveryEdit()
    {
        QFETCH(QString, start);
        QFETCH(Action, action);
        TRichEdit98 edit;
        edit.resize(300, 200);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Set before the signal is connected, so the list collects what the action does and not
        // the loading of the start text.
        edit.buffer().setText(start);
        // Copied, because a view would follow the buffer as the action changes it.
        const QByteArray before = edit.buffer().textView().toByteArray();
        Edits edits;
        connect(&edit.buffer(), &EditorBuffer::textEdited, this,
                [&](const TextEdit &change) { edits.append(change); });

        // The keys go to the focus proxy, the widget that takes the keyboard for the control.
        action(edit, edit.focusProxy());
        // The last insertion is reported once the event loop comes round.
        QCoreApplication::processEvents();

        TRichEdit98 again;
        again.buffer().setText(QString::fromUtf8(before));
        QVERIFY(again.applyEdits(edits));
        QCOMPARE(again.buffer().textView().toByteArray(), edit.buffer().textView().toByteArray());
        QCOMPARE(again.buffer().text(), edit.buffer().text());
        // Text made again from a journal counts as unsaved, yet there is nothing to undo, so an
        // undo cannot take the recovery back.
        QVERIFY(again.isModified());
        QVERIFY(!again.canUndo());
        // Positions count characters after the edits too.
        QCOMPARE(again.buffer().length(), edit.buffer().length());
    }

    // Made again, the edits are not reported a second time.
    void editsMadeAgainAreNotReported()
    {
        TRichEdit98 edit;
        edit.buffer().setText("abc");
        int reported = 0;
        connect(&edit.buffer(), &EditorBuffer::textEdited, this, [&] { ++reported; });
        // "abc" becomes "axybc" and then "xybc".
        QVERIFY(edit.applyEdits({insertAt(1, "xy"), removeAt(0, 1)}));
        QCoreApplication::processEvents();
        // Pushes out an insertion that may still be held back, so that a count of 0 does not just
        // mean that the report is late.
        edit.buffer().flushEdits();
        QCOMPARE(reported, 0);
        QCOMPARE(edit.buffer().text(), "xybc");
        QVERIFY(!edit.applyEdits({insertAt(5, "past the end")}));
        // "fits" would go in and make the text 8 long, but removing 10 from 4 runs past that. The
        // list is refused as a whole and the text stays as it was.
        QVERIFY(!edit.applyEdits({insertAt(0, "fits"), removeAt(4, 10)}));
        QCOMPARE(edit.buffer().text(), "xybc");
    }

    // A journal on disk: private, written as edits come, locked while its run lives, gone
    // when discarded.
    void journalFile()
    {
        TempHome home;
        const QString folder = home.journalFolder();
        QCOMPARE(recoveryFolder(), folder);
        RecoveryJournal journal;
        QVERIFY(journal.start(SomeBase));
        QCOMPARE(journalFiles(folder).size(), 1);
        QCOMPARE(QFileInfo(journal.fileName()).absolutePath(), folder);
        // The permission bits are compared exactly, without the file type. Others must have no
        // access to the folder or to the journal.
        struct stat facts = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &facts), 0);
        QCOMPARE(facts.st_mode & 0777, 0700u);
        QCOMPARE(::stat(QFile::encodeName(journal.fileName()).constData(), &facts), 0);
        QCOMPARE(facts.st_mode & 0777, 0600u);

        const Edits edits{insertAt(5, "ab"), removeAt(6, 1)};
        for (const TextEdit &edit : edits)
            journal.record(edit);
        // On the disk at once, without waiting for the sync.
        const JournalContent content = decodeJournal(readFile(journal.fileName()));
        QCOMPARE(content.base, SomeBase);
        QCOMPARE(content.edits, edits);
        // The journal is on the disk but still held by this run, so the scan must not offer it as
        // an orphan.
        QVERIFY(scanJournals().journals.empty());

        const QString name = journal.fileName();
        journal.discard();
        QVERIFY(!QFileInfo::exists(name));
        QVERIFY(journalFiles(folder).isEmpty());
    }

    void journalFolderFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QString>("folder"); // under the home, "~" for it
        QTest::newRow("set") << QByteArray("/elsewhere/state") << "/elsewhere/state/quillnote";
        QTest::newRow("not set") << QByteArray() << "~/.local/state/quillnote";
        QTest::newRow("relative, ignored") << QByteArray("state") << "~/.local/state/quillnote";
    }

    void journalFolderFromTheEnvironment()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, folder);
        TempHome home;
        // An empty value stands for the variable not being set, which is why it is left alone
        // here.
        if (!stateHome.isEmpty())
            qputenv("XDG_STATE_HOME", stateHome);
        QCOMPARE(recoveryFolder(), QString(folder).replace("~", home.home()));
    }

    // What a dead run left: journals with edits are offered, oldest first; half-made and
    // empty ones go, bytes that are no journal are kept aside, other files stay.
    void orphans()
    {
        TempHome home;
        const QString folder = home.journalFolder();
        JournalBase base = SomeBase;
        base.length = 20;
        writeFile(folder + "/b.journal", journalBytes(base, {insertAt(0, "second")}));
        // Written second but made older below, so the order expected from the scan is not the
        // order of writing.
        writeFile(folder + "/a.journal", journalBytes(base, {insertAt(0, "first")}));
        setAge(folder + "/a.journal", 60);
        writeFile(folder + "/empty.journal", encodeJournalBase(base));
        writeFile(folder + "/garbage.journal", "not a journal");
        // Names starting with ".new-" are treated as half-made journals. The aged one is removed,
        // while the young one stays, as a run might still be making it.
        writeFile(folder + "/.new-old", encodeJournalBase(base));
        setAge(folder + "/.new-old", 3600);
        writeFile(folder + "/.new-young", encodeJournalBase(base));
        writeFile(folder + "/notes.txt", "someone else's");
        // Held open throughout the scans: its file stays in the folder, but it is not among the
        // journals offered.
        RecoveryJournal live;
        QVERIFY(live.start(base));
        live.record(insertAt(0, "still typing"));

        const JournalScan scan = scanJournals();
        QCOMPARE(scan.journals.size(), size_t(2));
        QCOMPARE(scan.journals.at(0).fileName(), folder + "/a.journal");
        QCOMPARE(scan.journals.at(0).base(), base);
        QCOMPARE(scan.journals.at(0).typed(), "first");
        QCOMPARE(scan.journals.at(1).fileName(), folder + "/b.journal");
        QCOMPARE(scan.notices.size(), 1);
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QStringList expected{".new-young", QFileInfo(live.fileName()).fileName(), "a.journal",
                             "b.journal", "garbage.journal.damaged", "notes.txt"};
        // Both lists are sorted because the live journal's name is not known beforehand, and
        // neither is its place among the others.
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(readFile(folder + "/garbage.journal.damaged"), "not a journal");

        // Taken, a journal is held: no other run takes it, nor finds it.
        std::optional<OrphanJournal> taken = scan.journals.at(1).claim();
        QVERIFY(taken);
        QCOMPARE(taken->content().edits, Edits{insertAt(0, "second")});
        // A claim comes back empty while another holder has the journal, and also once the file is
        // gone, as the last check shows.
        QVERIFY(!scan.journals.at(1).claim());
        QCOMPARE(scanJournals().journals.size(), size_t(1));
        taken->discard();
        QVERIFY(!QFileInfo::exists(folder + "/b.journal"));
        QVERIFY(!scan.journals.at(1).claim());
    }

    // Taken over, a journal goes on where the dead run's last whole record ended.
    void adoptedJournalGoesOn()
    {
        TempHome home;
        const QString folder = home.journalFolder();
        JournalBase base = SomeBase;
        base.length = 20;
        const QByteArray whole = journalBytes(base, {insertAt(3, "abc"), insertAt(6, "d")});
        writeFile(folder + "/x.journal", whole);
        const JournalScan scan = scanJournals();
        QCOMPARE(scan.journals.size(), size_t(1));
        RecoveryJournal journal;
        journal.adopt(*scan.journals.front().claim());
        QCOMPARE(journal.fileName(), folder + "/x.journal");
        // The insertions before it end at 7, so this one goes straight on from them.
        journal.record(insertAt(7, "e"));
        journal.sync();
        const QByteArray bytes = readFile(folder + "/x.journal");
        // Three bytes more means that the record did not name its place: the adopted journal knows
        // the caret from the records already there.
        QCOMPARE(bytes.size(), whole.size() + 3);
        QCOMPARE(decodeJournal(bytes).edits,
                 (Edits{insertAt(3, "abc"), insertAt(6, "d"), insertAt(7, "e")}));
        QVERIFY(scanJournals().journals.empty());
    }

    // Without a folder to write in there is no journal, and nothing else goes wrong.
    void noFolderNoJournal()
    {
        TempHome home;
        // A plain file in the way stops the folder from being made even for root, whom missing
        // permissions would not stop.
        const QString blocked = home.home() + "/blocked";
        writeFile(blocked, "a file where the folder would be");
        qputenv("XDG_STATE_HOME", blocked.toLocal8Bit());
        RecoveryJournal journal;
        QVERIFY(!journal.start(SomeBase));
        QVERIFY(!journal.isOpen());
        // After a failed start, recording and discarding must do no harm, so that callers need not
        // ask first whether the journal is open.
        journal.record(insertAt(0, "x"));
        journal.discard();
    }
};

// The controls shown and the clipboard need a full GUI application, so the guiless main would not
// do here.
QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
