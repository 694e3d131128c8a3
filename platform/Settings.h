#pragma once

#include "platform/Profile.h"

#include <QList>
#include <QString>

#include <functional>

inline const QString DefaultSettingsFileName = QStringLiteral("Quillnote.ini");

inline const QString DefaultOpenFilter = QStringLiteral(
    "Text Files [*.txt]|*.txt;*.me;*.1st|Html Scripts [*.htm;*.html]|*.htm;*.html|"
    "Source code [*.c;*.h;*.mak;*.dpr;*.pas]|*.c;*.h;*.mak;*.dpr;*.pas|"
    "Config Files [*.ini;*.bat;*.sys]|*.ini;*.bat;*.sys|All Files... [*.*]|*.*");
inline const QString DefaultSaveFilter = QStringLiteral(
    "Text File [*.txt]|*.txt;*.me;*.1st|Html Scriptst [*.htm;*.html]|*.htm;*.html|"
    "Source Code [*.c;*.h;*.mak;*.dpr;*.pas]|*.c;*.h;*.mak;*.dpr;*.pas|"
    "Config Files [*.ini;*.bat;*.sys]|*.ini;*.bat;*.sys|All Files... [*.*]|*.*");

/// The frame's window state as the settings file numbers it.
enum class FrameState { Normal = 1, Maximized = 2, Minimized = 3 };

/// The values kept in memory for the whole run, with their values before anything is read.
struct Settings
{
    /// The bare name until resolved; then the full path of the file found, or still bare
    /// when the user chose to go on without one.
    QString SettingsFileName = DefaultSettingsFileName;
    /// The stored frame size as read at start; -1 when not stored.
    int MainWindowWidth = -1;
    int MainWindowHeight = -1;
    FrameState MainWindowState = FrameState::Normal;
    bool ActiveUrlLinks = false;
    bool StartWithNewDoc = false;
    bool AutoUrlDetection = false;
    bool OpenAsReadOnlyIfIsReadOnly = false;
    bool AutoSaveSettings = true;
    /// What new documents are saved with: their line breaks ("LF", "CRLF" or "CR", as the
    /// settings file holds them) and a line break at the end of their text.
    QString NewDocumentLineBreaks = QStringLiteral("LF");
    bool FinalLineBreak = true;
    QString OpenFilter = DefaultOpenFilter;
    QString SaveFilter = DefaultSaveFilter;
};

/// The one instance of the run.
Settings &appSettings();

/// Where the settings file is looked for, in this order.
struct SettingsSearchPath
{
    QString workingFolder;
    QString programFolder;
    QString configFolder;
};

/// The search path of this process: the working directory, the program's folder and the
/// user's configuration folder.
SettingsSearchPath defaultSettingsSearchPath();

enum class SettingsResolution { Found, ContinueWithoutFile, Quit };

/// Finds the settings file and sets SettingsFileName to its full path. When there is none,
/// asks the user whether to go on without it; the name then stays bare.
SettingsResolution resolveSettingsFile(Settings &settings, const SettingsSearchPath &search);

/// Reads the frame's size and state, the preferences and the two filters, when the file
/// named by SettingsFileName exists; otherwise every value stays as it is.
void loadSettings(Settings &settings);

/// The frame as it is when it closes: its outer size in the normal state, and its state.
struct FrameGeometry
{
    int width = 0;
    int height = 0;
    FrameState state = FrameState::Normal;
};

/// What closing the frame writes: the size (normal state only) where it differs from the
/// stored size read at start, then the state where it differs from the one read.
QList<Profile::Entry> frameSettingsWrites(const Settings &settings, const FrameGeometry &frame);

/// Writes frameSettingsWrites in one replace of the file; a refused write throws.
void storeFrameSettings(const Settings &settings, const FrameGeometry &frame);

/// The values the Preferences dialog confirms.
struct Preferences
{
    QString openFilter;
    QString saveFilter;
    bool activeUrlLinks = false;
    bool autoUrlDetection = false;
    bool startWithNewDoc = false;
    bool openAsReadOnlyIfIsReadOnly = false;
    bool autoSaveSettings = true;
    QString newDocumentLineBreaks = QStringLiteral("LF");
    bool finalLineBreak = true;
};

/// Writes the filter and preference keys in their fixed order (the keys of new documents
/// last), whatever AutoSaveSettings says, taking each value into memory as it is written. `applyUrlSettings`, when given,
/// runs right after AutoUrlDetection is written, before the remaining keys. A refused write
/// throws and stops there; the values up to it, the refused one included, stay in memory.
void writePreferences(Settings &settings, const Preferences &preferences,
                      const std::function<void(const Settings &)> &applyUrlSettings = {});
