/*
 * Finds the settings file, loads it into a Settings record and writes changes back through
 * Profile. resolveSettingsFile comes first, because it turns the bare name in SettingsFileName
 * into the path that loadSettings and both writers then use. The frame values loaded at start stay
 * in memory as the baseline that frameSettingsWrites compares with at close. Preferences take the
 * other way: writePreferences updates memory and file together, key by key.
 */
#include "Settings.h"

#include "platform/Profile.h"
#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString MainWindowSection = QStringLiteral("MainWindow");
const QString GeneralSection = QStringLiteral("General");

// "LF", "CRLF" or "CR" in any case, "CR LF" too; anything else keeps `value`.
QString lineBreaksSetting(const QString &stored, const QString &value)
{
    // Only blanks are dropped, so "cr lf" becomes "CRLF", while "CR+LF" matches nothing and the
    // fallback stays.
    const QString compact = stored.toUpper().remove(QLatin1Char(' '));
    const bool known = compact == QLatin1String("LF") || compact == QLatin1String("CRLF")
                       || compact == QLatin1String("CR");
    return known ? compact : value;
}

bool isFileIn(const QString &folder, const QString &name)
{
    // An empty folder has to be ruled out first, since QDir takes an empty path for the working
    // directory and would find a file there. An absolute name is returned by filePath unchanged,
    // whatever the folder.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile();
}

} // namespace

Settings &appSettings()
{
    static Settings settings;
    return settings;
}

SettingsSearchPath defaultSettingsSearchPath()
{
    // The values fill the struct by position, so their order must match its fields. The last one
    // is the folder where Profile itself places the bare default name.
    return {QDir::currentPath(), QCoreApplication::applicationDirPath(),
            QFileInfo(Profile::resolvePath(DefaultSettingsFileName)).absolutePath()};
}

SettingsResolution resolveSettingsFile(Settings &settings, const SettingsSearchPath &search)
{
    const QString name = settings.SettingsFileName;
    // The first folder that holds the file wins; files of that name in later folders are not read.
    for (const QString &folder : {search.workingFolder, search.programFolder, search.configFolder}) {
        if (isFileIn(folder, name)) {
            // Made absolute so that a later change of the working directory cannot lead reads and
            // writes to another file.
            settings.SettingsFileName = QFileInfo(QDir(folder).filePath(name)).absoluteFilePath();
            return SettingsResolution::Found;
        }
    }
    const PromptButton answer = showMessage(
        QStringLiteral("Warning:"),
        QStringLiteral("The \"%1\" file not found.\rDo you want to continue anyway?").arg(name),
        PromptIcon::Question, PromptButton::Ok | PromptButton::Cancel);
    // Any answer other than Ok counts as Quit.
    return answer == PromptButton::Ok ? SettingsResolution::ContinueWithoutFile
                                      : SettingsResolution::Quit;
}

void loadSettings(Settings &s)
{
    const QString file = s.SettingsFileName;
    // The name may still be bare here, so it is resolved before the test.
    if (!QFileInfo(Profile::resolvePath(file)).isFile())
        return;

    // Unlike the reads below, a missing size does not keep the old value but becomes -1, which
    // differs from any real size, so the next close in the normal state stores it.
    s.MainWindowWidth = Profile::readInteger(file, MainWindowSection, "Width", -1);
    s.MainWindowHeight = Profile::readInteger(file, MainWindowSection, "Height", -1);
    // Numbers are matched one by one rather than cast, so a missing key or a stored 7 leaves the
    // state as it was instead of making a FrameState without a name.
    switch (Profile::readInteger(file, MainWindowSection, "State", -1)) {
    case 1: s.MainWindowState = FrameState::Normal; break;
    case 2: s.MainWindowState = FrameState::Maximized; break;
    case 3: s.MainWindowState = FrameState::Minimized; break;
    default: break;
    }

    // Here and below, the current value is passed as the fallback, so a missing key changes
    // nothing.
    s.ActiveUrlLinks = Profile::readBool(file, GeneralSection, "ActiveUrlLinks", s.ActiveUrlLinks);
    s.AutoUrlDetection =
        Profile::readBool(file, GeneralSection, "AutoUrlDetection", s.AutoUrlDetection);
    s.StartWithNewDoc = Profile::readBool(file, GeneralSection, "StartWithNewDoc", s.StartWithNewDoc);
    s.AutoSaveSettings =
        Profile::readBool(file, GeneralSection, "AutoSaveSettings", s.AutoSaveSettings);
    s.OpenAsReadOnlyIfIsReadOnly = Profile::readBool(file, GeneralSection,
                                                     "OpenAsReadOnlyIfIsReadOnly",
                                                     s.OpenAsReadOnlyIfIsReadOnly);

    // A missing key reads as empty text, which lineBreaksSetting does not know, so the current
    // value stays.
    s.NewDocumentLineBreaks = lineBreaksSetting(
        Profile::readString(file, GeneralSection, "NewDocumentLineBreaks", QString()),
        s.NewDocumentLineBreaks);
    s.FinalLineBreak = Profile::readBool(file, GeneralSection, "FinalLineBreak", s.FinalLineBreak);

    s.OpenFilter = Profile::readString(file, "Open", "Filter", s.OpenFilter);
    s.SaveFilter = Profile::readString(file, "Save", "Filter", s.SaveFilter);
}

QList<Profile::Entry> frameSettingsWrites(const Settings &settings, const FrameGeometry &frame)
{
    QList<Profile::Entry> writes;
    // With 800 by 600 in Normal state loaded, closing at 1024 by 600 gives only Width=1024;
    // closing maximized gives only State=2 and leaves the stored size alone.
    if (frame.state == FrameState::Normal) {
        if (frame.width != settings.MainWindowWidth)
            writes.append({MainWindowSection, "Width", QString::number(frame.width)});
        if (frame.height != settings.MainWindowHeight)
            writes.append({MainWindowSection, "Height", QString::number(frame.height)});
    }
    if (frame.state != settings.MainWindowState)
        writes.append({MainWindowSection, "State", QString::number(int(frame.state))});
    return writes;
}

void storeFrameSettings(const Settings &settings, const FrameGeometry &frame)
{
    // The settings are const here: the baseline is not moved, so a second call compares with the
    // same loaded values.
    Profile::writeStrings(settings.SettingsFileName, frameSettingsWrites(settings, frame));
}

void writePreferences(Settings &s, const Preferences &p,
                      const std::function<void(const Settings &)> &applyUrlSettings)
{
    const QString file = s.SettingsFileName;
    s.OpenFilter = p.openFilter;
    Profile::writeString(file, "Open", "Filter", p.openFilter);
    s.SaveFilter = p.saveFilter;
    Profile::writeString(file, "Save", "Filter", p.saveFilter);

    // Memory is set before the file, so a write that throws leaves the new value in `target`.
    const auto writeFlag = [&](const char *key, bool value, bool &target) {
        target = value;
        Profile::writeBool(file, GeneralSection, key, value);
    };
    writeFlag("ActiveUrlLinks", p.activeUrlLinks, s.ActiveUrlLinks);
    writeFlag("AutoUrlDetection", p.autoUrlDetection, s.AutoUrlDetection);
    // Calling an empty std::function would throw. The callback sees both new URL flags, but the
    // flags written below still have their old values.
    if (applyUrlSettings)
        applyUrlSettings(s);
    writeFlag("StartWithNewDoc", p.startWithNewDoc, s.StartWithNewDoc);
    writeFlag("OpenAsReadOnlyIfIsReadOnly", p.openAsReadOnlyIfIsReadOnly,
              s.OpenAsReadOnlyIfIsReadOnly);
    writeFlag("AutoSaveSettings", p.autoSaveSettings, s.AutoSaveSettings);
    // An unknown choice keeps the current one, and the normalized form is what gets stored.
    s.NewDocumentLineBreaks = lineBreaksSetting(p.newDocumentLineBreaks, s.NewDocumentLineBreaks);
    Profile::writeString(file, GeneralSection, "NewDocumentLineBreaks", s.NewDocumentLineBreaks);
    writeFlag("FinalLineBreak", p.finalLineBreak, s.FinalLineBreak);
}
