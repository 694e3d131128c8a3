/*
 * Keeps the path list in memory, newest first, and turns it into numbered settings keys and back.
 * load() also notes how far the stored keys reached, so that entries() can blank the ones no
 * longer needed.
 */
#include "RecentFiles.h"

#include "platform/FileName.h"
#include "platform/Globals.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString RecentSection = QStringLiteral("Recent");

QString keyOf(int index) { return QStringLiteral("File%1").arg(index + 1); }

// A value comes back from the file trimmed, cut and on one line: other paths would come
// back as another file.
bool survivesTheFile(const QString &path)
{
    return path.size() <= Profile::MaxValueLength && path == path.trimmed()
           && !path.contains('\n') && !path.contains('\r');
}

} // namespace

void RecentFiles::add(const QString &path)
{
    // Taking the path out first moves a listed one to the front, so it neither appears twice nor
    // pushes another out.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > MaxCount)
        m_paths.removeLast();
}

void RecentFiles::remove(const QString &path) { m_paths.removeAll(path); }

void RecentFiles::load(const QString &settingsFile)
{
    m_paths.clear();
    m_keysInFile = 0;
    if (!QFileInfo(Profile::resolvePath(settingsFile)).isFile())
        return;
    for (int i = 0; i < MaxCount; ++i) {
        const QString path = Profile::readFileName(settingsFile, RecentSection, keyOf(i));
        if (path.isEmpty())
            continue;
        // The highest filled key, not a count: with only File1 and File4 filled this is 4.
        m_keysInFile = i + 1;
        if (!m_paths.contains(path))
            m_paths.append(path);
    }
}

QList<Profile::Entry> RecentFiles::entries() const
{
    QStringList stored;
    for (const QString &path : m_paths) {
        if (survivesTheFile(path))
            stored.append(path);
    }
    QList<Profile::Entry> entries;
    // With five keys in the file and three paths left, File4 and File5 get the empty text value()
    // returns past the end.
    for (int i = 0; i < std::max<int>(int(stored.size()), m_keysInFile); ++i)
        entries.append({RecentSection, keyOf(i), stored.value(i), IniValue::FileName});
    return entries;
}

QString recentFileCaption(int index, const QString &path)
{
    // The path goes in last, so a "%1" within it stays as it is.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(literalCaption(shownFileName(path)));
}
