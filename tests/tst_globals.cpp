/*
 * Checks the platform helpers for number grouping, read-only detection, launching programs and
 * documents, launch error texts and colour contrast. The checks are mostly table driven: a _data
 * slot lists inputs and expected results, and the slot of the same name runs once per row. The
 * launch tests build a LaunchFixture for real files and PATH, then a FakeLauncher that records
 * what would have been started or opened, and compare the recorded call with the row after filling
 * in the fixture's folders. ExecuteFile is also watched through a ScriptedPrompter for its error
 * box. One test leaves the fake out and starts a real script.
 */
#include "platform/Contrast.h"
#include "platform/Globals.h"
#include "platform/ShellLaunch.h"

#include "FakeLauncher.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <climits>
#include <sys/stat.h>

namespace {

/// A work folder holding a script, a document, a sub-folder and a file whose name looks
/// like a URL, plus a private folder at the front of PATH with one more program in it.
class LaunchFixture
{
public:
    // PATH is saved in the initialiser, before the body changes it, so that the destructor can put
    // it back for the next row. Rows with a bare name such as tool.sh also rely on the work folder
    // being the current folder.
    LaunchFixture() : m_oldPath(qgetenv("PATH"))
    {
        makeExecutable(m_home.writeFile(work() + "/tool.sh", "#!/bin/sh\nexit 0\n"));
        // The literal holds one backslash, which is an ordinary character in a Unix file name.
        makeExecutable(m_home.writeFile(work() + "/back\\slash.sh", "#!/bin/sh\nexit 0\n"));
        m_home.writeFile(work() + "/notes.txt", "some text\n");
        m_home.writeFile(work() + "/note:1", "looks like a URL\n");
        QDir().mkpath(work() + "/sub");
        makeExecutable(m_home.writeFile(bin() + "/quillnote-test-tool", "#!/bin/sh\nexit 0\n"));
        // The private folder goes first, so quillnote-test-tool is found by its name alone while
        // the old entries stay reachable.
        qputenv("PATH", (bin() + ":").toLocal8Bit() + m_oldPath);
    }
    ~LaunchFixture() { qputenv("PATH", m_oldPath); }

    QString work() const { return m_home.workFolder(); }
    QString bin() const { return m_home.home() + "/bin"; }
    // Rows are built before any fixture exists, so they write {work} and {bin} and the test fills
    // in the real folders here. Text without a marker, such as "./" or a URL, comes back
    // unchanged.
    QString expand(QString text) const
    {
        return text.replace("{work}", work()).replace("{bin}", bin());
    }

    static void makeExecutable(const QString &path) { ::chmod(QFile::encodeName(path), 0755); }

private:
    TempHome m_home;
    QByteArray m_oldPath;
};

// Any code above 32 counts as success; rows use this one to say so.
constexpr int Success = 33;

} // namespace

// Qt Test finds the slots by name through the meta-object, so a test and its _data slot must be
// renamed together. In each table the << values must follow the order and types of the addColumn
// calls, and QFETCH must repeat a column's name and type exactly.
class TestGlobals : public QObject
{
    Q_OBJECT

private slots:
    void formatThousands_data();
    void formatThousands();
    void isReadOnlyFile_data();
    void isReadOnlyFile();
    void shellOpen_data();
    void shellOpen();
    void executeFile_data();
    void executeFile();
    void executeErrorText_data();
    void executeErrorText();
    void realLauncherPassesParametersAsOneArgument();
    void contrastRatios_data();
    void contrastRatios();
    void readableColours_data();
    void readableColours();
};

void TestGlobals::formatThousands_data()
{
    QTest::addColumn<qint32>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("one digit") << 7 << "7";
    QTest::newRow("three digits") << 999 << "999";
    QTest::newRow("four digits") << 1000 << "1.000";
    QTest::newRow("five digits") << 12345 << "12.345";
    QTest::newRow("six digits") << 100000 << "100.000";
    QTest::newRow("seven digits") << 1234567 << "1.234.567";
    QTest::newRow("largest") << INT_MAX << "2.147.483.647";
    QTest::newRow("minus one") << -1 << "-1";
    // The sign makes this four characters long. Grouping that counted characters instead of digits
    // would give "-.999".
    QTest::newRow("negative three digits") << -999 << "-999";
    QTest::newRow("negative four digits") << -1000 << "-1.000";
    QTest::newRow("negative seven digits") << -1234567 << "-1.234.567";
    // INT_MIN has no positive counterpart in 32 bits, so dropping the sign by negating a qint32
    // would overflow on this row alone.
    QTest::newRow("smallest") << INT_MIN << "-2.147.483.648";
}

void TestGlobals::formatThousands()
{
    QFETCH(qint32, n);
    QFETCH(QString, expected);
    QCOMPARE(FormatThousands(n), expected);
}

void TestGlobals::isReadOnlyFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("mode"); // -1: not created
    QTest::addColumn<bool>("expected");

    QTest::newRow("missing") << "absent.txt" << false << -1 << false;
    QTest::newRow("normal file") << "plain.txt" << false << 0644 << false;
    QTest::newRow("read-only file") << "locked.txt" << false << 0444 << true;
    // Mode 0464 gives the owner read and the group read and write. The test owns the file, so the
    // owner bits decide and the group's write bit does not help.
    QTest::newRow("only group may write") << "group.txt" << false << 0464 << true;
    // Being unreadable is not being read-only: with 0200 the owner can still write, so the answer
    // is false.
    QTest::newRow("owner may only write") << "drop.txt" << false << 0200 << false;
    QTest::newRow("hidden, writable") << ".x" << false << 0644 << false;
    QTest::newRow("normal folder") << "open" << true << 0755 << false;
    QTest::newRow("read-only folder") << "shut" << true << 0555 << true;
}

void TestGlobals::isReadOnlyFile()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(int, mode);
    QFETCH(bool, expected);

    TempHome home;
    const QString path = home.workFolder() + "/" + name;
    // A mode of -1 skips creation, which leaves the path absent for the "missing" row.
    if (mode >= 0) {
        if (folder)
            QVERIFY(QDir().mkdir(path));
        else
            home.writeFile(path, "x");
        // Set after the content is written, because a 0444 file could not be opened for writing
        // afterwards. An explicit chmod also gives the exact bits of the row, whatever the umask
        // is.
        QCOMPARE(::chmod(QFile::encodeName(path), mode_t(mode)), 0);
    }
    QCOMPARE(IsReadOnlyFile(path), expected);
    QCOMPARE(IsReadOnlyFile(name), expected); // relative to the current folder
}

// The failure codes are the ones executeErrorText turns into messages: 2 for a missing file, 3 for
// a missing folder, 5 for a refused start and 31 when no application takes the document or URL. An
// empty kind means that the launcher must not be reached at all.
void TestGlobals::shellOpen_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("launcherSucceeds");
    QTest::addColumn<int>("expectedCode");
    QTest::addColumn<QString>("kind"); // the launcher call expected, empty for none
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("workingFolder");

    const QStringList none;
    QTest::newRow("missing program in a folder")
        << "{work}/" << "absent.sh" << "" << true << 2 << "" << "" << none << "";
    QTest::newRow("bare name not on PATH")
        << "" << "quillnote-no-such-program" << "" << true << 2 << "" << "" << none << "";
    QTest::newRow("missing folder")
        << "{work}/absent/" << "tool.sh" << "" << true << 3 << "" << "" << none << "";
    // The path exists but is a file, so it counts as a bad folder (3) and not as a missing program
    // (2).
    QTest::newRow("folder is a file")
        << "{work}/notes.txt/" << "tool.sh" << "" << true << 3 << "" << "" << none << "";
    // The semicolon and blanks must arrive untouched in a single list element; nothing may split
    // the text or hand it to a shell.
    QTest::newRow("script, parameters stay one argument")
        << "{work}/" << "tool.sh" << "a b; rm -rf x" << true << Success << "start"
        << "{work}/tool.sh" << QStringList{"a b; rm -rf x"} << "{work}/";
    // Empty parameters must give an empty list, not a list with one empty string, which the
    // program would see as an extra argument.
    QTest::newRow("script, no parameters means no argument")
        << "{work}/" << "tool.sh" << "" << true << Success << "start" << "{work}/tool.sh"
        << none << "{work}/";
    // Only the target is made absolute; the working folder is handed on as the caller wrote it.
    QTest::newRow("script in a relative folder gets an absolute path")
        << "./" << "tool.sh" << "x" << true << Success << "start" << "{work}/tool.sh"
        << QStringList{"x"} << "./";
    QTest::newRow("bare name in the current folder")
        << "" << "tool.sh" << "x" << true << Success << "start" << "{work}/tool.sh"
        << QStringList{"x"} << "";
    QTest::newRow("bare name found on PATH")
        << "" << "quillnote-test-tool" << "--flag" << true << Success << "start"
        << "{bin}/quillnote-test-tool" << QStringList{"--flag"} << "";
    // The call is still recorded when the launcher reports failure. A failed start gives 5, while
    // a failed open gives 31 in the rows below.
    QTest::newRow("program refused") << "{work}/" << "tool.sh" << "" << false << 5 << "start"
                                     << "{work}/tool.sh" << none << "{work}/";
    // Documents go through "open" as a file URL, so neither the parameters nor the folder reach
    // the launcher. The work folder begins with a slash, so the expanded target has three slashes
    // after "file:".
    QTest::newRow("document") << "{work}/" << "notes.txt" << "ignored" << true << Success
                              << "open" << "file://{work}/notes.txt" << none << "";
    QTest::newRow("document by bare name") << "" << "notes.txt" << "" << true << Success
                                           << "open" << "file://{work}/notes.txt" << none << "";
    // "note:1" could be read as a URL with the scheme "note". The file exists, so it must win and
    // be opened as a file.
    QTest::newRow("existing file that looks like a URL")
        << "" << "note:1" << "" << true << Success << "open" << "file://{work}/note:1" << none
        << "";
    QTest::newRow("folder") << "{work}/" << "sub" << "" << true << Success << "open"
                            << "file://{work}/sub" << none << "";
    QTest::newRow("no application for the document")
        << "{work}/" << "notes.txt" << "" << false << 31 << "open" << "file://{work}/notes.txt"
        << none << "";
    QTest::newRow("web URL") << "" << "http://example.org/x?a=1&b=2" << "" << true << Success
                             << "open" << "http://example.org/x?a=1&b=2" << none << "";
    QTest::newRow("mail URL") << "" << "mailto:a@b" << "" << true << Success << "open"
                              << "mailto:a@b" << none << "";
    QTest::newRow("no application for the URL")
        << "" << "http://example.org/" << "" << false << 31 << "open" << "http://example.org/"
        << none << "";
}

void TestGlobals::shellOpen()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, parameters);
    QFETCH(bool, launcherSucceeds);
    QFETCH(int, expectedCode);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    QFETCH(QString, workingFolder);

    LaunchFixture fixture;
    FakeLauncher launcher;
    // Both results are set because the row alone decides whether the call ends in a start or an
    // open.
    launcher.startResult = launcherSucceeds;
    launcher.openResult = launcherSucceeds;

    // The leading :: is needed, since inside the class the plain name would find this test slot.
    // The launcher is not an argument, so the fake has to exist before the call.
    const int code = ::shellOpen(fixture.expand(folder), name, parameters);
    if (expectedCode == Success)
        QVERIFY2(code > 32, qPrintable(QString::number(code)));
    else
        QCOMPARE(code, expectedCode);

    // Rows without a launcher call stop here, before first() would be used on an empty list.
    if (kind.isEmpty()) {
        QCOMPARE(launcher.calls.size(), 0);
        return;
    }
    QCOMPARE(launcher.calls.size(), 1);
    const FakeLauncher::Call &call = launcher.calls.first();
    QCOMPARE(call.kind, kind);
    QCOMPARE(call.target, fixture.expand(target));
    QCOMPARE(call.arguments, arguments);
    QCOMPARE(call.workingFolder, fixture.expand(workingFolder));
}

void TestGlobals::executeFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("launcherSucceeds");
    QTest::addColumn<QString>("program"); // empty: nothing started
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QString>("error"); // empty: no box

    const QStringList none;
    QTest::newRow("missing program") << "{work}/absent.sh" << "" << true << "" << none << ""
                                     << "The specified file was not found.";
    QTest::newRow("missing folder") << "{work}/absent/tool.sh" << "" << true << "" << none
                                    << "" << "The specified path was not found.";
    QTest::newRow("program started") << "{work}/tool.sh" << "p q" << true << "{work}/tool.sh"
                                     << QStringList{"p q"} << "{work}/" << "";
    // Were the backslash taken as a separator, the lookup would go to a folder named "back" and
    // end in an error box instead of a start.
    QTest::newRow("backslash is part of the name")
        << "{work}/back\\slash.sh" << "" << true << "{work}/back\\slash.sh" << none
        << "{work}/" << "";
    // Without a folder part there is none to hand on, so the working folder stays empty although
    // the program itself is resolved to a full path.
    QTest::newRow("bare name has no working folder")
        << "tool.sh" << "" << true << "{work}/tool.sh" << none << "" << "";
    QTest::newRow("program refused")
        << "{work}/tool.sh" << "" << false << "{work}/tool.sh" << none << "{work}/"
        << "The operating system denied access to the specified file.";
}

void TestGlobals::executeFile()
{
    QFETCH(QString, file);
    QFETCH(QString, parameters);
    QFETCH(bool, launcherSucceeds);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, workingFolder);
    QFETCH(QString, error);

    LaunchFixture fixture;
    FakeLauncher launcher;
    // Setting the start result is enough, because every row names either a program or something
    // that does not exist.
    launcher.startResult = launcherSucceeds;
    ScriptedPrompter prompter;
    if (!error.isEmpty())
        prompter.answer(PromptButton::Ok);

    ExecuteFile(fixture.expand(file), parameters);

    if (program.isEmpty()) {
        QCOMPARE(launcher.calls.size(), 0);
    } else {
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls.first().kind, QStringLiteral("start"));
        QCOMPARE(launcher.calls.first().target, fixture.expand(program));
        QCOMPARE(launcher.calls.first().arguments, arguments);
        QCOMPARE(launcher.calls.first().workingFolder, fixture.expand(workingFolder));
    }

    // An answer was queued only for rows with an error, so this proves that the expected box used
    // it up. The size check below covers the other side, where no box may appear.
    QVERIFY(prompter.allAnswered());
    if (error.isEmpty()) {
        QCOMPARE(prompter.asked.size(), 0);
        return;
    }
    QCOMPARE(prompter.asked.size(), 1);
    const MessagePrompt &box = prompter.asked.first();
    QCOMPARE(box.caption, QStringLiteral("Execute file..."));
    QCOMPARE(box.text, error);
    QCOMPARE(box.icon, PromptIcon::Error);
    QCOMPARE(box.buttons, PromptButtons(PromptButton::Ok));
}

// Codes up to 32 are failures, as success starts at 33. Codes without a text of their own, inside
// that range (1, 17) or below it (-1), must fall back to "Unknown Error.".
void TestGlobals::executeErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << "The operating system is out of memory or resources.";
    QTest::newRow("2") << 2 << "The specified file was not found.";
    QTest::newRow("3") << 3 << "The specified path was not found.";
    QTest::newRow("5") << 5 << "The operating system denied access to the specified file.";
    QTest::newRow("11") << 11
                        << "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    QTest::newRow("30") << 30
                        << "The DDE transaction could not be completed because other DDE "
                           "transactions were being processed.";
    QTest::newRow("31") << 31
                        << "There is no application associated with the given filename "
                           "extension.";
    QTest::newRow("32") << 32 << "The specified dynamic-link library was not found.";
    QTest::newRow("1") << 1 << "Unknown Error.";
    QTest::newRow("17") << 17 << "Unknown Error.";
    QTest::newRow("-1") << -1 << "Unknown Error.";
}

void TestGlobals::executeErrorText()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(::executeErrorText(code), expected);
}

// No FakeLauncher is created here, so shellOpen starts a real process and the script reports which
// arguments it received.
void TestGlobals::realLauncherPassesParametersAsOneArgument()
{
    TempHome home;
    const QString output = home.workFolder() + "/arguments.out";
    // Written under another name and renamed, so the poll never sees half a file.
    const QByteArray quoted = "'" + QFile::encodeName(output) + "'";
    // The quoted "$@" keeps each argument whole and printf puts each on its own line, so a split
    // parameter string would show up as several lines. printf is used rather than echo, which may
    // take text starting with a dash as options.
    const QByteArray script = "#!/bin/sh\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
        + quoted + ".part\n" + "mv " + quoted + ".part " + quoted + "\n";
    LaunchFixture::makeExecutable(home.writeFile(home.workFolder() + "/echo-args.sh", script));

    // Blanks, quotes and a variable name would each come out changed if a shell read this text on
    // the way.
    const QString parameters = QStringLiteral("-x --y 'z' $HOME");
    QVERIFY(::shellOpen(home.workFolder() + "/", "echo-args.sh", parameters) > 32);
    // The script runs as a separate process and may still be working when shellOpen returns, so
    // its result is polled for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 20000);
    QCOMPARE(TempHome::readFile(output), parameters.toUtf8() + "\n");
}

// The values match the WCAG ratio, (lighter + 0.05) / (darker + 0.05) on relative luminance. White
// is 1 and black 0, which gives 1.05 / 0.05 = 21; equal colours give 1, the lowest possible value.
void TestGlobals::contrastRatios_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(0x80, 0x20, 0x40) << QColor(0x80, 0x20, 0x40)
                                 << 1.0;
    QTest::newRow("grey 767676 on white") << QColor(0x76, 0x76, 0x76)
                                          << QColor(Qt::white) << 4.54;
    QTest::newRow("blue on dark grey") << QColor(Qt::blue) << QColor(0x35, 0x35, 0x35)
                                       << 1.43;
}

void TestGlobals::contrastRatios()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // The expected ratios are rounded to two decimals, hence the tolerance of 0.01.
    QVERIFY2(qAbs(contrastRatio(a, b) - ratio) < 0.01,
             qPrintable(QString::number(contrastRatio(a, b))));
}

void TestGlobals::readableColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("ratio");
    const QColor dark(0x35, 0x35, 0x35);
    const QColor light(0xef, 0xef, 0xef);
    QTest::newRow("blue on dark, text") << QColor(Qt::blue) << dark << TextContrast;
    QTest::newRow("red on light, text") << QColor(Qt::red) << light << TextContrast;
    QTest::newRow("grey on its own grey") << dark << dark << TextContrast;
    // White reaches only 4.54 on this grey and black about 4.62, so neither shading direction
    // leaves much room.
    QTest::newRow("mid grey, the hardest") << QColor(0x76, 0x76, 0x76)
                                           << QColor(0x76, 0x76, 0x76) << TextContrast;
    QTest::newRow("white on white, picture") << QColor(Qt::white) << QColor(Qt::white)
                                             << PictureContrast;
}

// A colour that does not stand out is shaded just enough, in its own hue where it can.
void TestGlobals::readableColours()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    QFETCH(double, ratio);
    const QColor readable = readableColour(colour, background, ratio);
    // With room for the smoothed edges of letters, where black or white is not the end of it.
    const bool extreme = readable == Qt::black || readable == Qt::white;
    // A shade that is neither black nor white must beat the ratio by 0.5. Black and white cannot
    // be pushed further, so for them the plain ratio is enough.
    QVERIFY2(contrastRatio(readable, background) >= (extreme ? ratio : ratio + 0.5),
             qPrintable(readable.name() + " "
                        + QString::number(contrastRatio(readable, background))));
    // The upper limit catches a colour shaded further than needed, such as a jump straight to
    // black or white on a background where a mild shade would do.
    QVERIFY(contrastRatio(readable, background) < ratio + 1.5);
    // Greys have no hue (hslHue gives -1), so they are left out, as are black and white results.
    // The two degrees allow for rounding to whole colour values.
    if (colour.hslSaturation() > 0 && readable != Qt::black && readable != Qt::white)
        QVERIFY(qAbs(readable.hslHue() - colour.hslHue()) <= 2);
    // Black on white already has the full contrast of 21, so it must come back unchanged.
    const QColor already = readableColour(Qt::black, Qt::white, ratio);
    QCOMPARE(already, QColor(Qt::black));
}

// An application object without a GUI is enough here: message boxes go to the scripted prompter,
// and QColor needs no window system.
QTEST_GUILESS_MAIN(TestGlobals)
#include "tst_globals.moc"
