/*
 * Finds the application that opens a kind of file from the XDG lists of associations, and splits
 * command lines into words. XdgAssociations turns an extension into a MIME type name, and
 * openCommand takes such a name through the mimeapps.list files, then the mimeinfo.cache files,
 * until a desktop entry passes the checks. Files are read anew on each lookup, so nothing is kept
 * between calls but the store that setAssociationStore puts in place of the system's. An empty
 * OpenCommand means that nothing was found.
 */
#include "Associations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Null stands for the system's own store. The pointer is not owned: a replacement has to live
// until another call takes it out.
AssociationStore *installedStore = nullptr;

// Groups of a key file (mimeapps.list, mimeinfo.cache, a desktop entry): group, key, value.
using KeyFile = QHash<QString, QHash<QString, QString>>;

// A file that cannot be opened gives no groups, just as an empty one does. Values keep their
// escapes; unescapeValue undoes them where they are strings.
KeyFile readKeyFile(const QString &path)
{
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    QHash<QString, QString> *group = nullptr;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A group that appears twice goes on filling the same hash. Adding a group may move
            // the others, so the pointer is taken anew at each heading.
            group = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!group || equals <= 0)
            continue;
        // A key given twice keeps its first value.
        const QString key = line.left(equals).trimmed();
        if (!group->contains(key))
            group->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

// "a.desktop;b.desktop;" gives two ids in that order, the empty piece after the last ";" being
// dropped. A missing group or type gives none.
QStringList desktopIds(const KeyFile &file, const QString &group, const QString &mimeType)
{
    QStringList ids = file.value(group).value(mimeType).split(QLatin1Char(';'));
    for (QString &id : ids)
        id = id.trimmed();
    ids.removeAll(QString());
    return ids;
}

// A base directory variable only counts when it holds an absolute path.
QString baseHome(const char *variable, const QString &belowHome)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + belowHome;
}

// An unset variable splits into one empty string, which is no absolute path, so it leads to the
// fallback too.
QStringList baseDirs(const char *variable, const QStringList &fallback)
{
    QStringList dirs;
    const QStringList values = qEnvironmentVariable(variable).split(QLatin1Char(':'));
    for (const QString &value : values) {
        if (QDir::isAbsolutePath(value))
            dirs.append(value);
    }
    return dirs.isEmpty() ? fallback : dirs;
}

// The user's folder comes before the system's, and this order decides which list wins.
QStringList configFolders()
{
    return QStringList{baseHome("XDG_CONFIG_HOME", QStringLiteral("/.config"))}
        + baseDirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

QStringList applicationFolders()
{
    const QStringList systemFolders = {QStringLiteral("/usr/local/share"),
                                       QStringLiteral("/usr/share")};
    QStringList folders = QStringList{baseHome("XDG_DATA_HOME", QStringLiteral("/.local/share"))}
        + baseDirs("XDG_DATA_DIRS", systemFolders);
    for (QString &folder : folders)
        folder += QStringLiteral("/applications");
    return folders;
}

struct MimeAppsList
{
    KeyFile content;
    // A desktop's own list only names defaults; it neither adds nor removes associations.
    bool desktopSpecific;
};

// Lists come in order of precedence, folder by folder, a desktop's own ahead of the general one:
// "KDE:GNOME" reads kde-mimeapps.list, gnome-mimeapps.list, then mimeapps.list. A missing file
// leaves an empty list that names nothing.
QList<MimeAppsList> mimeAppsLists()
{
    QStringList desktops;
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    for (const QString &name : names) {
        if (!name.isEmpty())
            desktops.append(name.toLower());
    }
    QList<MimeAppsList> lists;
    for (const QString &folder : configFolders() + applicationFolders()) {
        for (const QString &desktop : std::as_const(desktops))
            lists.append({readKeyFile(folder + QLatin1Char('/') + desktop
                                      + QStringLiteral("-mimeapps.list")),
                          true});
        lists.append({readKeyFile(folder + QStringLiteral("/mimeapps.list")), false});
    }
    return lists;
}

// An entry in a sub-folder has the folder names joined by "-" in its id.
QString findDesktopFile(const QString &id, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString direct = folder + QLatin1Char('/') + id;
        if (QFileInfo(direct).isFile())
            return direct;
        // An id without "-" cannot come from a sub-folder, which spares walking the tree.
        if (!id.contains(QLatin1Char('-')))
            continue;
        const QDir base(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString relative = base.relativeFilePath(path);
            // "kde/viewer.desktop" matches the id "kde-viewer.desktop". Files directly in the
            // folder have no "/" and were tried above.
            if (relative.contains(QLatin1Char('/'))
                && relative.replace(QLatin1Char('/'), QLatin1Char('-')) == id)
                return path;
        }
    }
    return QString();
}

// The escapes of a string value; they are undone before the Exec quoting is read.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value.at(i + 1).unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps its backslash, and continue skips the step below so that the
        // next character is read in its turn: "\$" stays whole for splitCommand to undo inside
        // quotes.
        default: out += c; continue;
        }
        ++i;
    }
    return out;
}

bool isQuotedEscape(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
        || c == QLatin1Char('\\');
}

bool canExecute(const QString &program)
{
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The keys a localised value is looked for under, the most specific first, for the language
// of messages as POSIX sets it (LC_ALL, else LC_MESSAGES, else LANG): lang_COUNTRY@MODIFIER,
// lang_COUNTRY, lang@MODIFIER, lang, then the key alone. The encoding plays no part.
QStringList localisedKeys(const QString &key)
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    // "de_AT.UTF-8@euro" splits into modifier "euro", language "de" and country "AT", which for
    // Name gives Name[de_AT@euro], Name[de_AT], Name[de@euro], Name[de] and Name.
    const QString modifier = locale.section(QLatin1Char('@'), 1);
    const QString base = locale.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    const QString language = base.section(QLatin1Char('_'), 0, 0);
    const QString country = base.section(QLatin1Char('_'), 1);
    QStringList tags;
    if (!country.isEmpty() && !modifier.isEmpty())
        tags << language + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    if (!country.isEmpty())
        tags << language + QLatin1Char('_') + country;
    if (!modifier.isEmpty())
        tags << language + QLatin1Char('@') + modifier;
    if (!language.isEmpty())
        tags << language;
    QStringList keys;
    for (const QString &tag : std::as_const(tags))
        keys << key + QLatin1Char('[') + tag + QLatin1Char(']');
    return keys << key;
}

QString localisedValue(const QHash<QString, QString> &entry, const QString &key)
{
    for (const QString &name : localisedKeys(key)) {
        // A key that is present wins even when its value is empty.
        if (entry.contains(name))
            return unescapeValue(entry.value(name));
    }
    return QString();
}

// The open command of an installed desktop entry, or nothing when the entry is missing,
// hidden, not an application or cannot be run here.
std::optional<OpenCommand> desktopEntryCommand(const QString &id, const QStringList &folders)
{
    const QString path = findDesktopFile(id, folders);
    if (path.isEmpty())
        return std::nullopt;
    const QHash<QString, QString> entry = readKeyFile(path).value(QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    // A TryExec program that is not found rules the entry out, even if Exec is filled in.
    const QString tryExec = unescapeValue(entry.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty() && !canExecute(tryExec))
        return std::nullopt;

    const QString exec = unescapeValue(entry.value(QStringLiteral("Exec"))).trimmed();
    if (exec.isEmpty())
        return std::nullopt;
    return OpenCommand(exec, localisedValue(entry, QStringLiteral("Name")),
                       localisedValue(entry, QStringLiteral("Icon")));
}

// Defaults in all the lists come first, then added associations, then the caches. An id whose
// entry is missing or fails the checks is passed over, so that an uninstalled default gives way to
// the next candidate.
OpenCommand defaultApplicationCommand(const QString &mimeType)
{
    const QList<MimeAppsList> lists = mimeAppsLists();
    const QStringList folders = applicationFolders();

    for (const MimeAppsList &list : lists) {
        const QStringList ids =
            desktopIds(list.content, QStringLiteral("Default Applications"), mimeType);
        for (const QString &id : ids) {
            if (const std::optional<OpenCommand> command = desktopEntryCommand(id, folders))
                return *command;
        }
    }

    // A removal hides an application from the lists of lower precedence only.
    QSet<QString> removed;
    auto firstUsable = [&](const QStringList &ids) -> std::optional<OpenCommand> {
        for (const QString &id : ids) {
            if (removed.contains(id))
                continue;
            if (const std::optional<OpenCommand> command = desktopEntryCommand(id, folders))
                return command;
        }
        return std::nullopt;
    };
    for (const MimeAppsList &list : lists) {
        if (list.desktopSpecific)
            continue;
        // A list's additions are tried before its removals are taken in, so a list that both adds
        // and removes an id still offers it, while the lists after it do not.
        if (const std::optional<OpenCommand> command = firstUsable(
                desktopIds(list.content, QStringLiteral("Added Associations"), mimeType)))
            return *command;
        const QStringList ids =
            desktopIds(list.content, QStringLiteral("Removed Associations"), mimeType);
        removed.unite(QSet<QString>(ids.cbegin(), ids.cend()));
    }
    // The caches rank below the lists, so the removals gathered from all of the general ones apply
    // here.
    for (const QString &folder : folders) {
        const KeyFile cache = readKeyFile(folder + QStringLiteral("/mimeinfo.cache"));
        if (const std::optional<OpenCommand> command =
                firstUsable(desktopIds(cache, QStringLiteral("MIME Cache"), mimeType)))
            return *command;
    }
    return OpenCommand();
}

} // namespace

std::optional<QString> XdgAssociations::fileType(const QString &extension) const
{
    // The name alone is matched and no file is opened: ".txt" is asked for as "x.txt".
    const QList<QMimeType> types =
        QMimeDatabase().mimeTypesForFileName(QLatin1Char('x') + extension);
    if (types.isEmpty())
        return std::nullopt;
    return types.first().name();
}

OpenCommand XdgAssociations::openCommand(const QString &key) const
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('.')))
        return OpenCommand();
    return defaultApplicationCommand(key);
}

AssociationStore &associationStore()
{
    // Built on the first call, while the replacement is checked on each, so setAssociationStore
    // takes effect at once.
    static XdgAssociations system;
    return installedStore ? *installedStore : system;
}

void setAssociationStore(AssociationStore *replacement) { installedStore = replacement; }

// Splits at blanks outside double quotes and notes beside each character whether it stood inside
// them. In "a b"%f the blank does not split, so one word comes out, a b%f, with its first three
// characters marked as quoted and the last two not.
QList<CommandWord> splitCommand(const QString &command)
{
    QList<CommandWord> words;
    CommandWord word;
    bool inWord = false;
    bool quoted = false;
    // text and quoted grow together, so an index into one fits the other.
    const auto take = [&](QChar c) {
        word.text += c;
        word.quoted.append(quoted);
    };
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (quoted) {
            // Inside quotes a backslash is dropped before the characters isQuotedEscape names;
            // before others, and outside quotes, it stands for itself.
            if (c == QLatin1Char('\\') && i + 1 < command.size()
                && isQuotedEscape(command.at(i + 1)))
                take(command.at(++i));
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                take(c);
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words.append(word);
            word = CommandWord();
            inWord = false;
        } else {
            // Set at an opening quote as well, so that "" makes an empty word instead of none.
            inWord = true;
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                take(c);
        }
    }
    // The last word has no blank after it; an unclosed quote ends here too, with its text kept.
    if (inWord)
        words.append(word);
    return words;
}

QStringList commandWords(const QString &command)
{
    QStringList texts;
    for (const CommandWord &word : splitCommand(command))
        texts.append(word.text);
    return texts;
}
