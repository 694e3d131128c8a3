/*
 * Follows a settings file through its life: choosing it among three folders, reading it into
 * Settings, and writing frame and preference values back. Table tests come in pairs, where the
 * _data function fills the rows and its partner runs once for each. Tests that touch files build a
 * TempHome of their own, so no row sees what another wrote. Questions to the user go to a
 * ScriptedPrompter, which holds prepared answers and records what was asked. Where a write
 * succeeds, the whole file is compared, so comments, line breaks and encoding count as much as
 * values.
 */
#include "platform/Settings.h"
#include "platform/Errors.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "Utf16Text.h"

#include <QDir>
#include <QTest>

// The data tables keep their cells as QVariant, so FrameState has to be a known metatype before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(FrameState)

namespace {

// Stands for no file at all, which an empty QByteArray cannot do because an empty file is a row of
// its own in load_data().
const QByteArray MissingFile = "<missing>";

// The places a settings file may lie in, for one test. Members are initialised in the order of
// declaration, so home has to stay above program, whose path is built from it.
struct Folders
{
    TempHome home;
    QString program = home.home() + "/program";
    // Filled by position: working folder, program folder, configuration folder, which is also the
    // order of rank that resolution_data() expects.
    SettingsSearchPath search() const
    {
        return {home.workFolder(), program, home.configFolder()};
    }
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void resolution_data()
    {
        QTest::addColumn<QStringList>("present"); // folders holding a settings file
        QTest::addColumn<QString>("chosen");      // folder whose file is used; empty: none

        QTest::newRow("working directory") << QStringList{"work"} << "work";
        QTest::newRow("program folder") << QStringList{"program"} << "program";
        QTest::newRow("configuration folder") << QStringList{"config"} << "config";
        // In the rows with two files the weaker folder comes first, so its file is also written
        // first; a search that took the first file made would fail here.
        QTest::newRow("working directory before program folder")
            << QStringList{"program", "work"} << "work";
        QTest::newRow("program folder before configuration folder")
            << QStringList{"config", "program"} << "program";
    }

    void resolution()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        Folders folders;
        const QHash<QString, QString> paths{{"work", folders.home.workFolder()},
                                            {"program", folders.program},
                                            {"config", folders.home.configFolder()}};
        for (const QString &where : present)
            folders.home.writeFile(paths[where] + "/Quillnote.ini", "[General]\n");
        ScriptedPrompter prompts;
        Settings settings;

        QCOMPARE(resolveSettingsFile(settings, folders.search()), SettingsResolution::Found);
        QCOMPARE(settings.SettingsFileName, QDir(paths[chosen]).filePath("Quillnote.ini"));
        QVERIFY(prompts.asked.isEmpty());
    }

    void missingFileWarning_data()
    {
        QTest::addColumn<PromptButton>("answer");
        QTest::addColumn<SettingsResolution>("result");
        QTest::newRow("OK goes on") << PromptButton::Ok << SettingsResolution::ContinueWithoutFile;
        QTest::newRow("Cancel quits") << PromptButton::Cancel << SettingsResolution::Quit;
    }

    void missingFileWarning()
    {
        QFETCH(PromptButton, answer);
        QFETCH(SettingsResolution, result);
        Folders folders;
        // A folder of that name is not a settings file.
        QDir().mkpath(folders.home.workFolder() + "/Quillnote.ini");
        ScriptedPrompter prompts;
        prompts.answer(answer);
        Settings settings;

        QCOMPARE(resolveSettingsFile(settings, folders.search()), result);
        QVERIFY(prompts.allAnswered());
        QCOMPARE(prompts.asked.size(), 1);
        const MessagePrompt &asked = prompts.asked.first();
        QCOMPARE(asked.caption, "Warning:");
        QCOMPARE(asked.text,
                 "The \"Quillnote.ini\" file not found.\rDo you want to continue anyway?");
        QCOMPARE(asked.icon, PromptIcon::Question);
        QCOMPARE(asked.buttons, PromptButton::Ok | PromptButton::Cancel);
        // After either answer the bare file name remains, without a folder.
        QCOMPARE(settings.SettingsFileName, "Quillnote.ini");
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<FrameState>("state");
        QTest::addColumn<QList<bool>>("flags"); // ActiveUrlLinks, AutoUrlDetection,
                                                // StartWithNewDoc, AutoSaveSettings,
                                                // OpenAsReadOnlyIfIsReadOnly
        QTest::addColumn<QString>("openFilter");

        // In the order of the flags column, so the one true value is AutoSaveSettings.
        const QList<bool> initial{false, false, false, true, false};
        QTest::newRow("no file keeps every initial value")
            << MissingFile << -1 << -1 << FrameState::Normal << initial << DefaultOpenFilter;
        QTest::newRow("empty file keeps every initial value")
            << QByteArray() << -1 << -1 << FrameState::Normal << initial << DefaultOpenFilter;
        // Both prefixes mark hexadecimal: 1F4 is 1 * 256 + 15 * 16 + 4 = 500.
        QTest::newRow("hexadecimal sizes, maximized")
            << QByteArray("[MainWindow]\nWidth=0x1F4\nHeight=$1F4\nState=2\n") << 500 << 500
            << FrameState::Maximized << initial << DefaultOpenFilter;
        QTest::newRow("minimized")
            << QByteArray("[MainWindow]\nState=3\n") << -1 << -1 << FrameState::Minimized
            << initial << DefaultOpenFilter;
        // Zero is a readable number and replaces the initial -1, while abc is not one and leaves
        // it; state 7 names no known state and leaves Normal.
        QTest::newRow("unknown state stays normal, zero width read as is")
            << QByteArray("[MainWindow]\nState=7\nWidth=0\nHeight=abc\n") << 0 << -1
            << FrameState::Normal << initial << DefaultOpenFilter;
        // Section and key names match in small letters too. The numbers 2 and -1 both count as
        // true. What garbage does cannot be seen here, since the flags given words start out
        // false; the next row settles it.
        QTest::newRow("booleans 2, -1, 0 and garbage")
            << QByteArray("[general]\nactiveurllinks=2\nAutoUrlDetection=-1\n"
                          "StartWithNewDoc=yes\nAutoSaveSettings=0\n"
                          "OpenAsReadOnlyIfIsReadOnly=garbage\n")
            << -1 << -1 << FrameState::Normal << QList<bool>{true, true, false, false, false}
            << DefaultOpenFilter;
        // AutoSaveSettings starts out true and "on" is no number, so a result of false would mean
        // that garbage is read as false instead of being passed over.
        QTest::newRow("garbage keeps a true default")
            << QByteArray("[General]\nAutoSaveSettings=on\n") << -1 << -1 << FrameState::Normal
            << initial << DefaultOpenFilter;
        QTest::newRow("filter")
            << QByteArray("[Open]\nFilter= Text|*.txt \n") << -1 << -1 << FrameState::Normal
            << initial << "Text|*.txt";
    }

    void load()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        Settings settings;
        if (file != MissingFile)
            settings.SettingsFileName = home.writeFile(home.workFolder() + "/Quillnote.ini", file);

        loadSettings(settings);

        QTEST(settings.MainWindowWidth, "width");
        QTEST(settings.MainWindowHeight, "height");
        QTEST(settings.MainWindowState, "state");
        // Must list the flags in the order the column in load_data() gives, as they are compared
        // by position.
        const QList<bool> flags{settings.ActiveUrlLinks, settings.AutoUrlDetection,
                                settings.StartWithNewDoc, settings.AutoSaveSettings,
                                settings.OpenAsReadOnlyIfIsReadOnly};
        QTEST(flags, "flags");
        QTEST(settings.OpenFilter, "openFilter");
        // No row has a Save section, so this also catches the Filter key of Open being taken for
        // both filters.
        QCOMPARE(settings.SaveFilter, DefaultSaveFilter);
    }

    // Each row gives what the settings held, then what the frame is like at closing, then the
    // lines that must be written, in order. State is written as 1 for normal, 2 for maximized and
    // 3 for minimized.
    void writesAtClose_data()
    {
        QTest::addColumn<int>("storedWidth");
        QTest::addColumn<int>("storedHeight");
        QTest::addColumn<FrameState>("storedState");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<FrameState>("state");
        QTest::addColumn<QStringList>("written");

        const auto N = FrameState::Normal;
        const auto Max = FrameState::Maximized;
        const auto Min = FrameState::Minimized;
        QTest::newRow("nothing stored, normal") << -1 << -1 << N << 430 << 350 << N
                                                << QStringList{"Width=430", "Height=350"};
        QTest::newRow("same size, normal") << 430 << 350 << N << 430 << 350 << N
                                           << QStringList{};
        QTest::newRow("only the width changed") << 430 << 350 << N << 500 << 350 << N
                                                << QStringList{"Width=500"};
        QTest::newRow("stored width 0 differs") << 0 << 350 << N << 430 << 350 << N
                                                << QStringList{"Width=430"};
        QTest::newRow("maximized as stored") << 430 << 350 << Max << 1280 << 1000 << Max
                                             << QStringList{};
        // Only the state may come out, though 1280 and 1000 differ from the stored -1: the size of
        // a maximized frame would otherwise replace the normal one.
        QTest::newRow("maximized now, normal stored") << -1 << -1 << N << 1280 << 1000 << Max
                                                      << QStringList{"State=2"};
        QTest::newRow("minimized now") << 430 << 350 << N << 160 << 30 << Min
                                       << QStringList{"State=3"};
        // Leaving the maximized state has to be written too, or the next load would still read it
        // as maximized.
        QTest::newRow("normal again after maximized")
            << 430 << 350 << Max << 430 << 350 << N << QStringList{"State=1"};
    }

    void writesAtClose()
    {
        QFETCH(int, storedWidth);
        QFETCH(int, storedHeight);
        QFETCH(FrameState, storedState);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(FrameState, state);
        QFETCH(QStringList, written);
        Settings settings;
        settings.MainWindowWidth = storedWidth;
        settings.MainWindowHeight = storedHeight;
        settings.MainWindowState = storedState;

        QStringList writes;
        for (const Profile::Entry &write : frameSettingsWrites(settings, {width, height, state})) {
            QCOMPARE(write.section, "MainWindow");
            writes.append(QStringLiteral("%1=%2").arg(write.key).arg(write.value));
        }
        QCOMPARE(writes, written);
    }

    void storeFrameSettingsWritesTheFile()
    {
        TempHome home;
        Settings settings;
        settings.SettingsFileName = home.writeFile(home.workFolder() + "/Quillnote.ini",
                                                   "; mine\r\n[MainWindow]\r\nWidth=1\r\n");
        // The file is not loaded first. As the frame is maximized, its 430 by 350 stays out and
        // Width=1 survives; State joins the existing section, with the CR LF that the file uses.
        storeFrameSettings(settings, {430, 350, FrameState::Maximized});
        QCOMPARE(TempHome::readFile(settings.SettingsFileName),
                 "; mine\r\n[MainWindow]\r\nWidth=1\r\nState=2\r\n");
    }

    void refusedWriteStopsWithItsMessage()
    {
        TempHome home;
        Settings settings;
        // A plain file where the folder should be: no one, root included, can write there.
        home.writeFile(home.workFolder() + "/blocker", "x");
        settings.SettingsFileName = home.workFolder() + "/blocker/Quillnote.ini";
        try {
            // Nothing is stored yet, so 430 and 350 both differ and there is a write that can be
            // refused.
            storeFrameSettings(settings, {430, 350, FrameState::Normal});
            QFAIL("the write was not refused");
        } catch (const QuillnoteError &error) {
            QCOMPARE(error.message(), "Unable to write to " + settings.SettingsFileName);
        }
    }

    void preferencesWrittenInOrderAndTakenIntoMemory()
    {
        TempHome home;
        Settings settings;
        // Off before and after: the switch must not keep confirmed preferences from being written.
        settings.AutoSaveSettings = false;
        settings.SettingsFileName = DefaultSettingsFileName; // bare: the configuration folder
        // Filled by position, in the order spelled out in preferencesWrittenBackAsRead(): the five
        // flags are links, detection, new document, read only and auto save.
        const Preferences preferences{"O|*.o", "S|*.s", true,    false, true,
                                      true,    false,   "CRLF", false};

        // The link settings reach the documents after their own keys, before the rest.
        QByteArray fileWhenApplied;
        // The callback reads the file in the middle of the run, which shows how far the writes had
        // come. A failing QVERIFY leaves only the lambda, but the test still counts as failed.
        writePreferences(settings, preferences, [&](const Settings &applied) {
            QVERIFY(applied.ActiveUrlLinks && !applied.AutoUrlDetection);
            fileWhenApplied = TempHome::readFile(home.configFolder() + "/Quillnote.ini");
        });

        QCOMPARE(fileWhenApplied, "[Open]\nFilter=O|*.o\n\n[Save]\nFilter=S|*.s\n\n[General]\n"
                                  "ActiveUrlLinks=1\nAutoUrlDetection=0\n");
        QCOMPARE(TempHome::readFile(home.configFolder() + "/Quillnote.ini"),
                 "[Open]\nFilter=O|*.o\n\n[Save]\nFilter=S|*.s\n\n[General]\n"
                 "ActiveUrlLinks=1\nAutoUrlDetection=0\nStartWithNewDoc=1\n"
                 "OpenAsReadOnlyIfIsReadOnly=1\nAutoSaveSettings=0\n"
                 "NewDocumentLineBreaks=CRLF\nFinalLineBreak=0\n");
        QCOMPARE(settings.OpenFilter, "O|*.o");
        QCOMPARE(settings.SaveFilter, "S|*.s");
        QVERIFY(settings.ActiveUrlLinks && !settings.AutoUrlDetection);
        QVERIFY(settings.StartWithNewDoc && settings.OpenAsReadOnlyIfIsReadOnly);
        QVERIFY(!settings.AutoSaveSettings);
        QCOMPARE(settings.NewDocumentLineBreaks, "CRLF");
        QVERIFY(!settings.FinalLineBreak);
    }

    // What new documents get: what the file says where it names a kind of line break, LF and
    // a final break otherwise.
    void newDocumentKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("lineBreaks");
        QTest::addColumn<bool>("finalBreak");

        QTest::newRow("none") << QByteArray("[General]\n") << "LF" << true;
        QTest::newRow("CR LF, no final break")
            << QByteArray("[General]\nNewDocumentLineBreaks=CRLF\nFinalLineBreak=0\n") << "CRLF"
            << false;
        // Case and the blank inside the value do not matter: "cr lf" becomes CRLF, the spelling
        // the settings hold.
        QTest::newRow("with a blank, in small letters")
            << QByteArray("[general]\nnewdocumentlinebreaks=cr lf\n") << "CRLF" << true;
        QTest::newRow("CR") << QByteArray("[General]\nNewDocumentLineBreaks=CR\n") << "CR" << true;
        QTest::newRow("unknown kind, garbage flag")
            << QByteArray("[General]\nNewDocumentLineBreaks=Unix\nFinalLineBreak=sure\n") << "LF"
            << true;
    }

    void newDocumentKeys()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        Settings settings;
        settings.SettingsFileName = home.writeFile(home.workFolder() + "/Quillnote.ini", file);
        loadSettings(settings);
        QTEST(settings.NewDocumentLineBreaks, "lineBreaks");
        QTEST(settings.FinalLineBreak, "finalBreak");
    }

    // Preferences confirmed without a change leave the file as it was, byte for byte.
    void preferencesWrittenBackAsRead_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray general = "[General]\nActiveUrlLinks=0\nAutoUrlDetection=0\n"
                                   "StartWithNewDoc=0\nOpenAsReadOnlyIfIsReadOnly=0\n"
                                   "AutoSaveSettings=1\nNewDocumentLineBreaks=LF\n"
                                   "FinalLineBreak=1\n";
        // A lone E9 byte is not valid UTF-8, so a rewrite through UTF-8 would change it. The
        // brackets inside the values must not pass for a section line either.
        const QByteArray latin1 = "[Open]\nFilter=Caf\xe9 [*.txt]|*.txt\n\n[Save]\n"
                                  "Filter=Th\xe9 [*.txt]|*.txt\n\n" + general;
        QTest::newRow("filters in Latin-1") << latin1 << latin1;
        // If such a line were not recognised, its section would be added a second time at the end.
        // The copy of general is needed because replace() changes its array in place.
        const QByteArray commented = "[Open] ; mine\nFilter=A|*.a\n[Save]\t; mine too\n"
                                     "Filter=B|*.b\n" + QByteArray(general).replace(
                                         "[General]", "[General] ;flags");
        QTest::newRow("section lines with comments") << commented << commented;
        // What the file lacks is filled in from the values loadSettings() left at their defaults;
        // what it has, the comment included, stays in place.
        QTest::newRow("missing keys added")
            << QByteArray("[Open] ; mine\nFilter=A|*.a\n")
            << "[Open] ; mine\nFilter=A|*.a\n\n[Save]\nFilter=" + DefaultSaveFilter.toUtf8()
                   + "\n\n" + general;
        // Lines added to this file have to follow its encoding and its CR LF; a plain LF or
        // single-byte text among them would spoil it.
        const QByteArray wide = "[Open]\r\nFilter=A|*.a\r\n";
        const QByteArray wideAfter = wide + "\r\n[Save]\r\nFilter=" + DefaultSaveFilter.toUtf8()
                                     + "\r\n\r\n" + QByteArray(general).replace("\n", "\r\n");
        QTest::newRow("UTF-16") << utf16WithBom(wide, QSysInfo::LittleEndian)
                                << utf16WithBom(wideAfter, QSysInfo::LittleEndian);
    }

    void preferencesWrittenBackAsRead()
    {
        QFETCH(QByteArray, before);
        TempHome home;
        Settings settings;
        settings.SettingsFileName = home.writeFile(home.workFolder() + "/Quillnote.ini", before);
        loadSettings(settings);
        const Preferences unchanged{settings.OpenFilter,
                                    settings.SaveFilter,
                                    settings.ActiveUrlLinks,
                                    settings.AutoUrlDetection,
                                    settings.StartWithNewDoc,
                                    settings.OpenAsReadOnlyIfIsReadOnly,
                                    settings.AutoSaveSettings,
                                    settings.NewDocumentLineBreaks,
                                    settings.FinalLineBreak};

        writePreferences(settings, unchanged);

        QTEST(TempHome::readFile(settings.SettingsFileName), "after");
    }

    void refusedPreferenceWriteKeepsTheRefusedValueInMemory()
    {
        TempHome home;
        Settings settings;
        home.writeFile(home.workFolder() + "/blocker", "x");
        settings.SettingsFileName = home.workFolder() + "/blocker/Quillnote.ini";
        bool applied = false;
        // The last two members are left out; the write stops at the first key, long before they
        // matter.
        const Preferences preferences{"O|*.o", "S|*.s", true, true, true, true, false};

        QVERIFY_THROWS_EXCEPTION(QuillnoteError,
                                 writePreferences(settings, preferences,
                                                  [&](const Settings &) { applied = true; }));

        // The Open filter is the first key: its value goes into memory before the write is tried,
        // so it stays there when the write fails.
        QCOMPARE(settings.OpenFilter, "O|*.o");
        QCOMPARE(settings.SaveFilter, DefaultSaveFilter);
        // Everything after the refusal is skipped, the callback as well, so the flag holds its
        // initial value.
        QVERIFY(!settings.ActiveUrlLinks && !applied);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
