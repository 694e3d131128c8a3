/*
 * Tests the path from a clicked link to a started browser: FindBrowserCommand picks a command from
 * the associations, browserCommandLine turns it and the link into a program and arguments, and
 * openLink runs it or asks the user. The associations come either from a FakeAssociations store
 * with registry-like keys or from freedesktop files under a temporary root, which setUpXdg
 * rewrites. Some tests record the start in a FakeLauncher; the last three start real scripts and
 * read back what these received. initTestCase points the XDG variables at the temporary root
 * before the first lookup.
 */
#include "platform/Browser.h"
#include "platform/Globals.h"
#include "platform/Associations.h"
#include "platform/ShellLaunch.h"

#include "FakeAssociations.h"
#include "FakeLauncher.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

/// Sets an environment variable for its lifetime.
class EnvironmentValue
{
public:
    // The old value is read in the initializer list, before the body overwrites it. The name is
    // kept as a pointer, so it has to outlive the object; the callers here pass literals.
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    // Tells a variable that was unset from one that was empty, which m_old alone cannot.
    bool m_had;
    QByteArray m_old;
};

// The variables initTestCase saves and cleanupTestCase restores. One that initTestCase set without
// its being listed here would keep its test value.
constexpr const char *xdgVariables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                        "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};

// Only what this test needs of the shared MIME database, so no system file takes part.
const QByteArray mimePackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"text/html\">\n"
    "    <comment>HTML document</comment>\n"
    "    <glob pattern=\"*.htm\"/>\n"
    "    <glob pattern=\"*.html\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// `extra` goes into the main group and has to end in a newline, or the next group's header would
// be glued to it. The action group that follows has an Exec of its own: a lookup that read on past
// the main group would come back with wrong-program.
QByteArray desktopEntry(const QByteArray &exec, const QByteArray &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec + "\n" + extra
        + "[Desktop Action window]\nName=New Window\nExec=wrong-program --new-window %u\n";
}

// `ids` may name several entries separated by semicolons, tried in order:
// "gone.desktop;beta.desktop;" gives beta when gone is not installed.
QByteArray defaults(const QByteArray &ids)
{
    return "[Default Applications]\ntext/html=" + ids + "\n";
}

QByteArray added(const QByteArray &ids) { return "[Added Associations]\ntext/html=" + ids + "\n"; }

void makeExecutable(const QString &path) { ::chmod(QFile::encodeName(path), 0755); }

} // namespace

// Qt Test runs initTestCase first, then the tests in the order declared, and cleanupTestCase last;
// a slot ending in _data fills the table its namesake fetches row by row. The tests share m_root
// and its association folders, so a test that looks up freedesktop files calls setUpXdg itself and
// does not depend on what the row before left there.
class TestBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findBrowserCommand_data();
    void findBrowserCommand();
    void xdgStore_data();
    void xdgStore();
    void browserCommandLines_data();
    void browserCommandLines();
    void entryNameAndIcon_data();
    void entryNameAndIcon();
    void browserGetsLinkAsItsOnlyArgument_data();
    void browserGetsLinkAsItsOnlyArgument();
    void browserThatCannotStart_data();
    void browserThatCannotStart();
    void noBrowser_data();
    void noBrowser();
    void lookupRunsOnEveryClick();
    void realBrowserReceivesExactlyTheLink_data();
    void realBrowserReceivesExactlyTheLink();
    void linkIsNeverRunAsAProgram_data();
    void linkIsNeverRunAsAProgram();
    void shellTakesTheLinkAsData_data();
    void shellTakesTheLinkAsData();

private:
    // Takes a copy because replace() changes the text in place. Each occurrence is replaced, so
    // "{root}/sys1:{root}/sys2" becomes two full paths.
    QString expand(QString text) const { return text.replace("{root}", m_root.path()); }
    QString writeFile(const QString &path, const QByteArray &content) const;
    /// Empties the association folders and writes the files given as "path=content".
    void setUpXdg(const QStringList &files);

    QTemporaryDir m_root;
    // nullopt stands for a variable that was not set, so that cleanupTestCase unsets it instead of
    // leaving it empty.
    QHash<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
    // Also the folder browserThatCannotStart returns to after working in {root}/cwd.
    QString m_savedWorkFolder;
};

void TestBrowser::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_savedWorkFolder = QDir::currentPath();
    // Has to come before the qputenv calls below, which overwrite the values.
    for (const char *name : xdgVariables) {
        m_savedEnvironment.insert(name, qEnvironmentVariableIsSet(name)
                                            ? std::optional<QByteArray>(qgetenv(name))
                                            : std::nullopt);
    }
    // Fixed for the whole run: the MIME database notices a change of its folders late.
    qputenv("XDG_CONFIG_HOME", expand("{root}/config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", expand("{root}/sysconfig").toLocal8Bit());
    qputenv("XDG_DATA_HOME", expand("{root}/data").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", expand("{root}/sys1:{root}/sys2").toLocal8Bit());
    // Two desktop names: in lower case they give the list names test-mimeapps.list and
    // other-mimeapps.list, which rows of xdgStore_data write.
    qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
    // Lies beside sys2/applications and not inside it, so setUpXdg, which empties just the
    // applications folder there, leaves it in place for the whole run.
    writeFile("{root}/sys2/mime/packages/quillnote-test.xml", mimePackage);

    makeExecutable(writeFile("{root}/bin/browser.exe", "#!/bin/sh\nexit 0\n"));
    // Written without the execute bit: browserThatCannotStart expects it to be refused as denied,
    // not as missing.
    writeFile("{root}/bin/page.exe", "not a program\n");
    // path-bin is not on PATH until a test puts it there with EnvironmentValue, and no test adds
    // cwd. The two programs show that a bare name is looked up on PATH and not in the current
    // folder.
    makeExecutable(writeFile("{root}/path-bin/quillnote-test-browser", "#!/bin/sh\nexit 0\n"));
    makeExecutable(writeFile("{root}/cwd/cwd-browser", "#!/bin/sh\nexit 0\n"));
}

// Goes back to the old folder and undoes the variables from the saved map. The files under m_root
// are removed later, when the test object is destroyed.
void TestBrowser::cleanupTestCase()
{
    QDir::setCurrent(m_savedWorkFolder);
    for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

// Expands the path but not the content, and returns the full path so that the result can go
// straight into makeExecutable. An existing file is truncated. A failed write ends the program
// through qFatal, since a row run without its files would report a misleading result.
QString TestBrowser::writeFile(const QString &path, const QByteArray &content) const
{
    const QString full = expand(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write test file %s", qPrintable(full));
    return full;
}

void TestBrowser::setUpXdg(const QStringList &files)
{
    // config, sysconfig and data go as a whole; of sys1 and sys2 just the applications folders,
    // because sys2 also holds the MIME package.
    const QStringList folders = {"config", "sysconfig", "data", "sys1/applications",
                                 "sys2/applications"};
    for (const QString &folder : folders)
        QDir(expand("{root}/") + folder).removeRecursively();
    for (const QString &file : files) {
        // Splits at the first '=' because the content has more of them: in
        // "{root}/config/mimeapps.list=[Default Applications]..." the path ends at .list and the
        // rest, with its text/html= line, is content. A path must therefore hold no '='. The
        // content is expanded here, so Exec and TryExec values may use {root} too.
        const qsizetype equals = file.indexOf('=');
        writeFile(file.left(equals), expand(file.mid(equals + 1)).toUtf8());
    }
}

// The program column is the program that gets the link; programs ending in .EXE, .BAT or
// .COM get it as their only argument.
void TestBrowser::findBrowserCommand_data()
{
    // `entries` are key=value pairs for FakeAssociations. `command` is the text the lookup must
    // return as it stands, and an empty one means that no browser is found.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("program");

    // Ends in '=', so a row appends the command to it; used bare, it gives the type an empty
    // command.
    const QString htmCommand = R"(htmlfile\shell\open\command=)";

    QTest::newRow("quoted path with -nohome and quoted %1")
        << QStringList{".htm=htmlfile",
                       htmCommand + R"("C:\Program Files\Browser\browser.exe" -nohome "%1")"}
        << R"("C:\Program Files\Browser\browser.exe" -nohome "%1")"
        << R"(C:\Program Files\Browser\browser.exe)";
    QTest::newRow("unquoted upper-case path with -h %1")
        << QStringList{".htm=htmlfile", htmCommand + R"(C:\Programs\Browser\BROWSER.EXE -h %1)"}
        << R"(C:\Programs\Browser\BROWSER.EXE -h %1)" << R"(C:\Programs\Browser\BROWSER.EXE)";
    QTest::newRow("lower-case extension")
        << QStringList{".htm=htmlfile", htmCommand + R"(c:\programs\browser.exe %1)"}
        << R"(c:\programs\browser.exe %1)" << R"(c:\programs\browser.exe)";
    QTest::newRow("mixed-case .Bat")
        << QStringList{".htm=htmlfile", htmCommand + R"(C:\tools\open.Bat %1)"}
        << R"(C:\tools\open.Bat %1)" << R"(C:\tools\open.Bat)";
    QTest::newRow("later .com in the arguments wins")
        << QStringList{".htm=htmlfile",
                       htmCommand + R"("C:\B\browser.exe" -home www.example.com "%1")"}
        << R"("C:\B\browser.exe" -home www.example.com "%1")"
        << R"(C:\B\browser.exe" -home www.example.com)";
    QTest::newRow(".HTM missing, .HTML present")
        << QStringList{".html=htmlfile", htmCommand + R"(C:\b\browser.exe %1)"}
        << R"(C:\b\browser.exe %1)" << R"(C:\b\browser.exe)";
    QTest::newRow(".HTM before .HTML")
        << QStringList{".html=other", R"(other\shell\open\command=C:\b\second.exe)",
                       ".htm=htmlfile", htmCommand + R"(C:\b\first.exe)"}
        << R"(C:\b\first.exe)" << R"(C:\b\first.exe)";
    QTest::newRow(".SHTML before .SHTM")
        << QStringList{".shtm=t2", R"(t2\shell\open\command=C:\b\fourth.exe)", ".shtml=t1",
                       R"(t1\shell\open\command=C:\b\third.exe)"}
        << R"(C:\b\third.exe)" << R"(C:\b\third.exe)";
    QTest::newRow(".SHTM last")
        << QStringList{".shtm=t2", R"(t2\shell\open\command=C:\b\fourth.exe)"}
        << R"(C:\b\fourth.exe)" << R"(C:\b\fourth.exe)";
    QTest::newRow("type without command, extension with its own")
        << QStringList{".htm=htmlfile", "htmlfile", R"(.htm\shell\open\command=C:\b\own.exe %1)"}
        << R"(C:\b\own.exe %1)" << R"(C:\b\own.exe)";
    QTest::newRow("type's command empty, extension with its own")
        << QStringList{".htm=htmlfile", htmCommand, R"(.htm\shell\open\command=C:\b\own.exe)"}
        << R"(C:\b\own.exe)" << R"(C:\b\own.exe)";
    // Here .htm has a default value, though an empty one, so its own command counts. In the rows
    // below where ".htm" stands without '=', the extension is passed over even though it has a
    // command.
    QTest::newRow("empty type, extension with its own")
        << QStringList{".htm=", R"(.htm\shell\open\command=C:\b\own.exe)"} << R"(C:\b\own.exe)"
        << R"(C:\b\own.exe)";
    QTest::newRow("type's command wins over the extension's")
        << QStringList{".htm=htmlfile", htmCommand + R"(C:\b\type.exe)",
                       R"(.htm\shell\open\command=C:\b\own.exe)"}
        << R"(C:\b\type.exe)" << R"(C:\b\type.exe)";
    QTest::newRow("extension without a default value is skipped")
        << QStringList{".htm", R"(.htm\shell\open\command=C:\b\skipped.exe)", ".html=htmlfile",
                       htmCommand + R"(C:\b\used.exe)"}
        << R"(C:\b\used.exe)" << R"(C:\b\used.exe)";
    QTest::newRow("extension without a default value, nothing else")
        << QStringList{".htm", R"(.htm\shell\open\command=C:\b\skipped.exe)"} << "" << "";
    QTest::newRow("nothing at all") << QStringList{} << "" << "";
    QTest::newRow("type without any command") << QStringList{".htm=htmlfile"} << "" << "";
    // QChar() is the zero character. If the text after it were kept, junk.com would be the last
    // program extension and the program would run up to there.
    QTest::newRow("value ends at its first zero")
        << QStringList{".htm=htmlfile", htmCommand + QStringLiteral("C:\\b\\browser.exe %1")
                                            + QChar() + QStringLiteral("C:\\x\\junk.com")}
        << R"(C:\b\browser.exe %1)" << R"(C:\b\browser.exe)";
    // The path with its blank is 14 characters, so 1011 x's make 1025, one too many, and the
    // lookup goes on to .html. The 1010 of the next row make exactly 1024.
    QTest::newRow("value longer than 1024 characters is not read")
        << QStringList{".htm=htmlfile", htmCommand + R"(C:\b\long.exe )" + QString(1011, 'x'),
                       ".html=other", R"(other\shell\open\command=C:\b\short.exe)"}
        << R"(C:\b\short.exe)" << R"(C:\b\short.exe)";
    QTest::newRow("value of 1024 characters is read")
        << QStringList{".htm=htmlfile", htmCommand + R"(C:\b\long.exe )" + QString(1010, 'x')}
        << R"(C:\b\long.exe )" + QString(1010, 'x') << R"(C:\b\long.exe)";
    // From here on the commands have no .exe, .bat or .com, so the program is the first word with
    // its quoting undone, while `command` keeps quotes, backslashes and leading blanks as written.
    QTest::newRow("program name and field code")
        << QStringList{".htm=text/html", R"(text/html\shell\open\command=firefox %u)"}
        << "firefox %u" << "firefox";
    QTest::newRow("quoted program without extension")
        << QStringList{".htm=text/html",
                       R"(text/html\shell\open\command="/opt/my browser/run" --new-tab)"}
        << R"("/opt/my browser/run" --new-tab)" << "/opt/my browser/run";
    QTest::newRow("escaped quote inside the quoted program")
        << QStringList{".htm=text/html", R"(text/html\shell\open\command="/opt/a \"b\"/run")"}
        << R"("/opt/a \"b\"/run")" << R"(/opt/a "b"/run)";
    QTest::newRow("leading blanks before the program")
        << QStringList{".htm=text/html", "text/html\\shell\\open\\command=  firefox"}
        << "  firefox" << "firefox";
}

void TestBrowser::findBrowserCommand()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, command);
    QFETCH(QString, program);

    // Nothing hands the store to FindBrowserCommand, so it has to exist before the lookup and
    // outlive it.
    FakeAssociations store;
    store.add(entries);
    QCOMPARE(FindBrowserCommand().command, command);
    // A short link will do, as just the program is compared here; browserCommandLines covers the
    // arguments.
    QCOMPARE(browserCommandLine(FindBrowserCommand(), "L").program, program);
}

void TestBrowser::xdgStore_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("program");

    // alpha lies in the user's folder and beta in a system one, and their field codes differ (%u
    // and %U), so the expected command alone tells which entry was chosen.
    const QString alpha = "{root}/data/applications/alpha.desktop=" + desktopEntry("alpha %u");
    const QString beta = "{root}/sys1/applications/beta.desktop=" + desktopEntry("beta %U");

    QTest::newRow("nothing at all") << QStringList{} << "" << "";
    QTest::newRow("user default")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"), alpha, beta}
        << "alpha %u" << "alpha";
    // Pairs of lists that disagree show the order of search: config before sysconfig here,
    // data/applications before sys2/applications two rows on.
    QTest::newRow("user list before the system's")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/sysconfig/mimeapps.list=" + defaults("beta.desktop"), alpha, beta}
        << "alpha %u" << "alpha";
    QTest::newRow("system configuration list")
        << QStringList{"{root}/sysconfig/mimeapps.list=" + defaults("beta.desktop"), alpha, beta}
        << "beta %U" << "beta";
    QTest::newRow("list in the user's application folder")
        << QStringList{"{root}/data/applications/mimeapps.list=" + defaults("beta.desktop"),
                       "{root}/sys2/applications/mimeapps.list=" + defaults("alpha.desktop"),
                       alpha, beta}
        << "beta %U" << "beta";
    QTest::newRow("distribution defaults")
        << QStringList{"{root}/sys2/applications/mimeapps.list=" + defaults("beta.desktop"), alpha,
                       beta}
        << "beta %U" << "beta";
    // other-mimeapps.list belongs to the second name in XDG_CURRENT_DESKTOP. It outranks the plain
    // mimeapps.list of the same folder.
    QTest::newRow("desktop's own list first")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/config/other-mimeapps.list=" + defaults("beta.desktop"), alpha, beta}
        << "beta %U" << "beta";
    QTest::newRow("uninstalled default skipped")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("gone.desktop;beta.desktop;"),
                       alpha, beta}
        << "beta %U" << "beta";
    // Defaults are searched through the whole chain of lists before added associations count, so
    // beta wins from the last folder although alpha stands in the first list.
    QTest::newRow("default in a later list before added associations")
        << QStringList{"{root}/config/mimeapps.list=" + added("alpha.desktop"),
                       "{root}/sys2/applications/mimeapps.list=" + defaults("beta.desktop"),
                       alpha, beta}
        << "beta %U" << "beta";
    QTest::newRow("added association without any default")
        << QStringList{"{root}/sysconfig/mimeapps.list=" + added("gone.desktop;alpha.desktop"),
                       alpha, beta}
        << "alpha %u" << "alpha";
    // The removal stands in an earlier list than the addition: sysconfig offers alpha and beta,
    // alpha is barred, and beta is left.
    QTest::newRow("removed association hides it from later lists")
        << QStringList{"{root}/config/mimeapps.list=[Removed Associations]\n"
                       "text/html=alpha.desktop\n",
                       "{root}/sysconfig/mimeapps.list=" + added("alpha.desktop;beta.desktop"),
                       alpha, beta}
        << "beta %U" << "beta";
    // A desktop's own list may set defaults, as above, but its added associations are ignored:
    // alpha is installed and the result is still empty.
    QTest::newRow("desktop's own list adds nothing")
        << QStringList{"{root}/config/test-mimeapps.list=" + added("alpha.desktop"), alpha} << ""
        << "";
    QTest::newRow("mimeinfo.cache last")
        << QStringList{"{root}/sys1/applications/mimeinfo.cache=[MIME Cache]\n"
                       "text/html=beta.desktop;\n",
                       alpha, beta}
        << "beta %U" << "beta";
    QTest::newRow("entry of the user's folder hides the system's")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("beta.desktop"),
                       "{root}/data/applications/beta.desktop=" + desktopEntry("mine %u"), beta}
        << "mine %u" << "mine";
    // beta exists in sys1 as well. The hidden entry in the user's folder masks that one too, so
    // the search moves on to alpha instead of falling back to the system's beta.
    QTest::newRow("hidden entry is not installed")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("beta.desktop;alpha.desktop"),
                       "{root}/data/applications/beta.desktop="
                           + desktopEntry("mine", "Hidden=true\n"),
                       alpha, beta}
        << "alpha %u" << "alpha";
    QTest::newRow("entry that is no application")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("link.desktop;alpha.desktop"),
                       "{root}/sys1/applications/link.desktop="
                       "[Desktop Entry]\nType=Link\nURL=http://x/\nExec=linker\n",
                       alpha}
        << "alpha %u" << "alpha";
    // No test creates {root}/nowhere, so the TryExec program cannot be found and beta counts as
    // not installed.
    QTest::newRow("TryExec program missing")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("beta.desktop;alpha.desktop"),
                       "{root}/sys1/applications/beta.desktop="
                           + desktopEntry("beta", "TryExec={root}/nowhere/beta\n"),
                       alpha}
        << "alpha %u" << "alpha";
    // The dash in the id stands for the folder separator: vendor-web.desktop is found as
    // vendor/web.desktop.
    QTest::newRow("entry in a sub-folder")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("vendor-web.desktop"),
                       "{root}/sys1/applications/vendor/web.desktop=" + desktopEntry("web %u")}
        << "web %u" << "web";
    // FindBrowserCommand returns the Exec value with its field codes; replacing them is
    // browserCommandLine's part.
    QTest::newRow("field codes kept for the caller")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/data/applications/alpha.desktop="
                           + desktopEntry("browse --new %U %i %c %k %f")}
        << "browse --new %U %i %c %k %f" << "browse";
    QTest::newRow("%% kept for the caller")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/data/applications/alpha.desktop="
                           + desktopEntry("browse --zoom=100%% %u")}
        << "browse --zoom=100%% %u" << "browse";
    QTest::newRow("quoted program")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/data/applications/alpha.desktop="
                           + desktopEntry(R"("/opt/my browser/run" %u)")}
        << R"("/opt/my browser/run" %u)" << "/opt/my browser/run";
    // Two layers of escaping, of which the lookup undoes the first: in the file \\" becomes \" and
    // \s becomes a blank. browserCommandLine then undoes the quoting, which turns \"b\" into "b".
    QTest::newRow("escapes of the value undone, the quoting's kept")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/data/applications/alpha.desktop="
                           + desktopEntry(R"("/opt/a \\"b\\"\s$/run" %u)")}
        << R"("/opt/a \"b\" $/run" %u)" << R"(/opt/a "b" $/run)";
    // The program is env itself; the assignments and the browser behind them are left to be its
    // arguments.
    QTest::newRow("environment set by env, which runs the browser")
        << QStringList{"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
                       "{root}/data/applications/alpha.desktop="
                           + desktopEntry("env HINT=/x/y.desktop LANG=C /snap/bin/browser %u")}
        << "env HINT=/x/y.desktop LANG=C /snap/bin/browser %u" << "env";
}

void TestBrowser::xdgStore()
{
    QFETCH(QStringList, files);
    QFETCH(QString, command);
    QFETCH(QString, program);

    // No FakeAssociations here, so the lookup reads the files just written under the XDG folders.
    setUpXdg(files);
    QCOMPARE(FindBrowserCommand().command, command);
    QCOMPARE(browserCommandLine(FindBrowserCommand(), "L").program, program);
}

void TestBrowser::browserCommandLines_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("program"); // empty: no browser
    QTest::addColumn<QStringList>("arguments");

    // The link holds a blank, shell characters and a %u of its own. It has to arrive as one
    // argument with that %u untouched, which shows that inserted text is not scanned for codes
    // again.
    const QString link = "http://example.org/a b?x=1&y=%u";
    // The words @@u and @@ are left out while those around them stay, so flatpak still learns
    // which application to run.
    QTest::newRow("sandboxed launcher: whole command, markers dropped")
        << "/usr/bin/flatpak run --branch=stable --command=x org.example.Browser @@u %u @@"
        << "/usr/bin/flatpak"
        << QStringList{"run", "--branch=stable", "--command=x", "org.example.Browser", link};
    QTest::newRow("files forwarded by a sandboxed launcher")
        << "flatpak run --file-forwarding org.example.Browser @@ %F @@" << "flatpak"
        << QStringList{"run", "--file-forwarding", "org.example.Browser", link};
    QTest::newRow("program run by nice")
        << "nice -n 5 /path/browser %u" << "nice" << QStringList{"-n", "5", "/path/browser", link};
    QTest::newRow("program run by env")
        << "env -u FOO /path/browser %u" << "env"
        << QStringList{"-u", "FOO", "/path/browser", link};
    QTest::newRow("%U") << "browser --new-window %U" << "browser"
                        << QStringList{"--new-window", link};
    QTest::newRow("%f") << "browser %f" << "browser" << QStringList{link};
    QTest::newRow("code inside a word") << "browser --url=%u" << "browser"
                                        << QStringList{"--url=" + link};
    // The first code takes the link; the later %U and %f leave no argument behind, not even an
    // empty one.
    QTest::newRow("the link once, however many codes")
        << "browser %u --also %U %f" << "browser" << QStringList{link, "--also"};
    QTest::newRow("no code: the link comes last")
        << "browser --private" << "browser" << QStringList{"--private", link};
    // A word that is nothing but a dropped code disappears altogether, whereas in the next row
    // --name= stays, since there the code is just part of the word. A bare command string comes
    // without an entry's name or icon, so %c and %i have nothing to give.
    QTest::newRow("other codes dropped")
        << "browser %i %c %k %d %D %n %N %v %m %u" << "browser" << QStringList{link};
    QTest::newRow("code beside text keeps the text")
        << "browser --name=%c %u" << "browser" << QStringList{"--name=", link};
    QTest::newRow("%% is a percent sign")
        << "browser --zoom=100%% %u" << "browser" << QStringList{"--zoom=100%", link};
    // Inside double quotes a backslash escapes the quote and the dollar sign, so the argument
    // becomes --title=a "b" $c and keeps its blanks.
    QTest::newRow("quoted program and argument")
        << R"("/opt/my browser/run" "--title=a \"b\" \$c" %u)" << "/opt/my browser/run"
        << QStringList{R"(--title=a "b" $c)", link};
    // The quotes make a word even with nothing between them, unlike a dropped code.
    QTest::newRow("empty quoted argument kept")
        << R"(browser "" %u)" << "browser" << QStringList{"", link};
    QTest::newRow("shell characters are plain text")
        << "browser ;rm$HOME|x %u" << "browser" << QStringList{";rm$HOME|x", link};
    QTest::newRow("blanks and tabs between words")
        << "  browser\t --a   %u  " << "browser" << QStringList{"--a", link};
    // For a program ending in .exe the rest of the command, -nohome and "%1", is discarded and the
    // link is the whole argument list.
    QTest::newRow("program ending in .exe: the link alone")
        << R"("C:\B\browser.exe" -nohome "%1")" << R"(C:\B\browser.exe)" << QStringList{link};
    // A quoted part may be a script for a shell, so a link put inside it is wrapped in single
    // quotes, and its blank, ? and & stay text for sh. The next row shows what that means for a
    // program that is no shell: a quoted %u hands it the single quotes as well.
    QTest::newRow("code in a quoted part is quoted for the shell")
        << R"(sh -c "echo %u >/dev/null")" << "sh"
        << QStringList{"-c", "echo 'http://example.org/a b?x=1&y=%u' >/dev/null"};
    QTest::newRow("a quoted code alone is quoted too")
        << R"(browser "%u")" << "browser" << QStringList{"'http://example.org/a b?x=1&y=%u'"};
    // One word built from two parts: "open %%s" gives open %s, and the %u after the closing quote
    // adds the link bare. The two join without a blank.
    QTest::newRow("the quoting ends with the quotes")
        << R"(sh -c "open %%s"%u)" << "sh"
        << QStringList{"-c", "open %shttp://example.org/a b?x=1&y=%u"};
    // An empty program stands for no browser. That is also the result when the link would become
    // the first word or be joined to it, so that a link cannot choose what is run.
    QTest::newRow("no word") << "   " << "" << QStringList{};
    QTest::newRow("markers alone") << "@@u %u @@" << "" << QStringList{};
    QTest::newRow("the link never takes the program's place")
        << "%u --flag" << "" << QStringList{};
    QTest::newRow("nor a code glued to the program") << "x%U" << "" << QStringList{};
}

void TestBrowser::browserCommandLines()
{
    QFETCH(QString, command);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const CommandLine line = browserCommandLine(command, "http://example.org/a b?x=1&y=%u");
    QCOMPARE(line.program, program);
    QCOMPARE(line.arguments, arguments);
}

void TestBrowser::entryNameAndIcon_data()
{
    // The entry is named "Browser"; `extra` adds lines to it, `environment` sets LC_ALL,
    // LC_MESSAGES and LANG ("NAME=value"; the others are empty).
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("arguments");

    const QString link = "http://example.org/";
    const QByteArray german = "Name[de]=Netz\n";
    // A plain literal streamed into a row is stored as a QString and would not fit the QByteArray
    // column, so lines() converts it first.
    const auto lines = [](const char *text) { return QByteArray(text); };
    QTest::newRow("name") << QStringList{} << QByteArray() << "browse --title %c %u"
                          << QStringList{"--title", "Browser", link};
    // The command has no code for the link, so it follows the name as the last argument.
    QTest::newRow("name in the user's language")
        << QStringList{"LANG=de_DE.UTF-8"} << german << "browse %c" << QStringList{"Netz", link};
    // The encoding after the dot plays no part, and Name[de_CH] is preferred to Name[de] although
    // the latter comes first in the file.
    QTest::newRow("country before language")
        << QStringList{"LC_MESSAGES=de_CH.UTF-8"} << german + "Name[de_CH]=Netzli\n"
        << "browse %c" << QStringList{"Netzli", link};
    // sr_RS is tried before sr@latin, and that before sr. In this row and the next the less
    // fitting name comes first in the file, so taking the first match there would give B and C
    // instead of A and B.
    QTest::newRow("country before modifier")
        << QStringList{"LANG=sr_RS.UTF-8@latin"} << lines("Name[sr@latin]=B\nName[sr_RS]=A\n")
        << "browse %c" << QStringList{"A", link};
    QTest::newRow("modifier before language alone")
        << QStringList{"LANG=sr_RS@latin"} << lines("Name[sr]=C\nName[sr@latin]=B\n")
        << "browse %c" << QStringList{"B", link};
    // An empty variable is passed over: the test sets those a row does not list to empty, and the
    // rows with LANG alone still find their language.
    QTest::newRow("LC_ALL before LC_MESSAGES before LANG")
        << QStringList{"LC_ALL=fr_FR.UTF-8", "LC_MESSAGES=de_DE", "LANG=it_IT"}
        << german + "Name[fr]=Toile\nName[it]=Rete\n" << "browse %c"
        << QStringList{"Toile", link};
    QTest::newRow("LC_MESSAGES before LANG")
        << QStringList{"LC_MESSAGES=de_DE", "LANG=it_IT"} << german + "Name[it]=Rete\n"
        << "browse %c" << QStringList{"Netz", link};
    QTest::newRow("no translation in the user's language")
        << QStringList{"LANG=it_IT.UTF-8"} << german << "browse %c"
        << QStringList{"Browser", link};
    QTest::newRow("escapes of the name undone")
        << QStringList{"LANG=de"} << lines("Name[de]=Netz\\sdes\\sWebs\n") << "browse %c"
        << QStringList{"Netz des Webs", link};
    // %i becomes two arguments, --icon and the icon's name, or none at all when the entry has no
    // Icon line, as in the next row.
    QTest::newRow("icon") << QStringList{} << lines("Icon=web-browser\n") << "browse %i %u"
                          << QStringList{"--icon", "web-browser", link};
    QTest::newRow("no icon, no argument")
        << QStringList{} << QByteArray() << "browse %i %u" << QStringList{link};
    QTest::newRow("icon in the user's language")
        << QStringList{"LANG=de_DE"} << lines("Icon=web-browser\nIcon[de]=netz\n")
        << "browse %i" << QStringList{"--icon", "netz", link};
    // Within quotes the values are wrapped for the shell one by one, and --icon is left bare. The
    // apostrophe in web browser's closes the quoting, comes in as \' and opens it again: 'web
    // browser'\''s'.
    QTest::newRow("name and icon in a quoted part are quoted for the shell")
        << QStringList{} << lines("Icon=web browser's\n") << R"(sh -c "run %c %i %u")"
        << QStringList{"-c", "run 'Browser' --icon 'web browser'\\''s' 'http://example.org/'"};
}

void TestBrowser::entryNameAndIcon()
{
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, extra);
    QFETCH(QString, exec);
    QFETCH(QStringList, arguments);

    // Held by pointer, because a copy of an EnvironmentValue left behind while the vector grows
    // would reset the variable when destroyed. The objects last to the end of the test and so
    // cover both the lookup and the expansion.
    std::vector<std::unique_ptr<EnvironmentValue>> variables;
    // The three are set even when the row does not name them, so that the locale of whoever runs
    // the test has no say. The value is what follows the first '='.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QByteArray value;
        for (const QString &setting : std::as_const(environment))
            if (setting.section('=', 0, 0) == QLatin1String(name))
                value = setting.section('=', 1).toUtf8();
        variables.push_back(std::make_unique<EnvironmentValue>(name, value));
    }
    setUpXdg({"{root}/config/mimeapps.list=" + defaults("alpha.desktop"),
              "{root}/data/applications/alpha.desktop=" + desktopEntry(exec.toUtf8(), extra)});

    const CommandLine line = browserCommandLine(FindBrowserCommand(), "http://example.org/");
    QCOMPARE(line.arguments, arguments);
}

void TestBrowser::browserGetsLinkAsItsOnlyArgument_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("argument");

    QTest::newRow("web link") << "http://example.org/" << "http://example.org/";
    QTest::newRow("blanks and shell characters")
        << "http://example.org/a b?x=1&y=2;$(id)`id`|'q'"
        << "http://example.org/a b?x=1&y=2;$(id)`id`|'q'";
    QTest::newRow("file link goes to the browser like any other")
        << "file:///bin/sh" << "file:///bin/sh";
    QTest::newRow("dash inside") << "http://a-b.example/-x" << "http://a-b.example/-x";
    // A leading dash gets ./ in front, so that the browser cannot take the link for an option. The
    // row above shows that a dash further in changes nothing.
    QTest::newRow("looks like an option") << "-rf" << "./-rf";
    QTest::newRow("looks like a long option") << "--help" << "./--help";
    QTest::newRow("e-mail address beginning with a dash")
        << "-john@example.org" << "./-john@example.org";
}

void TestBrowser::browserGetsLinkAsItsOnlyArgument()
{
    QFETCH(QString, link);
    QFETCH(QString, argument);

    FakeAssociations store;
    // The command's -nohome must not turn up in the arguments, as a program ending in .exe gets
    // the link alone.
    store.add({".htm=htmlfile",
               expand(R"(htmlfile\shell\open\command="{root}/bin/browser.exe" -nohome "%1")")});
    FakeLauncher launcher;
    // No answer is scripted: a start that succeeds must ask nothing, which the count of `asked`
    // checks below.
    ScriptedPrompter prompter;

    openLink(link);

    QCOMPARE(prompter.asked.size(), 0);
    QCOMPARE(launcher.calls.size(), 1);
    const FakeLauncher::Call &call = launcher.calls.first();
    // "start" is expected for a program run with arguments; noBrowser expects "open" where the
    // link itself is handed on.
    QCOMPARE(call.kind, QStringLiteral("start"));
    QCOMPARE(call.target, expand("{root}/bin/browser.exe"));
    QCOMPARE(call.arguments, QStringList{argument});
    QCOMPARE(call.workingFolder, expand("{root}/bin/"));
}

void TestBrowser::browserThatCannotStart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("launcherSucceeds");
    QTest::addColumn<QString>("program"); // empty: nothing started
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QString>("error");   // empty: no box

    // A bare name is resolved to its full path before the start and gets no working folder. A
    // command that gives a path, as in the last row, gets the program's folder, {root}/bin/.
    QTest::newRow("bare name found on PATH")
        << "quillnote-test-browser %u" << true << "{root}/path-bin/quillnote-test-browser" << ""
        << "";
    // The program exists and is executable in the folder the test makes current, yet it must not
    // be found there.
    QTest::newRow("bare name only in the current folder")
        << "cwd-browser %u" << true << "" << "" << "The specified file was not found.";
    // {root}/bin exists and {root}/nowhere does not, and this difference picks the message: file
    // not found here, path not found in the next row.
    QTest::newRow("missing program")
        << "{root}/bin/absent.exe %1" << true << "" << "" << "The specified file was not found.";
    QTest::newRow("missing folder") << "{root}/nowhere/browser.exe %1" << true << "" << ""
                                    << "The specified path was not found.";
    QTest::newRow("not a program") << "{root}/bin/page.exe %1" << true << "" << ""
                                   << "The operating system denied access to the specified file.";
    QTest::newRow("folder") << "{root}/bin %u" << true << "" << ""
                            << "The operating system denied access to the specified file.";
    // Backslashes do not separate folders on this system, so the text counts as one file name, and
    // the message speaks of the file and not of the path.
    QTest::newRow("Windows path")
        << R"("C:\Program Files\Browser\browser.exe" -nohome "%1")" << true << "" << ""
        << "The specified file was not found.";
    // The one row with both a recorded start and a box: the program is found and may be run, and
    // then the launcher reports failure.
    QTest::newRow("launcher refuses")
        << "{root}/bin/browser.exe" << false << "{root}/bin/browser.exe" << "{root}/bin/"
        << "The operating system denied access to the specified file.";
}

void TestBrowser::browserThatCannotStart()
{
    QFETCH(QString, command);
    QFETCH(bool, launcherSucceeds);
    QFETCH(QString, program);
    QFETCH(QString, workingFolder);
    QFETCH(QString, error);

    // path-bin goes in front of the old PATH, so that its program is found first and the system's
    // own stay within reach. The destructor restores PATH even when a failed check returns early.
    const EnvironmentValue path("PATH", expand("{root}/path-bin:").toLocal8Bit() + qgetenv("PATH"));
    QDir::setCurrent(expand("{root}/cwd"));
    FakeAssociations store;
    store.add({".htm=htmlfile", R"(htmlfile\shell\open\command=)" + expand(command)});
    FakeLauncher launcher;
    launcher.startResult = launcherSucceeds;
    ScriptedPrompter prompter;
    // Scripted just for rows that expect a box; allAnswered() below checks that the answer was
    // used up.
    if (!error.isEmpty())
        prompter.answer(PromptButton::Ok);

    openLink("http://example.org/");
    // Goes back before the checks, because a failed QCOMPARE returns from the function and would
    // leave the later tests in {root}/cwd.
    QDir::setCurrent(m_savedWorkFolder);

    if (program.isEmpty()) {
        QCOMPARE(launcher.calls.size(), 0);
    } else {
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls.first().kind, QStringLiteral("start"));
        QCOMPARE(launcher.calls.first().target, expand(program));
        QCOMPARE(launcher.calls.first().arguments, QStringList{"http://example.org/"});
        QCOMPARE(launcher.calls.first().workingFolder, expand(workingFolder));
    }
    QVERIFY(prompter.allAnswered());
    if (error.isEmpty()) {
        QCOMPARE(prompter.asked.size(), 0);
        return;
    }
    QCOMPARE(prompter.asked.size(), 1);
    QCOMPARE(prompter.asked.first().caption, QStringLiteral("Execute file..."));
    QCOMPARE(prompter.asked.first().text, error);
    QCOMPARE(prompter.asked.first().icon, PromptIcon::Error);
    QCOMPARE(prompter.asked.first().buttons, PromptButtons(PromptButton::Ok));
}

void TestBrowser::noBrowser_data()
{
    QTest::addColumn<QString>("link");
    // `proceed` is the answer to the first box, OK or Cancel; `openerSucceeds` is what the faked
    // opener reports, and a failure there brings the second box.
    QTest::addColumn<bool>("proceed");
    QTest::addColumn<bool>("openerSucceeds");
    QTest::addColumn<QString>("opened"); // empty: nothing handed on
    QTest::addColumn<QString>("error");  // empty: no second box

    QTest::newRow("Cancel does nothing")
        << "http://example.org/" << false << true << "" << "";
    QTest::newRow("OK hands the link to the opener")
        << "http://example.org/a b?x=1&y=2" << true << true << "http://example.org/a b?x=1&y=2"
        << "";
    // This link and the next name a program. The test expects the call "open" and not "start", so
    // the target is handed to the opener and not executed.
    QTest::newRow("file link is opened, not run")
        << "file:///bin/sh" << true << true << "file:///bin/sh" << "";
    QTest::newRow("path of a program is opened, not run")
        << "/bin/sh" << true << true << "/bin/sh" << "";
    // The leading dash is guarded with ./ on this way too, not just in a browser's arguments.
    QTest::newRow("link that looks like an option") << "--help" << true << true << "./--help"
                                                    << "";
    QTest::newRow("nothing opens it")
        << "gopher://example.org/" << true << false << "gopher://example.org/"
        << "There is no application associated with the given filename extension.";
}

void TestBrowser::noBrowser()
{
    QFETCH(QString, link);
    QFETCH(bool, proceed);
    QFETCH(bool, openerSucceeds);
    QFETCH(QString, opened);
    QFETCH(QString, error);

    // The freedesktop store with no association at all.
    setUpXdg({});
    FakeLauncher launcher;
    launcher.openResult = openerSucceeds;
    ScriptedPrompter prompter;
    // Answers are queued in the order the boxes come: first the question whether to proceed, then
    // OK for the error box where a row expects one.
    prompter.answer(proceed ? PromptButton::Ok : PromptButton::Cancel);
    if (!error.isEmpty())
        prompter.answer(PromptButton::Ok);

    openLink(link);

    QVERIFY(prompter.allAnswered());
    QCOMPARE(prompter.asked.size(), error.isEmpty() ? 1 : 2);
    const MessagePrompt &box = prompter.asked.first();
    QCOMPARE(box.caption, QStringLiteral("Error!"));
    QCOMPARE(box.text, QStringLiteral("In System, Web-Browser not found.\rProceed?"));
    QCOMPARE(box.icon, PromptIcon::Question);
    QCOMPARE(box.buttons, PromptButton::Ok | PromptButton::Cancel);
    if (opened.isEmpty()) {
        QCOMPARE(launcher.calls.size(), 0);
    } else {
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls.first().kind, QStringLiteral("open"));
        QCOMPARE(launcher.calls.first().target, opened);
    }
    if (!error.isEmpty()) {
        QCOMPARE(prompter.asked.last().caption, QStringLiteral("Execute file..."));
        QCOMPARE(prompter.asked.last().text, error);
        QCOMPARE(prompter.asked.last().icon, PromptIcon::Error);
    }
}

// Clicks three times while the store goes from empty to one association and back. The lists in
// prompter and launcher keep growing, so the counts are totals: questions 1, 1, 2 and starts 0, 1,
// 1. A result kept from an earlier click would break the second or the third step.
void TestBrowser::lookupRunsOnEveryClick()
{
    FakeAssociations store;
    FakeLauncher launcher;
    ScriptedPrompter prompter;
    prompter.answer(PromptButton::Cancel);

    openLink("http://example.org/");
    QCOMPARE(prompter.asked.size(), 1);
    QCOMPARE(launcher.calls.size(), 0);

    store.add({".html=htmlfile", expand(R"(htmlfile\shell\open\command={root}/bin/browser.exe)")});
    openLink("http://example.org/");
    QCOMPARE(prompter.asked.size(), 1);
    QCOMPARE(launcher.calls.size(), 1);
    QCOMPARE(launcher.calls.first().target, expand("{root}/bin/browser.exe"));

    store.clear();
    prompter.answer(PromptButton::Cancel);
    openLink("http://example.org/");
    QCOMPARE(prompter.asked.size(), 2);
    QCOMPARE(launcher.calls.size(), 1);
    QVERIFY(prompter.allAnswered());
}

void TestBrowser::realBrowserReceivesExactlyTheLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("argument");

    QTest::newRow("blanks, query and ampersand")
        << "http://example.org/a b?x=1&y=2" << "http://example.org/a b?x=1&y=2";
    // The link has both kinds of quotes, a substitution and a blank. The entry's %u stands outside
    // quotes, so nothing is added around the link either.
    QTest::newRow("shell characters stay text")
        << "http://example.org/;$(touch x)`id`|'q'\"" << "http://example.org/;$(touch x)`id`|'q'\"";
    QTest::newRow("short option") << "-rf" << "./-rf";
    QTest::newRow("long option") << "--help" << "./--help";
}

// Without a FakeLauncher, openLink starts a real process, here a script that records its
// arguments. The script lies in a folder with a blank in its name, so the entry has to quote the
// path and browserCommandLine has to undo that.
void TestBrowser::realBrowserReceivesExactlyTheLink()
{
    QFETCH(QString, link);
    QFETCH(QString, argument);

    // The recorder writes its arguments, each ended by a zero byte, under another name and
    // renames the file, so the poll never sees half of it.
    const QString output = expand("{root}/out/arguments");
    // A file left by the row before would satisfy the wait below at once and be read as this row's
    // result.
    QFile::remove(output);
    QDir().mkpath(expand("{root}/out"));
    const QByteArray quoted = "'" + QFile::encodeName(output) + "'";
    // printf repeats its format for each argument, so two arguments a and b would give a, zero, b,
    // zero. Comparing with the link and a single zero at its end therefore shows that it was not
    // split and that nothing came along with it.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\0' \"$@\" > " + quoted + ".part\nmv "
        + quoted + ".part " + quoted + "\n";
    makeExecutable(writeFile("{root}/my browser/record-arguments", script));
    setUpXdg({"{root}/config/mimeapps.list=" + defaults("recorder.desktop"),
              "{root}/sys2/applications/recorder.desktop="
                  + desktopEntry(R"("{root}/my browser/record-arguments" %u)")});
    QCOMPARE(browserCommandLine(FindBrowserCommand(), link).program,
             expand("{root}/my browser/record-arguments"));

    ScriptedPrompter prompter;
    openLink(link);

    QCOMPARE(prompter.asked.size(), 0);
    // The script runs as a process of its own, so its result is polled for, up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 20000);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), argument.toUtf8() + '\0');
}

// A link that names a program on PATH reaches the browser behind a program runner as its
// argument; the runner never gets it in the browser's place.
void TestBrowser::linkIsNeverRunAsAProgram_data()
{
    // {root} in `exec` is replaced by setUpXdg, which expands the content of the files it writes.
    QTest::addColumn<QString>("exec");
    QTest::newRow("nice") << "nice -n 5 \"{root}/runner/browser\" %u";
    QTest::newRow("env") << "env -u FOO \"{root}/runner/browser\" %u";
}

void TestBrowser::linkIsNeverRunAsAProgram()
{
    QFETCH(QString, exec);

    const QString output = expand("{root}/runner/arguments");
    const QString ran = expand("{root}/runner/link-ran");
    // Both files have to go: old arguments would end the wait too early, and a link-ran left by
    // one row would fail the next.
    QFile::remove(output);
    QFile::remove(ran);
    const auto quoted = [](const QString &path) { return "'" + QFile::encodeName(path) + "'"; };
    makeExecutable(writeFile("{root}/runner/browser",
                             "#!/bin/sh\nprintf '%s\\0' \"$@\" > " + quoted(output) + ".part\nmv "
                                 + quoted(output) + ".part " + quoted(output) + "\n"));
    // A program with the very name of the link, in the first folder on PATH. If nice or env were
    // given the link where the browser belongs, it would run and leave link-ran behind.
    makeExecutable(writeFile("{root}/path-bin/www.qnpwn", "#!/bin/sh\n: > " + quoted(ran) + "\n"));
    setUpXdg({"{root}/config/mimeapps.list=" + defaults("runner.desktop"),
              "{root}/sys2/applications/runner.desktop=" + desktopEntry(exec.toUtf8())});
    // Set before openLink, so that the started process inherits it.
    const EnvironmentValue path("PATH", expand("{root}/path-bin:").toLocal8Bit() + qgetenv("PATH"));

    ScriptedPrompter prompter;
    // With no scheme and no slash, the link is also a name that can be looked up on PATH.
    openLink("www.qnpwn");

    QCOMPARE(prompter.asked.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 20000);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("www.qnpwn") + '\0');
    // Checked after the browser's output has appeared; by then nice or env has already chosen the
    // program it runs.
    QVERIFY(!QFile::exists(ran));
}

// A browser entry that is a script for "sh -c" with the link inside its quotes: whatever
// the link holds, the shell reads it back as the link and runs nothing of it.
void TestBrowser::shellTakesTheLinkAsData_data()
{
    QTest::addColumn<QString>("link");

    // ${IFS} makes the shell see a blank where the link has none. If the command ran, the file
    // pwned would appear in {root}/shell; the test itself expands {root} in the link.
    const QString touch = "touch${IFS}{root}/shell/pwned";
    QTest::newRow("commands after semicolons") << "http://example.com/a;" + touch + ";b";
    QTest::newRow("command substitution") << "http://example.com/$(" + touch + ")";
    QTest::newRow("backquotes") << "http://example.com/`" + touch + "`";
    // This row and the next try to close the single quotes put around the link, the second with a
    // backslash in front, which has no special meaning to the shell inside single quotes.
    QTest::newRow("single quotes") << "http://example.com/it's';" + touch + ";'";
    QTest::newRow("backslash before a quote") << "http://example.com/a\\';" + touch + ";'";
    // This one would leave no file. It would show in the comparison of the text instead, as the
    // shell would put the home folder and its process id in place of the variables.
    QTest::newRow("dollar and braces") << "http://example.com/${HOME}$$";
}

void TestBrowser::shellTakesTheLinkAsData()
{
    QFETCH(QString, link);
    link = expand(link);

    // Clears link and pwned from the row before: the first would end the wait too early, the
    // second would fail a row that had not caused it.
    QDir(expand("{root}/shell")).removeRecursively();
    QVERIFY(QDir().mkpath(expand("{root}/shell")));
    // %%s reaches the shell as %s, printf's format without a newline, and %u becomes the link in
    // single quotes. The mv comes after the printf has succeeded, so the name the test waits for
    // appears once the text is complete.
    setUpXdg({"{root}/config/mimeapps.list=" + defaults("script.desktop"),
              "{root}/sys2/applications/script.desktop="
                  + desktopEntry("sh -c \"printf %%s %u > '{root}/shell/link.part'"
                                 " && mv '{root}/shell/link.part' '{root}/shell/link'\"")});

    ScriptedPrompter prompter;
    openLink(link);

    QCOMPARE(prompter.asked.size(), 0);
    const QString output = expand("{root}/shell/link");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 20000);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), link);
    // The link stands before the mv in the script, so a command in it would have run by the time
    // the output exists.
    QVERIFY(!QFile::exists(expand("{root}/shell/pwned")));
}

// Supplies a main without a GUI application, which is enough because no test here shows a real
// box. The .moc file has to be included below, since the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestBrowser)
#include "tst_browser.moc"
