#pragma once

#include "platform/Profile.h"

#include <QList>
#include <QString>
#include <QStringList>

/// The files last opened or saved, the most recent first, as File > Reopen offers them.
/// Kept in the settings file's [Recent] section (File1 to File8), which older versions of
/// the program never read.
class RecentFiles
{
public:
    static constexpr int MaxCount = 8;

    QStringList paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }

    /// The path becomes the most recent; the oldest beyond MaxCount goes.
    void add(const QString &path);
    void remove(const QString &path);

    /// Reads the section; empty and repeated entries are passed over.
    void load(const QString &settingsFile);
    /// The keys that store the list, File1 on, and empty ones in place of those the file
    /// held beyond it; none while the list and the section are empty. A path the file cannot
    /// give back as it is (a line break in it, blanks at its ends, too long) is left out.
    QList<Profile::Entry> entries() const;

private:
    QStringList m_paths;
    // How many keys of the section the settings file held at start.
    int m_keysInFile = 0;
};

/// The caption of the menu entry at `index` (0 first): its number as access key, then the
/// path with every "&" doubled, so that a name never gives an entry another access key.
QString recentFileCaption(int index, const QString &path);
