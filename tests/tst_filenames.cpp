/*
 * Checks the conversions between a file name's raw bytes and the text the program holds for it,
 * then the functions that take such text to the system. Samples go from bytes to text with
 * fileNameFromBytes and back with fileNameBytes, while shownFileName gives a separate text for
 * display. The later tests make real files and folders by their bytes, so that Qt's own encoding
 * has no say in the odd names.
 */
#include "platform/FileName.h"

#include "TempHome.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString escaped(QByteArrayView bytes) { return fileNameFromBytes(bytes); }

// Makes a file of that name in the folder, by its bytes.
void makeFile(const QString &folder, QByteArrayView name)
{
    // The name is joined on as bytes, since turning it into text first would lean on the very
    // conversion under test.
    const QByteArray path = QFile::encodeName(folder) + '/' + name.toByteArray();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    ::close(fd);
}

} // namespace

/// File names are bytes: every one comes back from the program's text of it as it was, and
/// is shown with a replacement mark where it is no UTF-8.
class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/tmp/notes.txt") << "/tmp/notes.txt";
        QTest::newRow("UTF-8") << QByteArray("/tmp/caf\xc3\xa9.txt") << "/tmp/café.txt";
        QTest::newRow("outside the plane") << QByteArray("a\xf0\x9f\x98\x80") << "a\U0001F600";
        QTest::newRow("a Latin-1 byte") << QByteArray("/tmp/caf\xe9.txt") << "/tmp/caf\uFFFD.txt";
        QTest::newRow("two at the end") << QByteArray("x\xff\xfe") << "x\uFFFD\uFFFD";
        // Broken sequences get one mark for each byte: E2 82 lacks its third byte and shows two
        // marks, not one.
        QTest::newRow("a sequence cut short") << QByteArray("a\xe2\x82") << "a\uFFFD\uFFFD";
        // C0 AF would decode to 2F, a slash, if overlong forms were let in, and the name would
        // gain a separator.
        QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf") << "a\uFFFD\uFFFD";
        // ED B3 A9 would decode to U+DCE9, a lone low surrogate, which UTF-8 does not allow.
        QTest::newRow("an encoded surrogate") << QByteArray("\xed\xb3\xa9") << "\uFFFD\uFFFD\uFFFD";
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xf4\x90\x80\x80") << "\uFFFD\uFFFD\uFFFD\uFFFD";
        QTest::newRow("good after bad") << QByteArray("\xe9\xc3\xa9") << "\uFFFD\u00e9";
        QTest::newRow("bad after a pair")
            << QByteArray("\xf0\x9f\x98\x80\xe9") << "\U0001F600\uFFFD";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        const QString name = fileNameFromBytes(bytes);
        QCOMPARE(fileNameBytes(name), bytes);
        QTEST(shownFileName(name), "shown");
        // A name that is UTF-8 is Qt's own.
        if (bytes.isValidUtf8())
            QCOMPARE(name, QFile::decodeName(bytes));
    }

    // Two names that differ only where they are no UTF-8 are two names, not one.
    void differentBytesStayDifferent()
    {
        QVERIFY(escaped("caf\xe9") != escaped("caf\xe8"));
        // EF BF BD is valid UTF-8 for U+FFFD itself, so a name that really holds the mark must
        // stay apart from one with a bad byte.
        QVERIFY(escaped("caf\xe9") != QString::fromUtf8("caf\xef\xbf\xbd"));
        QCOMPARE(fileNameBytes(QString::fromUtf8("caf\xef\xbf\xbd")),
                 QByteArray("caf\xef\xbf\xbd"));
    }

    void absoluteNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("absolute"); // %1: the working folder
        QTest::newRow("relative") << escaped("caf\xe9.txt") << "%1/" + escaped("caf\xe9.txt");
        // No folder sub is made, so the step up has to be worked out in the text, not on the disk.
        QTest::newRow("up and back") << "sub/../" + escaped("x\xe9") << "%1/" + escaped("x\xe9");
        QTest::newRow("absolute") << "/a/./b//" + escaped("\xe9") << "/a/b/" + escaped("\xe9");
        QTest::newRow("empty") << "" << "";
    }

    void absoluteNames()
    {
        TempHome home;
        const QString folder = home.workFolder() + '/' + escaped("d\xe9");
        QVERIFY(QDir().mkpath(home.workFolder()));
        QCOMPARE(::mkdir(fileNameBytes(folder).constData(), 0755), 0);
        QCOMPARE(::chdir(fileNameBytes(folder).constData()), 0);
        QCOMPARE(currentFolder(), folder);
        QFETCH(QString, name);
        QFETCH(QString, absolute);
        QCOMPARE(absoluteFileName(name), QString(absolute).replace("%1", folder));
        // The working folder belongs to the whole process, so the test steps out of the odd-named
        // one at its end.
        QVERIFY(::chdir(QFile::encodeName(home.workFolder()).constData()) == 0);
    }

    // The system is asked about a name by its own bytes; a listing gives them as they are.
    void askedByItsBytes()
    {
        TempHome home;
        QVERIFY(QDir().mkpath(home.workFolder()));
        makeFile(home.workFolder(), "caf\xe9.txt");
        makeFile(home.workFolder(), "plain.txt");
        QVERIFY(QDir().mkdir(home.workFolder() + "/sub"));
        const QString name = home.workFolder() + '/' + escaped("caf\xe9.txt");
        QVERIFY(fileExists(name));
        QVERIFY(!isFolder(name));
        QVERIFY(!fileExists(home.workFolder() + '/' + escaped("caf\xe8.txt")));
        // The shown text has U+FFFD where the name has E9, so it names another file and cannot
        // stand in for the name.
        QVERIFY(!fileExists(shownFileName(name)));
        QVERIFY(isFolder(home.workFolder() + "/sub"));
        QList<QByteArray> entries = folderEntries(home.workFolder());
        // The system lists a folder in no set order, so the entries are sorted before they are
        // compared.
        std::sort(entries.begin(), entries.end());
        QCOMPARE(entries, (QList<QByteArray>{"caf\xe9.txt", "plain.txt", "sub"}));
        QVERIFY(folderEntries(home.workFolder() + "/missing").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"
