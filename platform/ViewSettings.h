#pragma once

#include "platform/Profile.h"

#include <QList>
#include <QString>

/// How every document window shows and types its text: the View menu's font and check marks
/// (section [View]), the Preferences dialog's Editor page (section [Editor]) and the zoom of
/// this run, which is not stored. One instance for the whole run, read at start.
struct ViewSettings
{
    /// The font chosen with View > Font...; an empty family is the designed font.
    QString fontFamily;
    /// In points; 0 with a family: the designed size.
    int fontSize = 0;
    /// As QFont numbers weights (400 normal, 700 bold).
    int fontWeight = 400;
    bool lineNumbers = false;
    bool showWhitespace = false;
    bool highlightCurrentLine = false;
    /// Characters between tab stops.
    int tabWidth = 8;
    /// Tab types blanks up to the next tab stop instead of a TAB character.
    bool insertSpaces = false;
    /// Return starts the new line with the blanks that begin the line it was pressed in.
    bool autoIndent = false;
    /// Points added to the font's size by Zoom In and Zoom Out; 0 after Reset Zoom.
    int zoom = 0;

    bool operator==(const ViewSettings &) const = default;
};

inline constexpr int MinTabWidth = 1;
inline constexpr int MaxTabWidth = 16;
inline constexpr int DefaultTabWidth = 8;
/// How far Zoom In and Zoom Out go, in points either way (as far as Ctrl and the wheel go in
/// the editing control).
inline constexpr int MinZoom = -10;
inline constexpr int MaxZoom = 20;

/// The one instance of the run.
ViewSettings &viewSettings();

/// Reads [View] and [Editor] from the settings file, when it exists; otherwise, and for every
/// key that is missing or out of range, the value stays as it is.
void loadViewSettings(const QString &fileName, ViewSettings &settings);

/// What View > Font... stores in [View]: family, size and weight.
QList<Profile::Entry> fontEntries(const ViewSettings &settings);
/// What a View menu check mark stores in [View]: `toggle` is lineNumbers, showWhitespace or
/// highlightCurrentLine.
Profile::Entry toggleEntry(const ViewSettings &settings, bool ViewSettings::*toggle);
/// What the Preferences dialog's Editor page stores in [Editor].
QList<Profile::Entry> editorEntries(const ViewSettings &settings);

/// The zoom one step in or out (steps > 0 in), kept within MinZoom and MaxZoom.
int zoomedBy(int zoom, int steps);
