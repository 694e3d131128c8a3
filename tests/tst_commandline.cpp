/*
 * Checks how command-line arguments turn into the files to open, the line to open them at and the
 * arguments left for Qt. The tests follow the stages in turn: putting names back together that the
 * shell split at blanks, reading line numbers from the arguments, and cutting the list at the
 * first "--". Rows come from a table function and run through the test function next to it. The
 * first two stages ask a lookup function whether a name exists; here it searches a set of names in
 * memory, so these rows need no files on disk.
 */
#include "app/CommandLine.h"
#include "app/StartupOptions.h"
#include "platform/FileName.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <climits>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void rejoin_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("fragments joined with one blank")
            << QStringList{"/Old Notes/a b.txt"} << QStringList{"/Old", "Notes/a", "b.txt"}
            << QStringList{"/Old Notes/a b.txt"};
        QTest::newRow("fragments joined directly")
            << QStringList{"ab.txt"} << QStringList{"a", "b.txt"} << QStringList{"ab.txt"};
        // The shell drops the number of blanks between arguments, so the joining has to try for
        // it: nothing, one and two blanks give "ab.txt", "a b.txt" and "a  b.txt". The next row
        // sets the limit, and its result is empty rather than the loose fragments.
        QTest::newRow("two blanks in a row")
            << QStringList{"a  b.txt"} << QStringList{"a", "b.txt"} << QStringList{"a  b.txt"};
        QTest::newRow("three blanks in a row are not found")
            << QStringList{"a   b.txt"} << QStringList{"a", "b.txt"} << QStringList{};
        QTest::newRow("quoted argument with blanks")
            << QStringList{"my notes.txt"} << QStringList{"my notes.txt"}
            << QStringList{"my notes.txt"};
        // "x.txt" is a file by itself and is opened when its turn comes, but "my" stays pending
        // across it and joins "long.txt" afterwards. That is why "x.txt" stands first in the
        // result.
        QTest::newRow("existing file between two fragments")
            << QStringList{"x.txt", "my long.txt"} << QStringList{"my", "x.txt", "long.txt"}
            << QStringList{"x.txt", "my long.txt"};
        QTest::newRow("a folder is a fragment")
            << QStringList{"docs x.txt"} << QStringList{"docs", "x.txt"}
            << QStringList{"docs x.txt"};
        QTest::newRow("several files in order")
            << QStringList{"one.txt", "two.txt"} << QStringList{"two.txt", "one.txt"}
            << QStringList{"two.txt", "one.txt"};
        QTest::newRow("names that never match are dropped")
            << QStringList{"other.txt"} << QStringList{"foo", "bar"} << QStringList{};
        QTest::newRow("fragment ends trimmed of blanks and control characters")
            << QStringList{"foo bar.txt"} << QStringList{"\tfoo ", "bar.txt"}
            << QStringList{"foo bar.txt"};
        QTest::newRow("pending fragment cleared after a join")
            << QStringList{"a b.txt", "c.txt"} << QStringList{"a", "b.txt", "c.txt"}
            << QStringList{"a b.txt", "c.txt"};
        QTest::newRow("no arguments") << QStringList{"a.txt"} << QStringList{} << QStringList{};
    }

    void rejoin()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        const QSet<QString> existing(files.begin(), files.end());
        const auto isFile = [&](const QString &name) { return existing.contains(name); };
        QCOMPARE(rejoinCommandLine(arguments, isFile), opened);
    }

    // However many fragments come, no name longer than a path is ever put together: the
    // work stays linear, and what could name no file is not looked for. `longest` is the
    // most bytes a joined name asked about may have.
    void rejoinStaysWithinPathLength_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");

        // Ten thousand different arguments padded with "x" to 100 characters, about a million
        // bytes in all. Joining them without a limit would build ever longer names, with work
        // growing as the square of the count.
        QStringList many;
        for (int i = 0; i < 10000; ++i)
            many.append(QStringLiteral("%1").arg(i, 100, 10, QLatin1Char('x')));
        const QString half(2000, 'a');
        // PATH_MAX counts the closing null byte, so the longest usable name has PATH_MAX - 1
        // bytes. With 4096 that is 2000 of "a", one blank and 2094 of "b": 4095 bytes, which must
        // still be found, while one more must not.
        const QString longest = half + ' ' + QString(PATH_MAX - 2 - half.size(), 'b');
        const QString tooLong = longest + 'b';
        // U+00E9 takes two bytes in UTF-8: 1500 + 1 + 600 characters are 2101, well below 4096,
        // but 3000 + 1 + 1200 make 4201 bytes, too many. Only a limit counted in bytes rejects the
        // name.
        const QString wide = QString(1500, QChar(0xe9)) + ' ' + QString(600, QChar(0xe9));
        QTest::newRow("ten thousand arguments of 100 bytes that name nothing")
            << QStringList{"last.txt"} << many + QStringList{"last.txt"}
            << QStringList{"last.txt"};
        // After so many fragments the pending name has no room for more, so "my" and "notes.txt"
        // bring nothing although the joined file exists. Whole arguments are still looked up by
        // themselves, hence a single "my notes.txt" in the result.
        QTest::newRow("whole names after them are found, split ones no more")
            << QStringList{"a.txt", "my notes.txt"}
            << many + QStringList{"a.txt", "my", "notes.txt", "my notes.txt"}
            << QStringList{"a.txt", "my notes.txt"};
        QTest::newRow("a split name as long as a path can be")
            << QStringList{longest} << longest.split(' ') << QStringList{longest};
        QTest::newRow("one byte longer")
            << QStringList{tooLong} << tooLong.split(' ') << QStringList{};
        QTest::newRow("bytes count, not characters")
            << QStringList{wide} << wide.split(' ') << QStringList{};
    }

    void rejoinStaysWithinPathLength()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        const QSet<QString> existing(files.begin(), files.end());
        // Arguments are also asked about as they stand, whatever their length, so names found here
        // are left out of the measurement and only joined ones count.
        const QSet<QString> given(arguments.begin(), arguments.end());
        qsizetype longest = 0;
        const auto isFile = [&](const QString &name) {
            if (!given.contains(name))
                longest = qMax(longest, QFile::encodeName(name).size());
            return existing.contains(name);
        };
        QCOMPARE(rejoinCommandLine(arguments, isFile), opened);
        QVERIFY2(longest < PATH_MAX, qPrintable(QString::number(longest)));
    }

    // Where a file is to open at a line: "+N" before it or "FILE:N", after the re-joining.
    // Opened files are written "name@line", line 0 for none.
    void lines_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("plus before the file") << QStringList{"a.txt"} << QStringList{"+50", "a.txt"}
                                              << QStringList{"a.txt@50"};
        QTest::newRow("colon after the file") << QStringList{"a.txt"} << QStringList{"a.txt:50"}
                                              << QStringList{"a.txt@50"};
        QTest::newRow("a file named with a colon is that file")
            << QStringList{"a.txt", "a.txt:50"} << QStringList{"a.txt:50"}
            << QStringList{"a.txt:50@0"};
        QTest::newRow("a file named like a plus is that file")
            << QStringList{"+50", "a.txt"} << QStringList{"+50", "a.txt"}
            << QStringList{"+50@0", "a.txt@0"};
        QTest::newRow("plus counts for the next file only")
            << QStringList{"a.txt", "b.txt"} << QStringList{"+7", "a.txt", "b.txt"}
            << QStringList{"a.txt@7", "b.txt@0"};
        QTest::newRow("the last plus before a file counts")
            << QStringList{"a.txt"} << QStringList{"+7", "+9", "a.txt"} << QStringList{"a.txt@9"};
        QTest::newRow("the file's own colon wins over a plus")
            << QStringList{"a.txt"} << QStringList{"+7", "a.txt:3"} << QStringList{"a.txt@3"};
        QTest::newRow("a plus at the end is dropped")
            << QStringList{"a.txt"} << QStringList{"a.txt", "+7"} << QStringList{"a.txt@0"};
        QTest::newRow("colon completes a split name")
            << QStringList{"my notes.txt"} << QStringList{"my", "notes.txt:12"}
            << QStringList{"my notes.txt@12"};
        // The joined name is tried with its ending first; only when that file does not exist is
        // ":12" taken off, as in the row before.
        QTest::newRow("a split name ending in a colon and digits is that file")
            << QStringList{"my notes.txt:12", "my notes.txt"} << QStringList{"my", "notes.txt:12"}
            << QStringList{"my notes.txt:12@0"};
        // "+4" only sets the line and leaves the pending "my" untouched, so the joined name opens
        // at 4.
        QTest::newRow("plus within a split name is no fragment")
            << QStringList{"my notes.txt"} << QStringList{"my", "+4", "notes.txt"}
            << QStringList{"my notes.txt@4"};
        // Lines count from 1. "a.txt:0" is then neither a file nor a file with a line, and "a.txt"
        // is not opened although it exists.
        QTest::newRow("line 0 is no line") << QStringList{"a.txt"} << QStringList{"a.txt:0"}
                                           << QStringList{};
        QTest::newRow("plus 0 is a fragment")
            << QStringList{"+0 a.txt"} << QStringList{"+0", "a.txt"} << QStringList{"+0 a.txt@0"};
        // 99999999999 is beyond a 32-bit integer, which ends at 2147483647. Both arguments then
        // count as plain fragments, and joining them names no file either.
        QTest::newRow("a number too large is no line")
            << QStringList{"a.txt"} << QStringList{"+99999999999", "a.txt:99999999999"}
            << QStringList{};
        // A line is only split off when the name before the colon exists. "x.txt" does not, so
        // "x.txt:5" keeps its ending and joins with "b.txt".
        QTest::newRow("a colon of a missing file is a fragment")
            << QStringList{"x.txt:5 b.txt"} << QStringList{"x.txt:5", "b.txt"}
            << QStringList{"x.txt:5 b.txt@0"};
        QTest::newRow("digits and letters after the colon are no line")
            << QStringList{"a.txt"} << QStringList{"a.txt:5a"} << QStringList{};
    }

    void lines()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        const QSet<QString> existing(files.begin(), files.end());
        const auto isFile = [&](const QString &name) { return existing.contains(name); };
        QStringList opened;
        for (const CommandLineFile &file : commandLineFiles(arguments, isFile))
            opened.append(QStringLiteral("%1@%2").arg(file.name).arg(file.line));
        QTEST(opened, "opened");
    }

    // The re-joining alone takes no line: "+N" and "FILE:N" are fragments like any other.
    void rejoinTakesNoLines()
    {
        const QSet<QString> existing{"a.txt", "+5 b.txt"};
        const auto isFile = [&](const QString &name) { return existing.contains(name); };
        QCOMPARE(rejoinCommandLine({"+5", "b.txt", "a.txt:3"}, isFile), QStringList{"+5 b.txt"});
    }

    // What the application object may take its options from, and what are file names before
    // it has taken them: Qt's options count only before the first "--".
    void split_data()
    {
        using Request = CommandLineParts::Request;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Request>("request");
        // What is left in argv for Qt, without the program name. "files" comes from the same
        // arguments without the separator, so an option placed before "--" stands in both.
        QTest::addColumn<QStringList>("qtSees");
        QTest::addColumn<QStringList>("files");

        QTest::newRow("no arguments") << QStringList{} << Request::Run << QStringList{}
                                      << QStringList{};
        QTest::newRow("file names only")
            << QStringList{"a.txt", "b.txt"} << Request::Run << QStringList{"a.txt", "b.txt"}
            << QStringList{"a.txt", "b.txt"};
        QTest::newRow("Qt's options before the separator")
            << QStringList{"-reverse", "a.txt"} << Request::Run
            << QStringList{"-reverse", "a.txt"} << QStringList{"-reverse", "a.txt"};
        QTest::newRow("after the separator everything is a file name")
            << QStringList{"--", "-reverse", "-style=fusion", "plain.txt"} << Request::Run
            << QStringList{} << QStringList{"-reverse", "-style=fusion", "plain.txt"};
        QTest::newRow("a plugin folder after the separator is a file name")
            << QStringList{"-style", "fusion", "--", "-platformpluginpath", "/tmp/evil"}
            << Request::Run << QStringList{"-style", "fusion"}
            << QStringList{"-style", "fusion", "-platformpluginpath", "/tmp/evil"};
        QTest::newRow("a second separator is a file name")
            << QStringList{"--", "--", "x"} << Request::Run << QStringList{}
            << QStringList{"--", "x"};
        QTest::newRow("fragments after the separator stay for re-joining")
            << QStringList{"--", "my", "long", "name.txt"} << Request::Run << QStringList{}
            << QStringList{"my", "long", "name.txt"};
        QTest::newRow("empty arguments kept")
            << QStringList{"", "--", ""} << Request::Run << QStringList{""}
            << QStringList{"", ""};
        QTest::newRow("help") << QStringList{"--help"} << Request::Help
                              << QStringList{"--help"} << QStringList{"--help"};
        QTest::newRow("short help among file names")
            << QStringList{"a.txt", "-h"} << Request::Help << QStringList{"a.txt", "-h"}
            << QStringList{"a.txt", "-h"};
        QTest::newRow("version") << QStringList{"--version"} << Request::Version
                                 << QStringList{"--version"} << QStringList{"--version"};
        QTest::newRow("help wins over version")
            << QStringList{"--version", "--help"} << Request::Help
            << QStringList{"--version", "--help"} << QStringList{"--version", "--help"};
        // A name is bytes, which need not be UTF-8: it comes through as it is, each such byte
        // as a lone surrogate.
        const QString latin1 = QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".txt");
        // Each such byte is carried as 0xDC00 plus its value. Here E2 82 begins a three-byte UTF-8
        // sequence that breaks off, whereas the E9 above is a Latin-1 letter followed by a plain
        // dot.
        const QString cut = QStringLiteral("a") + QChar(0xDCE2) + QChar(0xDC82);
        QTest::newRow("names that are not UTF-8")
            << QStringList{latin1, "--", cut} << Request::Run << QStringList{latin1}
            << QStringList{latin1, cut};
        QTest::newRow("help after the separator is a file name")
            << QStringList{"--", "--help", "--version"} << Request::Run << QStringList{}
            << QStringList{"--help", "--version"};
    }

    void split()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLineParts::Request, request);
        QFETCH(QStringList, qtSees);
        QFETCH(QStringList, files);

        std::vector<QByteArray> bytes{QByteArrayLiteral("quillnote")};
        for (const QString &argument : arguments)
            bytes.push_back(fileNameBytes(argument));
        // Pointers are taken only once the vector of texts is complete, because a growing vector
        // moves its elements. data() gives each text memory that may be written to, as argv needs.
        std::vector<char *> argv;
        for (QByteArray &argument : bytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int argc = int(argv.size()) - 1;

        QCOMPARE(splitCommandLine(QByteArrayList(bytes.begin(), bytes.end())).request, request);
        StartupOptions options(argc, argv.data());
        QStringList seen;
        for (int i = 1; i < options.qtArgc(); ++i)
            seen.append(fileNameFromBytes(options.qtArgv()[i]));
        QCOMPARE(seen, qtSees);
        QCOMPARE(options.qtArgv()[0], argv[0]);
        // The shortened array must end in null as well. With "--" and "x" argc is 3 and qtArgc()
        // is 1, so index 1 must hold null and no longer "--".
        QCOMPARE(options.qtArgv()[options.qtArgc()], nullptr);
        QCOMPARE(options.fileArguments(), files);
    }
};

// Gives the test an application object without a GUI, so it runs without a display. The include
// below brings in the meta-object code that Q_OBJECT needs in a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
