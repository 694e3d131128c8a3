/*
 * Tests the reading and writing of INI-style settings files through Profile, and the whole-file
 * replacement done by replaceFileAtomically(). Each test row runs in a TempHome of its own, which
 * init() creates and cleanup() destroys, so files and permissions from one row don't reach the
 * next. The table-driven tests compare complete file contents byte by byte, because the rule under
 * test is that a write changes its own key and nothing else. After most writes the folder is
 * listed as well, which exposes a lock or temporary file left behind. Rows about permissions run
 * the write as an unprivileged user, since root is not stopped by permission bits.
 */
#include "platform/SafeSave.h"
#include "platform/Errors.h"
#include "platform/Profile.h"

#include "SpecialFiles.h"
#include "SystemCallFaults.h"
#include "Utf16Text.h"
#include "TempHome.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <climits>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

// Test tables below have a column of QList<Profile::Entry>, so Qt's meta-type system must know the
// element type. The macro specialises a Qt template and therefore has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Profile::Entry)

namespace {

// Tells a write in place from a replacement by rename: the first keeps the inode, the second
// brings a new one. Links are followed, and 0 stands for a path that cannot be looked up.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Uses lstat(), so for a symbolic link it reports the link itself and not its target; callers pass
// the target's path when they want the file's mode. A failed lookup gives 0.
mode_t permissionBits(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type and keeps the set-id and sticky bits with the nine permission
    // bits: 0100640 becomes 0640.
    return info.st_mode & 07777;
}

// Every entry of a folder, hidden ones included: a temporary or lock file left behind
// shows up here.
QStringList entries(const QString &folder)
{
    // QDir::System is needed for named pipes and dangling links, which QDir otherwise leaves out.
    // Sorting by name lets callers compare the result with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Undoes a 0555 mode so that the folder's contents can be deleted again by a user who is not root.
// It runs from scope guards, after a failed check too, so it makes no check of its own.
void makeWritable(const QString &folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Turns the outcome of a write into a string that can be compared and handed back from
// runUnprivileged(): the error's message, or an empty string for success. Exceptions of other
// types pass through.
QString writeError(const std::function<void()> &write)
{
    // Only the call itself is inside the try block, so an empty result means that write() returned
    // normally.
    try {
        write();
    } catch (const QuillnoteError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Qt Test finds the tests through the meta-object, so they must be private slots. A slot named
// like a test with _data added fills that test's table; it runs once before the rows, at a time
// when m_home is null.
class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these two around each row of a table, not just around each test function.
    void init();
    void cleanup();

    void writeString_data();
    void writeString();
    void writeStrings_data();
    void writeStrings();
    void read_data();
    void read();
    void writeIntegerAndBool();

    void resolvePath_data();
    void resolvePath();
    void writeCreatesFileAndFolder_data();
    void writeCreatesFileAndFolder();
    void readingCreatesNothing();
    void namedPipeIsNoSettingsFile();
    void refusedWrite_data();
    void refusedWrite();
    void writeFollowsTheDocumentRules_data();
    void writeFollowsTheDocumentRules();
    void writeWaitsForAnotherWriter();
    void concurrentWritersKeepEachOthersKeys_data();
    void concurrentWritersKeepEachOthersKeys();

    void atomicReplaceKeepsPermissions_data();
    void atomicReplaceKeepsPermissions();
    void atomicReplaceNewFileUsesCreationMode();
    void atomicReplaceWritesThroughLinks_data();
    void atomicReplaceWritesThroughLinks();
    void atomicReplaceFailureLeavesOriginal();

private:
    // The folder that holds the home folder. Tests put things here that belong neither to the home
    // nor to the working folder, such as link targets. Needs m_home, so it can't be called from a
    // _data function.
    QString root() const { return QFileInfo(m_home->home()).path(); }
    // Lets a writer without special rights reach the test's folders and its cache folder,
    // and gives it the files and folders named.
    void openToUnprivilegedWriter(const QStringList &owned);

    // Set only while a row runs, from init() to cleanup().
    std::unique_ptr<TempHome> m_home;
};

// Call it after the files exist and have their modes. The checks in here return from this helper
// alone: on failure the test is marked as failed, but the caller carries on.
void TestProfile::openToUnprivilegedWriter(const QStringList &owned)
{
    // Every folder on a path needs search permission for the other user, or the lookup fails
    // before the file's own permissions are even considered.
    for (const QString &folder : {root(), m_home->workFolder(), m_home->home()})
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // The cache folder is made here, ahead of the write, because the other user could not create
    // it in a home folder with mode 0755.
    const QString cache = m_home->home() + "/.cache/quillnote";
    QVERIFY(QDir().mkpath(cache));
    // chmod() is not subject to the umask, unlike the mode given when a folder is made, so 0777
    // really is what results.
    for (const QString &folder : {m_home->home() + "/.cache", cache})
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    // Without root rights a file can't be given away, and there is no need: the files already
    // belong to the user running the test.
    if (::geteuid() != 0)
        return;
    for (const QString &name : owned)
        QCOMPARE(::chown(QFile::encodeName(name).constData(), UnprivilegedUser, UnprivilegedUser),
                 0);
}

void TestProfile::init()
{
    // A new home for each row, so a row can remove folders or change modes without regard to the
    // others.
    m_home = std::make_unique<TempHome>();
}

void TestProfile::cleanup()
{
    // Destroys the old home before init() builds the next. Without this, the assignment in init()
    // would construct the new TempHome while the old one still existed.
    m_home.reset();
}

// Each row gives a file's bytes, one write, and the complete bytes expected afterwards. The groups
// are: replacing a value, adding a key, adding a section, line breaks in values, and encodings.
void TestProfile::writeString_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Width occurs in two sections, and there is a comment, an unknown key and blank lines inside
    // a section. "Width=640" occurs once, so the expected bytes differ from the input in that one
    // place and [Other] keeps its Width=1.
    const QByteArray settings = "; Quillnote settings\n"
                                "\n"
                                "[MainWindow]\n"
                                "Unknown=keep me\n"
                                "Width=640\n"
                                "\n"
                                "Height=480\n"
                                "\n"
                                "[Other]\n"
                                "Width=1\n";
    QTest::newRow("replace, every other byte kept")
        << settings << "MainWindow" << "Width" << "800"
        << QByteArray(settings).replace("Width=640", "Width=800");
    QTest::newRow("replace in CRLF file")
        << QByteArray("[A]\r\nx=1\r\ny=2\r\n") << "A" << "x" << "9"
        << QByteArray("[A]\r\nx=9\r\ny=2\r\n");
    // Replacing a value leaves a missing final line break missing. Adding a key after such a line
    // does add one, as a row further down shows.
    QTest::newRow("replace on last line without line break")
        << QByteArray("[A]\nx=1") << "A" << "x" << "22" << QByteArray("[A]\nx=22");
    // Everything up to and including '=' stays. The blanks after it and at the end of the line
    // belong to the old value and go: "  Width = 5  " becomes "  Width =600".
    QTest::newRow("replace keeps text up to '='")
        << QByteArray("[A]\n  Width = 5  \n") << "A" << "Width" << "600"
        << QByteArray("[A]\n  Width =600\n");
    QTest::newRow("replace with tabs around key")
        << QByteArray("[A]\n\tWidth\t=5\n") << "A" << "Width" << "7"
        << QByteArray("[A]\n\tWidth\t=7\n");
    QTest::newRow("replace with empty value")
        << QByteArray("[A]\nx=1\n") << "A" << "x" << "" << QByteArray("[A]\nx=\n");
    // The first '=' ends the key, so the old value is "a=b" and is replaced whole.
    QTest::newRow("replace value holding '='")
        << QByteArray("[A]\nx=a=b\n") << "A" << "x" << "c" << QByteArray("[A]\nx=c\n");
    QTest::newRow("replace, not a key it is a prefix of")
        << QByteArray("[A]\nWidthMax=1\nWidth=2\n") << "A" << "Width" << "3"
        << QByteArray("[A]\nWidthMax=1\nWidth=3\n");
    // Both sections hold x, so matching only the start of the section name would change x=1 in
    // [Main] instead of x=2.
    QTest::newRow("replace, not in a section it is a prefix of")
        << QByteArray("[Main]\nx=1\n[MainWindow]\nx=2\n") << "MainWindow" << "x" << "3"
        << QByteArray("[Main]\nx=1\n[MainWindow]\nx=3\n");
    QTest::newRow("replace under header with blanks")
        << QByteArray("  [A]  \nx=1\n") << "A" << "x" << "2" << QByteArray("  [A]  \nx=2\n");
    // Names match regardless of case, and the spelling already in the file is kept.
    QTest::newRow("replace, section and key in other case")
        << QByteArray("[mainwindow]\nWIDTH=1\n") << "MainWindow" << "Width" << "2"
        << QByteArray("[mainwindow]\nWIDTH=2\n");
    // The first of two equal keys is the one the reader returns, so it must also be the one that
    // changes; otherwise a value just written would not be read back.
    QTest::newRow("replace first of duplicate keys")
        << QByteArray("[A]\nx=1\nx=2\n") << "A" << "x" << "9"
        << QByteArray("[A]\nx=9\nx=2\n");
    QTest::newRow("replace, comment that looks like the key kept")
        << QByteArray("[A]\n;x=1\nx=2\n") << "A" << "x" << "3"
        << QByteArray("[A]\n;x=1\nx=3\n");
    // "[not closed" has no closing bracket, so it starts no section and x after it still belongs
    // to [A].
    QTest::newRow("replace, garbage lines kept")
        << QByteArray("[A]\ngarbage line\n  [not closed\nx=1\n") << "A" << "x" << "2"
        << QByteArray("[A]\ngarbage line\n  [not closed\nx=2\n");
    QTest::newRow("replace with UTF-8 value")
        << QByteArray("[A]\nname=x\n") << "A" << "name" << QString::fromUtf8("Zoë")
        << QByteArray("[A]\nname=Zo\xc3\xab\n");

    // A new key goes after the section's last line that is not blank, so the blank line keeps
    // separating the sections.
    QTest::newRow("add at end of section, before blank line")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << "A" << "z" << "3"
        << QByteArray("[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    // Blank lines in the middle don't end the section: the insertion point is after y=2, not after
    // x=1, and both trailing blank lines move down together.
    QTest::newRow("add after last non-blank line, inner blank kept")
        << QByteArray("[A]\nx=1\n\ny=2\n\n\n[B]\n") << "A" << "z" << "3"
        << QByteArray("[A]\nx=1\n\ny=2\nz=3\n\n\n[B]\n");
    QTest::newRow("add after garbage line ending the section")
        << QByteArray("[A]\nx=1\njunk\n\n[B]\n") << "A" << "y" << "2"
        << QByteArray("[A]\nx=1\njunk\ny=2\n\n[B]\n");
    // With no keys in the section, its header counts as the last non-blank line.
    QTest::newRow("add to section holding only its header")
        << QByteArray("[A]\n[B]\n") << "A" << "k" << "v" << QByteArray("[A]\nk=v\n[B]\n");
    // Two line breaks are added here, one to finish "x=1" and one after the new key.
    QTest::newRow("add to last section without line break")
        << QByteArray("[A]\nx=1") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2\n");
    QTest::newRow("add to last section, trailing blank lines kept")
        << QByteArray("[A]\nx=1\n\n") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2\n\n");
    QTest::newRow("add in CRLF file")
        << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\n") << "A" << "k" << "v"
        << QByteArray("[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\n");
    // Only the first [A] counts, for writing as for reading. The y in the second one is not seen,
    // so y=3 is added to the first rather than replacing y=2.
    QTest::newRow("add to first of duplicate sections")
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=2\n") << "a" << "y" << "3"
        << QByteArray("[A]\nx=1\ny=3\n[B]\n[A]\ny=2\n");
    QTest::newRow("add, key before first section not matched")
        << QByteArray("x=1\n[A]\ny=2\n") << "A" << "x" << "5"
        << QByteArray("x=1\n[A]\ny=2\nx=5\n");

    // A new section is set off by one blank line, and a missing final line break is supplied
    // first. An empty file gets no blank line before the header.
    QTest::newRow("new section at end")
        << QByteArray("[A]\nx=1\n") << "B" << "k" << "v" << QByteArray("[A]\nx=1\n\n[B]\nk=v\n");
    QTest::newRow("new section, file without final line break")
        << QByteArray("[A]\nx=1") << "B" << "k" << "v" << QByteArray("[A]\nx=1\n\n[B]\nk=v\n");
    QTest::newRow("new section in empty file")
        << QByteArray() << "B" << "k" << "v" << QByteArray("[B]\nk=v\n");
    QTest::newRow("new section, only keys before any section")
        << QByteArray("x=1\n") << "A" << "x" << "5" << QByteArray("x=1\n\n[A]\nx=5\n");
    QTest::newRow("new section in CRLF file")
        << QByteArray("[A]\r\nx=1") << "B" << "k" << "v"
        << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n");
    // The line break is taken from the file, here a lone CR, so the file does not end up with
    // mixed endings.
    QTest::newRow("new section in CR file")
        << QByteArray("[A]\rx=1\r") << "B" << "k" << "v"
        << QByteArray("[A]\rx=1\r\r[B]\rk=v\r");

    // Each CR or LF in a value is written as one blank. The text "[x]" then stays part of the
    // value of x and can't begin a section when the file is read again.
    QTest::newRow("LF in value cannot inject a section or key")
        << QByteArray("[A]\nx=1\n") << "A" << "x" << "a\n[x]\nk=v"
        << QByteArray("[A]\nx=a [x] k=v\n");
    QTest::newRow("CRLF in value becomes two blanks")
        << QByteArray("[A]\nx=1\n") << "A" << "x" << "a\r\nb" << QByteArray("[A]\nx=a  b\n");
    QTest::newRow("line breaks in value of an added key")
        << QByteArray("[A]\n") << "A" << "k" << "1\r\n[B]\nz=2"
        << QByteArray("[A]\nk=1  [B] z=2\n");
    // Here the value starts and ends with a line break, and the resulting blanks are written. They
    // are lost on reading, which trims values.
    QTest::newRow("line breaks in value of a new section")
        << QByteArray() << "A" << "k" << "\n[B]\r" << QByteArray("[A]\nk= [B] \n");

    QTest::newRow("section line with a comment after it")
        << QByteArray("[MainWindow] ; my size\nWidth=640\n") << "MainWindow" << "Width" << "800"
        << QByteArray("[MainWindow] ; my size\nWidth=800\n");
    QTest::newRow("key added under a section line with a comment")
        << QByteArray("[MainWindow]\t;size\r\nWidth=1\r\n") << "MainWindow" << "Height" << "2"
        << QByteArray("[MainWindow]\t;size\r\nWidth=1\r\nHeight=2\r\n");
    // The mark stands directly before '[', so it must be skipped to recognise the header, and it
    // must still be there after the write.
    QTest::newRow("section under a UTF-8 byte-order mark")
        << QByteArray("\xef\xbb\xbf[A]\nx=1\n") << "A" << "x" << "2"
        << QByteArray("\xef\xbb\xbf[A]\nx=2\n");
    // A lone 0xE9 byte is not valid UTF-8, so the value is read as Latin-1. It equals the value to
    // write, and the line is left alone instead of having its one byte turned into the two bytes
    // C3 A9.
    QTest::newRow("unchanged Latin-1 value keeps its bytes")
        << QByteArray("[Open]\nFilter=Caf\xe9 [*.txt]|*.txt\n") << "Open" << "Filter"
        << QString::fromUtf8("Caf\xc3\xa9 [*.txt]|*.txt")
        << QByteArray("[Open]\nFilter=Caf\xe9 [*.txt]|*.txt\n");
    // The comparison is made with the trimmed value: " 5 \t" counts as "5", so nothing is
    // rewritten, not even the blanks that a real change would drop.
    QTest::newRow("unchanged value keeps the blanks around it")
        << QByteArray("[A]\nx = 5 \t\ny=1\n") << "A" << "x" << "5"
        << QByteArray("[A]\nx = 5 \t\ny=1\n");
    // Once the value does change, it is written in UTF-8: the old E9 byte disappears and the new é
    // is C3 A9.
    QTest::newRow("changed Latin-1 value written in UTF-8")
        << QByteArray("[A]\nx=Caf\xe9\n") << "A" << "x" << QString::fromUtf8("Th\xc3\xa9")
        << QByteArray("[A]\nx=Th\xc3\xa9\n");
    // A file in UTF-16 stays in UTF-16 with the same byte order and mark, and the added text and
    // line breaks are encoded alike. The three rows cover replacing, adding a key and adding a
    // section.
    for (const QSysInfo::Endian order : {QSysInfo::LittleEndian, QSysInfo::BigEndian}) {
        const char *name = order == QSysInfo::LittleEndian ? "little-endian" : "big-endian";
        QTest::addRow("UTF-16 %s, replace", name)
            << utf16WithBom("[A]\r\nx=1\r\n", order) << "A" << "x"
            << QString::fromUtf8("Zo\xc3\xab")
            << utf16WithBom(QString::fromUtf8("[A]\r\nx=Zo\xc3\xab\r\n"), order);
        QTest::addRow("UTF-16 %s, add key", name)
            << utf16WithBom("[A]\r\nx=1", order) << "a" << "y" << "2"
            << utf16WithBom("[A]\r\nx=1\r\ny=2\r\n", order);
        QTest::addRow("UTF-16 %s, new section", name)
            << utf16WithBom("[A]\r\nx=1\r\n", order) << "MainWindow" << "Width" << "800"
            << utf16WithBom("[A]\r\nx=1\r\n\r\n[MainWindow]\r\nWidth=800\r\n", order);
    }
}

// Runs each row twice: first on bytes in memory, then through a real file, which adds path lookup,
// locking and replacement. A failure in the second part alone points to the file handling.
void TestProfile::writeString()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QCOMPARE(Profile::replaceValue(before, section, key, value), after);

    const QString path = m_home->writeFile(m_home->workFolder() + "/app.ini", before);
    Profile::writeString("./app.ini", section, key, value);
    QCOMPARE(TempHome::readFile(path), after);
    // The settings file must be alone in its folder: the lock and any temporary file are gone once
    // the call returns.
    QCOMPARE(entries(m_home->workFolder()), QStringList{"app.ini"});
}

// Several keys in one replace of the file: as many single writes would leave it.
void TestProfile::writeStrings_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<Profile::Entry>>("written");
    QTest::addColumn<QByteArray>("after");

    // The entries jump between sections. Those for [A] and [B] go where the sections stand in the
    // file, and [C], which is new, goes last, whatever the order of the list.
    QTest::newRow("new keys in order, new section last")
        << QByteArray("; mine\r\n[A]\r\nx=1\r\n\r\n[B]\r\n")
        << QList<Profile::Entry>{{"B", "y", "2"}, {"A", "x", "9"}, {"C", "z", "3"},
                                 {"A", "w", "4"}}
        << QByteArray("; mine\r\n[A]\r\nx=9\r\nw=4\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nz=3\r\n");
    // Names ignore case, so {"a", "X"} is the same key as {"A", "x"}. The entries act in list
    // order and the later 3 wins over 2.
    QTest::newRow("the same key twice: the last value")
        << QByteArray("[A]\nx=1\n") << QList<Profile::Entry>{{"A", "x", "2"}, {"a", "X", "3"}}
        << QByteArray("[A]\nx=3\n");
    QTest::newRow("no file yet") << QByteArray() << QList<Profile::Entry>{{"A", "x", "1"}}
                                 << QByteArray("[A]\nx=1\n");
    // Traced: y=2 follows x=1, [B] is created with k=v, z=3 follows y, K changes k to w, m=n
    // follows k, and the last entry turns y into 4. Later entries must therefore see what earlier
    // ones added, including a section that did not exist before.
    QTest::newRow("keys added to a section, then to a new one and to it again")
        << QByteArray("[A]\nx=1")
        << QList<Profile::Entry>{{"A", "y", "2"}, {"B", "k", "v"}, {"a", "z", "3"},
                                 {"b", "K", "w"}, {"B", "m", "n"}, {"A", "y", "4"}}
        << QByteArray("[A]\nx=1\ny=4\nz=3\n\n[B]\nk=w\nm=n\n");
    // The line break is LF although the file is UTF-16, so it comes from the text and not from the
    // encoding.
    QTest::newRow("many sections in a UTF-16 file")
        << utf16WithBom("[A]\nx=1\n", QSysInfo::LittleEndian)
        << QList<Profile::Entry>{{"B", "y", "2"}, {"A", "x", "9"}, {"C", "z", "3"}}
        << utf16WithBom("[A]\nx=9\n\n[B]\ny=2\n\n[C]\nz=3\n", QSysInfo::LittleEndian);
}

void TestProfile::writeStrings()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<Profile::Entry>, written);
    QFETCH(QByteArray, after);
    const QString path = m_home->workFolder() + "/app.ini";
    // An empty "before" stands for no file at all, so that row also checks that the write creates
    // it.
    if (!before.isEmpty())
        m_home->writeFile(path, before);

    Profile::writeStrings("./app.ini", written);

    QCOMPARE(TempHome::readFile(path), after);
    QCOMPARE(entries(m_home->workFolder()), QStringList{"app.ini"});
    // Nothing to write touches nothing.
    Profile::writeStrings("./none.ini", {});
    QVERIFY(!QFileInfo::exists(m_home->workFolder() + "/none.ini"));
}

void TestProfile::read_data()
{
    // The type of the default picks the reader: QString, int or bool.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");

    // A text that none of the files contain, so getting it back proves that the default was used.
    const QVariant dflt = QString("dflt");
    // The return type is spelled out because, where Qt's string builder is enabled, + yields a
    // temporary that refers to its operands; it has to become a QByteArray before the lambda
    // returns.
    const auto value = [](const QByteArray &text) -> QByteArray { return "[A]\nx=" + text + "\n"; };
    const auto text = [](const QString &s) { return QVariant(s); };

    QTest::newRow("value trimmed") << value("  hello world \t") << "A" << "x" << dflt
                                   << text("hello world");
    QTest::newRow("inner blanks kept") << value(" a  b ") << "A" << "x" << dflt << text("a  b");
    // A key that is present with nothing after '=' has a value, the empty string. The default is
    // for a missing key only.
    QTest::newRow("empty value is not the default") << value("") << "A" << "x" << dflt
                                                    << text("");
    QTest::newRow("value holding '='") << value("a=b") << "A" << "x" << dflt << text("a=b");
    QTest::newRow("CRLF file") << QByteArray("[A]\r\nx=v\r\n") << "A" << "x" << dflt
                               << text("v");
    QTest::newRow("CR file") << QByteArray("[A]\rx=v\ry=w\r") << "A" << "y" << dflt
                             << text("w");
    QTest::newRow("last line without line break") << QByteArray("[A]\nx=last") << "A" << "x"
                                                  << dflt << text("last");
    QTest::newRow("blanks around key and header")
        << QByteArray(" \t[A] \n  x  =  1\n") << "A" << "x" << dflt << text("1");
    // Values longer than 1023 characters are cut when read. The row after this one pins the limit
    // from the other side: exactly 1023 characters come back whole.
    QTest::newRow("2000 characters cut to 1023") << value(QByteArray(2000, 'a')) << "A" << "x"
                                                 << dflt << text(QString(1023, 'a'));
    QTest::newRow("1023 characters kept") << value(QByteArray(1023, 'a')) << "A" << "x" << dflt
                                          << text(QString(1023, 'a'));
    // Cutting first would keep five blanks and 1018 letters, and trimming would then leave 1018.
    // The expected 1023 letters require trimming first.
    QTest::newRow("cut after trimming") << value("     " + QByteArray(2000, 'a')) << "A" << "x"
                                        << dflt << text(QString(1023, 'a'));
    // é takes two bytes in UTF-8, so the 1023 characters expected are 2046 bytes; a limit in bytes
    // would return about half.
    QTest::newRow("cut counts characters, not bytes")
        << value(QString(2000, QChar(0xe9)).toUtf8()) << "A" << "x" << dflt
        << text(QString(1023, QChar(0xe9)));
    // This character takes two UTF-16 units. 1023 of them are expected, or 2046 QChars, so the
    // limit counts code points and a surrogate pair is never torn apart.
    QTest::newRow("cut never splits a character")
        << value(QString::fromUtf8("\xf0\x9f\x98\x80").repeated(1100).toUtf8()) << "A" << "x"
        << dflt << text(QString::fromUtf8("\xf0\x9f\x98\x80").repeated(1023));
    QTest::newRow("missing section") << value("1") << "B" << "x" << dflt << dflt;
    QTest::newRow("missing key") << value("1") << "A" << "y" << dflt << dflt;
    QTest::newRow("empty file") << QByteArray() << "A" << "x" << dflt << dflt;
    QTest::newRow("section and key in other case")
        << QByteArray("[mainwindow]\nwidth=5\n") << "MainWindow" << "WIDTH" << dflt << text("5");
    QTest::newRow("first of duplicate keys") << QByteArray("[A]\nx=1\nx=2\n") << "A" << "x"
                                             << dflt << text("1");
    // Duplicate sections are not merged: y in the second [A] is invisible, which is why the writer
    // adds it to the first.
    QTest::newRow("first of duplicate sections only")
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=2\n") << "A" << "y" << dflt << dflt;
    QTest::newRow("key before first section") << QByteArray("x=1\n[A]\ny=2\n") << "A" << "x"
                                              << dflt << dflt;
    QTest::newRow("key of the next section") << QByteArray("[A]\n[B]\nx=1\n") << "A" << "x"
                                             << dflt << dflt;
    QTest::newRow("commented-out key") << QByteArray("[A]\n;x=1\n") << "A" << "x" << dflt
                                       << dflt;
    QTest::newRow("garbage lines skipped") << QByteArray("[A]\njunk\n[half\nx=1\n") << "A"
                                           << "x" << dflt << text("1");
    QTest::newRow("UTF-8 value") << value("Zo\xc3\xab") << "A" << "x" << dflt
                                 << text(QString::fromUtf8("Zoë"));
    QTest::newRow("Latin-1 value, a byte a character") << value("Caf\xe9 [*.txt]") << "A" << "x"
                                                       << dflt
                                                       << text(QString::fromUtf8("Café [*.txt]"));
    // Only the first closing bracket matters; "[B]" inside the comment neither renames the section
    // nor starts another.
    QTest::newRow("section line with a comment after it")
        << QByteArray("[A] ; a comment [B]\nx=1\n") << "A" << "x" << dflt << text("1");
    QTest::newRow("section line with blanks and a comment")
        << QByteArray("  [A]  ;\nx=1\n") << "A" << "x" << dflt << text("1");
    QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xef\xbb\xbf[A]\nx=1\n") << "A" << "x"
                                           << dflt << text("1");
    QTest::newRow("UTF-16 little-endian")
        << utf16WithBom(QString::fromUtf8("[A]\r\nx=Zo\xc3\xab\r\n"), QSysInfo::LittleEndian) << "A"
        << "x" << dflt << text(QString::fromUtf8("Zoë"));
    // Read as an integer, so it checks decoding, trimming of " 12 " and a value that ends with the
    // file, all at once.
    QTest::newRow("UTF-16 big-endian, no final line break")
        << utf16WithBom("[A]\ny= 12 ", QSysInfo::BigEndian) << "A" << "y" << QVariant(-3)
        << QVariant(12);

    // The default is -3, which none of the valid rows yields, so an expected -3 means that the
    // text was refused. Decimal numbers must fit a signed 32-bit int, while hexadecimal ones may
    // use all 32 bits and wrap: 0xFFFFFFFF gives -1, but 2147483648 is refused. The whole trimmed
    // text has to be a number, so "12abc" does not give 12.
    const struct
    {
        const char *name;
        QByteArray text;
        QVariant expected;
    } integers[] = {
        {"decimal", "500", 500},
        {"negative", "-7", -7},
        {"plus sign", "+7", 7},
        {"hex 0x", "0x1F4", 500},
        {"hex 0X lower digits", "0X1f4", 500},
        {"hex $", "$1F4", 500},
        {"negative hex", "-0x10", -16},
        {"blanks around", " 42 \t", 42},
        {"largest", "2147483647", INT_MAX},
        {"smallest", "-2147483648", INT_MIN},
        {"hex wraps to negative", "0xFFFFFFFF", -1},
        {"hex sign bit", "$80000000", INT_MIN},
        {"empty", "", -3},
        {"letters", "abc", -3},
        {"trailing letters", "12abc", -3},
        {"inner blank", "1 2", -3},
        {"beyond 32 bits", "99999999999", -3},
        {"one beyond largest", "2147483648", -3},
        {"one beyond smallest", "-2147483649", -3},
        {"hex beyond 32 bits", "0x100000000", -3},
        {"prefix only", "0x", -3},
        {"dollar only", "$", -3},
        {"sign only", "-", -3},
        {"not hex digit", "0x1G", -3},
    };
    for (const auto &row : integers)
        QTest::addRow("integer %s", row.name) << value(row.text) << "A" << "x" << QVariant(-3)
                                              << row.expected;
    QTest::newRow("integer missing") << value("1") << "A" << "y" << QVariant(-3) << QVariant(-3);

    // A bool is read by the integer rules: anything but zero is true, including 2 and -1, and
    // "0x0" is false. Text that is no number gives the default, tested with both defaults. In the
    // rows for 0 and 1 the default is the opposite of the expected result.
    const struct
    {
        const char *name;
        QByteArray text;
        bool defaultValue;
        bool expected;
    } booleans[] = {
        {"1", "1", false, true},       {"0", "0", true, false},
        {"2", "2", false, true},       {"-1", "-1", false, true},
        {"hex 0", "0x0", true, false}, {"garbage, default true", "garbage", true, true},
        {"garbage, default false", "garbage", false, false},
    };
    for (const auto &row : booleans)
        QTest::addRow("bool %s", row.name) << value(row.text) << "A" << "x"
                                           << QVariant(row.defaultValue)
                                           << QVariant(row.expected);
    // x holds the opposite of the default in this row and the next, so reading the wrong key would
    // change the result.
    QTest::newRow("bool missing, default true") << value("0") << "A" << "y" << QVariant(true)
                                                << QVariant(true);
    QTest::newRow("bool missing, default false") << value("1") << "A" << "y" << QVariant(false)
                                                 << QVariant(false);
}

void TestProfile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);

    // A bare file name is looked up in the configuration folder, so the file is put there and the
    // readers get only its name.
    m_home->writeFile(m_home->configFolder() + "/Quillnote.ini", content);
    const QString file = "Quillnote.ini";
    switch (defaultValue.typeId()) {
    case QMetaType::QString:
        QCOMPARE(Profile::readString(file, section, key, defaultValue.toString()),
                 expected.toString());
        break;
    case QMetaType::Int:
        QCOMPARE(Profile::readInteger(file, section, key, defaultValue.toInt()), expected.toInt());
        break;
    case QMetaType::Bool:
        QCOMPARE(Profile::readBool(file, section, key, defaultValue.toBool()), expected.toBool());
        break;
    // A row whose default has another type would otherwise run no reader and pass unnoticed.
    default:
        QFAIL("no reader for this default");
    }
}

// Four separate writes build one file. The first creates it and its section; the others add their
// keys below in call order. INT_MIN is included because its magnitude does not fit an int, which
// breaks code that negates and then formats.
void TestProfile::writeIntegerAndBool()
{
    Profile::writeInteger("Quillnote.ini", "N", "i", -42);
    Profile::writeInteger("Quillnote.ini", "N", "m", INT_MIN);
    Profile::writeBool("Quillnote.ini", "N", "t", true);
    Profile::writeBool("Quillnote.ini", "N", "f", false);
    QCOMPARE(TempHome::readFile(m_home->configFolder() + "/Quillnote.ini"),
             QByteArray("[N]\ni=-42\nm=-2147483648\nt=1\nf=0\n"));
    QCOMPARE(Profile::readInteger("Quillnote.ini", "N", "m", 0), INT_MIN);
    // The default differs from the stored 0, so the result can only come from the file.
    QCOMPARE(Profile::readBool("Quillnote.ini", "N", "f", true), false);
}

// A name without a folder part goes to the configuration folder, and any other is taken relative
// to the working folder or as an absolute path. The placeholder is needed because the real folder
// does not exist yet when this function runs.
void TestProfile::resolvePath_data()
{
    // "<root>" is the test's private folder, holding home/ and work/ (the working folder).
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bare name") << QByteArray() << "Quillnote.ini"
                               << "<root>/home/.config/Quillnote.ini";
    QTest::newRow("bare name, absolute XDG_CONFIG_HOME")
        << QByteArray("<root>/xdg") << "Quillnote.ini" << "<root>/xdg/Quillnote.ini";
    // The XDG Base Directory specification requires absolute paths in this variable and has
    // relative ones ignored, so the result is the same as without it.
    QTest::newRow("bare name, relative XDG_CONFIG_HOME ignored")
        << QByteArray("xdg") << "Quillnote.ini" << "<root>/home/.config/Quillnote.ini";
    // XDG_CONFIG_HOME is set in this and the following rows to show that it has no effect once the
    // name has a folder part.
    QTest::newRow("name in working folder") << QByteArray("<root>/xdg") << "./Quillnote.ini"
                                            << "<root>/cwd/Quillnote.ini";
    QTest::newRow("relative folder") << QByteArray("<root>/xdg") << "sub/app.ini"
                                     << "<root>/cwd/sub/app.ini";
    QTest::newRow("absolute") << QByteArray("<root>/xdg") << "<root>/elsewhere/app.ini"
                              << "<root>/elsewhere/app.ini";
}

void TestProfile::resolvePath()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);

    // replace() changes the fetched copy, not the table. An empty column leaves the variable
    // untouched instead of setting it to an empty string.
    if (!configHome.isEmpty())
        qputenv("XDG_CONFIG_HOME", configHome.replace("<root>", QFile::encodeName(root())));
    QCOMPARE(Profile::resolvePath(fileName.replace("<root>", root())),
             expected.replace("<root>", root()));
}

void TestProfile::writeCreatesFileAndFolder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expectedPath");

    QTest::newRow("relative, folders missing") << "sub/deeper/app.ini"
                                               << "<root>/cwd/sub/deeper/app.ini";
    QTest::newRow("bare name, config folder missing") << "Quillnote.ini"
                                                      << "<root>/home/.config/Quillnote.ini";
    QTest::newRow("absolute") << "<root>/elsewhere/app.ini" << "<root>/elsewhere/app.ini";
}

void TestProfile::writeCreatesFileAndFolder()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expectedPath);
    fileName.replace("<root>", root());
    expectedPath.replace("<root>", root());

    // Removed so that the write itself has to create the folder. For the names that lead elsewhere
    // this makes no difference.
    QVERIFY(QDir(m_home->configFolder()).removeRecursively());
    Profile::writeString(fileName, "S", "k", "v");
    QCOMPARE(TempHome::readFile(expectedPath), QByteArray("[S]\nk=v\n"));
    // Checked in the folder the write has just made: nothing but the settings file may be in it.
    QCOMPARE(entries(QFileInfo(expectedPath).path()),
             QStringList{QFileInfo(expectedPath).fileName()});
    // Uses the name in the form given by the row, so writing and reading must resolve it to the
    // same path; the other letter case must not matter either.
    QCOMPARE(Profile::readString(fileName, "s", "K", "none"), QString("v"));
}

// Reading a missing file gives the default and leaves the disk as it was: no folder, no empty file
// and no lock file.
void TestProfile::readingCreatesNothing()
{
    QVERIFY(QDir(m_home->configFolder()).removeRecursively());
    QCOMPARE(Profile::readString("Quillnote.ini", "A", "x", "d"), QString("d"));
    QCOMPARE(Profile::readInteger("sub/app.ini", "A", "x", 7), 7);
    QCOMPARE(Profile::readBool("sub/app.ini", "A", "x", true), true);
    QVERIFY(!QFileInfo::exists(m_home->configFolder()));
    QVERIFY(entries(m_home->workFolder()).isEmpty());

    // A folder with the name of a settings file is treated like a missing file when read.
    QVERIFY(QDir().mkpath(m_home->workFolder() + "/folder.ini"));
    QCOMPARE(Profile::readString("./folder.ini", "A", "x", "d"), QString("d"));
}

// Only a regular file is a settings file: a named pipe in its place is never opened, since
// opening it waits for a writer and reading takes whatever that writer sends.
void TestProfile::namedPipeIsNoSettingsFile()
{
    const QString pipe = makeNamedPipe(m_home->configFolder() + "/Quillnote.ini");
    // The text offered here has the very section and key that are read below. A reader that opened
    // the pipe would return "from the pipe" instead of the default. The object must live until the
    // last access to the pipe.
    const PipeUnblocker writer(pipe, "[A]\nx=from the pipe\n");

    QCOMPARE(Profile::readString("Quillnote.ini", "A", "x", "none"), QString("none"));
    QCOMPARE(Profile::readInteger("Quillnote.ini", "A", "x", 7), 7);
    QCOMPARE(writeError([] { Profile::writeString("Quillnote.ini", "A", "x", "2"); }),
             QString("Unable to write to Quillnote.ini"));
    // The refused write must not have put a regular file in the pipe's place, as a plain rename
    // over it would.
    QVERIFY(isNamedPipe(pipe));
    QCOMPARE(entries(m_home->configFolder()), QStringList{"Quillnote.ini"});
}

void TestProfile::refusedWrite_data()
{
    // `existing` is a settings file holding "[A]\nx=1\n" with `fileMode` in a folder with
    // `folderMode`, both belonging to the writer; `unprivileged` writes as a user without
    // special rights, for whom permissions count.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("blockerFile");
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("unprivileged");

    // A folder that would have to be made where a file stands fails for root as well.
    QTest::newRow("folder is a file") << "blocker/app.ini" << "<root>/cwd/blocker"
                                      << QByteArray() << QString() << 0 << 0 << false;
    // The configuration folder would have to be made below a regular file, which the system
    // refuses whoever asks.
    QTest::newRow("bare name, config folder is a file")
        << "Quillnote.ini" << "<root>/blocker" << QByteArray("<root>/blocker/cfg") << QString()
        << 0 << 0 << false;
    // refusedWrite() makes this folder in the working folder; a write must neither replace it nor
    // put anything into it.
    QTest::newRow("name of a folder") << "./folder.ini" << QString() << QByteArray() << QString()
                                      << 0 << 0 << false;
    // The writer owns both the file and the folder here, so it is the mode bits and not the
    // ownership that cause the refusal.
    QTest::newRow("read-only folder, read-only file")
        << "ro/app.ini" << QString() << QByteArray() << "<root>/cwd/ro/app.ini" << 0444 << 0555
        << true;
    // A rename would replace it all the same: it is the permission of the file that counts.
    QTest::newRow("read-only file") << "rw/app.ini" << QString() << QByteArray()
                                    << "<root>/cwd/rw/app.ini" << 0444 << 0755 << true;
}

void TestProfile::refusedWrite()
{
    QFETCH(QString, fileName);
    QFETCH(QString, blockerFile);
    QFETCH(QByteArray, configHome);
    QFETCH(QString, existing);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(bool, unprivileged);

    if (!blockerFile.isEmpty())
        m_home->writeFile(blockerFile.replace("<root>", root()), "not a folder");
    if (!configHome.isEmpty())
        qputenv("XDG_CONFIG_HOME", configHome.replace("<root>", QFile::encodeName(root())));
    // Made for every row and before the listing is taken, so it appears on both sides of the later
    // comparison.
    QVERIFY(QDir().mkpath(m_home->workFolder() + "/folder.ini"));

    const QByteArray original = "[A]\nx=1\n";
    QString folder;
    // The order matters: the file is written while its folder still accepts new files, then the
    // modes are set, and only then is everything handed to the other user.
    if (!existing.isEmpty()) {
        existing.replace("<root>", root());
        folder = QFileInfo(existing).path();
        m_home->writeFile(existing, original);
        QCOMPARE(::chmod(QFile::encodeName(existing).constData(), mode_t(fileMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        openToUnprivilegedWriter({existing, folder});
    }
    // Runs on every way out, since a failing QCOMPARE returns from the function at once.
    const auto restore = qScopeGuard([&] {
        if (!folder.isEmpty())
            makeWritable(folder);
    });
    // Taken after the whole setup, so the only differences the later comparison can show come from
    // the attempted writes.
    const QStringList before = entries(m_home->workFolder());
    // Rows that fail for root as well run in the test itself; the others run as the unprivileged
    // user. If that writer gives no result, the text used instead equals no expected message and
    // the row fails.
    const auto attempt = [&](const std::function<void()> &write) {
        if (!unprivileged)
            return writeError(write);
        return runUnprivileged([&] { return writeError(write); })
            .value_or("the unprivileged writer did not run");
    };

    // The message carries the name as the caller gave it, for example "ro/app.ini", and not the
    // resolved path.
    QCOMPARE(attempt([&] { Profile::writeString(fileName, "A", "x", "2"); }),
             "Unable to write to " + fileName);
    // A second attempt with a new section and another type: the refusal must not depend on what is
    // written, nor must the first attempt have left anything that lets this one through.
    QCOMPARE(attempt([&] { Profile::writeInteger(fileName, "B", "y", 2); }),
             "Unable to write to " + fileName);
    QCOMPARE(entries(m_home->workFolder()), before);
    if (!existing.isEmpty()) {
        QCOMPARE(TempHome::readFile(existing), original);
        QCOMPARE(int(permissionBits(existing)), fileMode);
        QCOMPARE(entries(folder), QStringList{"app.ini"});
    }
}

// The settings file is written as a document is saved: in place, after a backup, where a
// rename would break a hard link or the folder takes no new file; and a failure to sync its
// folder is a failed write.
void TestProfile::writeFollowsTheDocumentRules_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("folderSyncError");
    QTest::addColumn<bool>("written");

    QTest::newRow("hard-linked") << true << 0755 << 0 << true;
    QTest::newRow("folder takes no new file") << false << 0555 << 0 << true;
    QTest::newRow("hard-linked in a folder that takes no new file") << true << 0555 << 0 << true;
    // The fault is EIO from syncing the folder, which has to reach the caller as an error although
    // the file's own data could be written.
    QTest::newRow("folder not synced") << false << 0755 << EIO << false;
    QTest::newRow("hard-linked, folder not synced") << true << 0755 << EIO << false;
}

// Decides between two ways of writing by their traces: the inode shows whether the file was
// written in place, the second name of a hard-linked file shows whether the link held, and the
// listings show whether anything stayed behind.
void TestProfile::writeFollowsTheDocumentRules()
{
    QFETCH(bool, hardLinked);
    QFETCH(int, folderMode);
    QFETCH(int, folderSyncError);
    QFETCH(bool, written);
    const QString folder = m_home->workFolder() + "/settings";
    const QString path = m_home->writeFile(folder + "/app.ini", "[A]\nx=1\n");
    // When the test runs as root the file stays root's, since only the folder is handed over
    // below. The mode 0666 is what lets the other user write it.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    // The second name has to be made before the folder's mode changes, because a hard link is a
    // new entry in the folder.
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(folder + "/other.ini").constData())
                == 0);
    const ino_t inode = inodeOf(path);
    const QStringList before = entries(folder);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const auto restore = qScopeGuard([&] { makeWritable(folder); });
    openToUnprivilegedWriter({folder});

    // The fault is cleared straight after the write, with no check in between that could return
    // early and leave it set for later tests.
    SystemCallFaults::failFolderSync(folderSyncError);
    const std::optional<QString> error = runUnprivileged([] {
        return writeError([] { Profile::writeString("settings/app.ini", "A", "x", "2"); });
    });
    SystemCallFaults::failFolderSync(0);

    // An empty optional means that the writer did not run, which is different from an empty
    // message, meaning success.
    QVERIFY(error);
    QCOMPARE(*error, written ? QString() : QString("Unable to write to settings/app.ini"));
    // The content is checked only after a successful write. When the sync fails, the rows test the
    // error and what is left behind, not which content the file has.
    if (written)
        QCOMPARE(TempHome::readFile(path), QByteArray("[A]\nx=2\n"));
    // Both names must show the new value. A rename would have given app.ini a new inode and left
    // other.ini with x=1.
    if (written && hardLinked)
        QCOMPARE(TempHome::readFile(folder + "/other.ini"), QByteArray("[A]\nx=2\n"));
    // The cases that need a write in place. The plain row whose folder sync fails makes no claim
    // about the inode.
    if (hardLinked || folderMode == 0555)
        QCOMPARE(inodeOf(path), inode);
    // No lock, temporary or backup left anywhere.
    QCOMPARE(entries(folder), before);
    // openToUnprivilegedWriter() created this folder, so an empty list means that it exists and
    // holds nothing.
    QCOMPARE(entries(m_home->home() + "/.cache/quillnote"), QStringList());
}

void TestProfile::writeWaitsForAnotherWriter()
{
    const QString path = m_home->writeFile(m_home->configFolder() + "/Quillnote.ini",
                                           "[A]\nx=1\n");
    // The writer takes a lock with this same name, the settings file's path plus ".lock". If that
    // name changed on one side only, the write would no longer wait.
    QLockFile other(path + ".lock");
    QVERIFY(other.tryLock(0));

    // The lock is held for 300 ms while the write below is already under way, so the write
    // succeeds only if it waits and tries again.
    std::thread release([&other] {
        QThread::msleep(300);
        other.unlock();
    });
    Profile::writeString("Quillnote.ini", "A", "y", "2");
    // The thread uses "other", which is locked again below, so it has to be finished first.
    release.join();
    QCOMPARE(TempHome::readFile(path), QByteArray("[A]\nx=1\ny=2\n"));

    // A lock that is never given up refuses the write after a while.
    QVERIFY(other.tryLock(0));
    // Waiting has an end: the write reports the usual error, and the next check shows that the
    // file was not touched without the lock.
    QCOMPARE(writeError([] { Profile::writeString("Quillnote.ini", "A", "x", "9"); }),
             QString("Unable to write to Quillnote.ini"));
    QCOMPARE(TempHome::readFile(path), QByteArray("[A]\nx=1\ny=2\n"));
    // Unlocking removes the lock file, so the listing can be expected to hold the settings file
    // alone.
    other.unlock();
    QCOMPARE(entries(m_home->configFolder()), QStringList{"Quillnote.ini"});
}

void TestProfile::concurrentWritersKeepEachOthersKeys_data()
{
    QTest::addColumn<bool>("together");
    QTest::newRow("one key at a time") << false;
    QTest::newRow("all keys of a writer in one write") << true;
}

// Four threads change the same section of one file. Each write reads the file, changes it and
// replaces it, so without a lock around all three steps two threads could start from the same
// content and the later one would erase the other's key. All 40 keys must be there at the end.
void TestProfile::concurrentWritersKeepEachOthersKeys()
{
    QFETCH(bool, together);
    constexpr int Writers = 4;
    constexpr int KeysEach = 10;
    std::atomic<int> failures = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        // The loop's w is copied because it changes while the threads run. The counter is shared
        // by reference, which holds since all threads are joined before it goes out of scope.
        writers.emplace_back([w, together, &failures] {
            QList<Profile::Entry> batch;
            for (int k = 0; k < KeysEach; ++k) {
                // Key and value both name their writer: w=2 and k=3 give key "w2k3" with value
                // 203. With fewer than 100 keys each, no two values are equal, so a mix-up between
                // writers shows.
                const Profile::Entry entry{"S", QString("w%1k%2").arg(w).arg(k),
                                           QString::number(w * 100 + k)};
                try {
                    if (together)
                        batch.append(entry);
                    else
                        Profile::writeString("Quillnote.ini", entry.section, entry.key,
                                             entry.value);
                } catch (const QuillnoteError &) {
                    // An exception leaving a thread's function would end the whole program, so
                    // failures are counted here and compared in the main thread.
                    ++failures;
                }
            }
            // When the keys are written one at a time the batch is empty, and this call writes
            // nothing.
            try {
                Profile::writeStrings("Quillnote.ini", batch);
            } catch (const QuillnoteError &) {
                ++failures;
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();

    QCOMPARE(failures.load(), 0);
    for (int w = 0; w < Writers; ++w) {
        // The default of -1 equals none of the values, so a lost key can't pass for a stored one.
        for (int k = 0; k < KeysEach; ++k)
            QCOMPARE(Profile::readInteger("Quillnote.ini", "S", QString("w%1k%2").arg(w).arg(k),
                                          -1),
                     w * 100 + k);
    }
    QCOMPARE(entries(m_home->configFolder()), QStringList{"Quillnote.ini"});
}

void TestProfile::atomicReplaceKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0640") << 0640;
    QTest::newRow("0600") << 0600;
    // Others have a right here that the group lacks, so a mode rebuilt from usual patterns would
    // not match.
    QTest::newRow("0604") << 0604;
    QTest::newRow("0755") << 0755;
    QTest::newRow("read-only 0444") << 0444;
}

void TestProfile::atomicReplaceKeepsPermissions()
{
    QFETCH(int, mode);
    const QString path = m_home->writeFile(m_home->workFolder() + "/file.txt", "old content");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    // For 0444 the owner's write bit is clear, and this part runs before the common one. Replacing
    // by rename needs only the folder to be writable, so the refusal must come from looking at the
    // file's own mode.
    if (!(mode & S_IWUSR)) {
        // Its owner may not write it: refused, and left as it was. Root may write any file.
        openToUnprivilegedWriter({path, m_home->workFolder()});
        const QString refusal =
            runUnprivileged([&] {
                QString reason;
                // Success gives a visible word here, so that it can't be mistaken for an empty
                // reason.
                return replaceFileAtomically(path, "new", &reason) ? QString("written") : reason;
            }).value_or("the unprivileged writer did not run");
        QVERIFY2(refusal.contains("could not be written"), qPrintable(refusal));
        QCOMPARE(TempHome::readFile(path), QByteArray("old content"));
        QCOMPARE(int(permissionBits(path)), mode);
        QCOMPARE(entries(m_home->workFolder()), QStringList{"file.txt"});
        // Without root rights the replacement below would be refused again. Root goes on and must
        // succeed, with the mode still 0444 afterwards.
        if (::geteuid() != 0)
            return;
    }
    QString error;
    QVERIFY2(replaceFileAtomically(path, "new", &error), qPrintable(error));
    QCOMPARE(TempHome::readFile(path), QByteArray("new"));
    QCOMPARE(int(permissionBits(path)), mode);
    QCOMPARE(entries(m_home->workFolder()), QStringList{"file.txt"});
}

void TestProfile::atomicReplaceNewFileUsesCreationMode()
{
    // A new file has no earlier mode to keep, so it gets the usual creation mode: 0666 without the
    // bits of 027 is 0640. The umask belongs to the whole process, hence the guard that puts it
    // back.
    const mode_t previous = ::umask(027);
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    const QString path = m_home->workFolder() + "/new.txt";

    QVERIFY(replaceFileAtomically(path, "fresh"));
    QCOMPARE(TempHome::readFile(path), QByteArray("fresh"));
    QCOMPARE(int(permissionBits(path)), 0640);
    QCOMPARE(entries(m_home->workFolder()), QStringList{"new.txt"});
}

void TestProfile::atomicReplaceWritesThroughLinks_data()
{
    // Links are made in work/, the target lives in real/.
    QTest::addColumn<QStringList>("chain"); // link names, each pointing at the next
    // Applies to the last link only, the one that points at the target.
    QTest::addColumn<bool>("relative");
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("link") << QStringList{"link.ini"} << false << true;
    QTest::newRow("relative link") << QStringList{"link.ini"} << true << true;
    QTest::newRow("chain of links") << QStringList{"first.ini", "second.ini"} << false << true;
    // The target's folder exists but the target does not: the write must create the file at the
    // link's destination.
    QTest::newRow("dangling link") << QStringList{"link.ini"} << false << false;
}

void TestProfile::atomicReplaceWritesThroughLinks()
{
    QFETCH(QStringList, chain);
    QFETCH(bool, relative);
    QFETCH(bool, targetExists);

    const QString realFolder = root() + "/real";
    const QString target = realFolder + "/target.ini";
    QVERIFY(QDir().mkpath(realFolder));
    if (targetExists) {
        m_home->writeFile(target, "old");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    }
    // A relative link is resolved from the folder the link is in, so "../real" leads from the
    // working folder to its neighbour.
    QString pointsAt = relative ? QString("../real/target.ini") : target;
    // Built from the end, since each link needs the path of the next: second.ini points at the
    // target, then first.ini points at second.ini. The counter must be signed for the loop to stop
    // after index 0.
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        const QString link = m_home->workFolder() + '/' + chain[i];
        QVERIFY(QFile::link(pointsAt, link));
        pointsAt = link;
    }
    const QString first = m_home->workFolder() + '/' + chain.front();

    QString error;
    QVERIFY2(replaceFileAtomically(first, "new", &error), qPrintable(error));
    QCOMPARE(TempHome::readFile(target), QByteArray("new"));
    if (targetExists)
        QCOMPARE(int(permissionBits(target)), 0640);
    // A rename onto the link's own path would have put a regular file there and left the target
    // unchanged.
    for (const QString &name : chain)
        QVERIFY(QFileInfo(m_home->workFolder() + '/' + name).isSymLink());
    // The chain is in link order while entries() sorts by name, so the names are sorted before
    // they are compared.
    QStringList links = chain;
    links.sort();
    QCOMPARE(entries(m_home->workFolder()), links);
    // A temporary file for the replacement may be placed beside the target, so that folder is
    // checked too.
    QCOMPARE(entries(realFolder), QStringList{"target.ini"});
}

// Four failures in turn: the parent is a file, the target is a folder, the data does not fit, and
// permission is missing. Each must be reported and leave what was there, with nothing added to the
// folder.
void TestProfile::atomicReplaceFailureLeavesOriginal()
{
    QString error;
    m_home->writeFile(m_home->workFolder() + "/blocker", "not a folder");
    QVERIFY(!replaceFileAtomically(m_home->workFolder() + "/blocker/file.txt", "new", &error));
    QVERIFY(!error.isEmpty());

    // Emptied so that the next check can't pass on the message from the failure before.
    error.clear();
    // The folder has something in it, which shows afterwards that it was neither removed nor
    // replaced.
    QVERIFY(QDir().mkpath(m_home->workFolder() + "/folder.txt/inside"));
    QVERIFY(!replaceFileAtomically(m_home->workFolder() + "/folder.txt", "new", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(m_home->workFolder() + "/folder.txt/inside").isDir());
    QCOMPARE(entries(m_home->workFolder()), (QStringList{"blocker", "folder.txt"}));

    // A file size limit stands in for a full disk: the write fails part way.
    const QString full = m_home->writeFile(m_home->workFolder() + "/full.txt", "old");
    {
        struct rlimit previous {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the
        // soft one again.
        struct rlimit small = previous;
        small.rlim_cur = 1024;
        // Exceeding the limit sends SIGXFSZ, which by default ends the process. When it is
        // ignored, the write fails with an error that the code under test can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // 4096 bytes against a limit of 1024. The result is checked only after the limit and the
        // signal handler are back, because a failing check returns at once and would leave both in
        // force for the tests that follow.
        const bool replaced = replaceFileAtomically(full, QByteArray(4096, 'x'), &error);
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!replaced);
    }
    QCOMPARE(TempHome::readFile(full), QByteArray("old"));
    QCOMPARE(entries(m_home->workFolder()), (QStringList{"blocker", "folder.txt", "full.txt"}));

    // A file its writer may not write, in a folder that takes no new file.
    const QString folder = m_home->workFolder() + "/ro";
    const QString path = m_home->writeFile(folder + "/file.txt", "old");
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const auto restore = qScopeGuard([&] { makeWritable(folder); });
    // The writer owns both the file and its folder, so nothing but the modes stands in its way.
    openToUnprivilegedWriter({path, folder});
    // Three outcomes have to be told apart: no value if the writer did not run, an empty string if
    // the file was written after all, and a reason if it was refused. The two checks below accept
    // only the last.
    const std::optional<QString> refusal = runUnprivileged([&] {
        QString reason;
        return replaceFileAtomically(path, "new", &reason) ? QString() : reason;
    });
    QVERIFY(refusal);
    QVERIFY(!refusal->isEmpty());
    QCOMPARE(TempHome::readFile(path), QByteArray("old"));
    QCOMPARE(entries(folder), QStringList{"file.txt"});
}

// Runs the slots with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in this .cpp file, so moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
