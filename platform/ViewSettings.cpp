/*
 * Loads the font, the check marks and the editor options into a ViewSettings record, and turns
 * such a record back into Profile entries. Nothing is written here: the entry functions only
 * return what a caller is to store. Loading and storing must agree on sections and keys, which the
 * check marks ensure through one shared table. The zoom is only kept in bounds, neither loaded nor
 * turned into an entry.
 */
#include "ViewSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

const QString ViewSection = QStringLiteral("View");
const QString EditorSection = QStringLiteral("Editor");

// A value outside its range is one nobody chose: the value before it stays.
int readInRange(const QString &file, const QString &section, const char *key, int value,
                int least, int most)
{
    // Out-of-range numbers are not pulled to the nearest limit: with a size of 12 in memory,
    // FontSize=600 leaves 12, not 512.
    const int read = Profile::readInteger(file, section, QLatin1String(key), value);
    return read >= least && read <= most ? read : value;
}

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The View menu's check marks and their keys in [View].
const struct
{
    // A pointer to member lets loading and toggleEntry work on whichever field a row names, so a
    // new check mark needs just its field and a row here.
    bool ViewSettings::*toggle;
    const char *key;
} ToggleKeys[] = {
    {&ViewSettings::lineNumbers, "LineNumbers"},
    {&ViewSettings::showWhitespace, "ShowWhitespace"},
    {&ViewSettings::highlightCurrentLine, "HighlightCurrentLine"},
};

} // namespace

ViewSettings &viewSettings()
{
    static ViewSettings settings;
    return settings;
}

void loadViewSettings(const QString &file, ViewSettings &s)
{
    if (!QFileInfo(Profile::resolvePath(file)).isFile())
        return;
    s.fontFamily = Profile::readString(file, ViewSection, "FontFamily", s.fontFamily);
    // A stored 0 is below the range and leaves the size as it was, which in a fresh record is 0
    // too.
    s.fontSize = readInRange(file, ViewSection, "FontSize", s.fontSize, 1, 512);
    s.fontWeight = readInRange(file, ViewSection, "FontWeight", s.fontWeight, 1, 1000);
    for (const auto &[toggle, key] : ToggleKeys)
        s.*toggle = Profile::readBool(file, ViewSection, QLatin1String(key), s.*toggle);
    s.tabWidth = readInRange(file, EditorSection, "TabWidth", s.tabWidth, MinTabWidth, MaxTabWidth);
    s.insertSpaces = Profile::readBool(file, EditorSection, "InsertSpaces", s.insertSpaces);
    s.autoIndent = Profile::readBool(file, EditorSection, "AutoIndent", s.autoIndent);
}

QList<Profile::Entry> fontEntries(const ViewSettings &s)
{
    // All three are returned whether changed or not, so the stored font is replaced as a whole.
    return {{ViewSection, "FontFamily", s.fontFamily},
            {ViewSection, "FontSize", QString::number(s.fontSize)},
            {ViewSection, "FontWeight", QString::number(s.fontWeight)}};
}

Profile::Entry toggleEntry(const ViewSettings &s, bool ViewSettings::*toggle)
{
    const auto *row = std::find_if(std::begin(ToggleKeys), std::end(ToggleKeys),
                                   [toggle](const auto &row) { return row.toggle == toggle; });
    // `toggle` must have a row in ToggleKeys, because the row found is dereferenced next.
    Q_ASSERT(row != std::end(ToggleKeys));
    return {ViewSection, QLatin1String(row->key), flag(s.*toggle)};
}

QList<Profile::Entry> editorEntries(const ViewSettings &s)
{
    return {{EditorSection, "TabWidth", QString::number(s.tabWidth)},
            {EditorSection, "InsertSpaces", flag(s.insertSpaces)},
            {EditorSection, "AutoIndent", flag(s.autoIndent)}};
}

// One step is one point: 19 plus 3 steps stops at 20, and -10 minus 1 stays at -10.
int zoomedBy(int zoom, int steps) { return std::clamp(zoom + steps, MinZoom, MaxZoom); }
