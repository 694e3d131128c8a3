#include "Profile.h"

#include "Errors.h"
#include "RegularFile.h"
#include "SafeSave.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace Profile {

namespace {

// How long a write waits for another running copy to finish its own write.
constexpr int LockWaitMs = 3000;
constexpr int LockPollMs = 10;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Cuts at a number of characters, never between the halves of a surrogate pair.
QString cutToCharacters(QStringView text, int maxCharacters)
{
    qsizetype pos = 0;
    for (int count = 0; count < maxCharacters && pos < text.size(); ++count)
        pos += (text[pos].isHighSurrogate() && pos + 1 < text.size()
                && text[pos + 1].isLowSurrogate()) ? 2 : 1;
    return text.first(pos).toString();
}

struct Line
{
    qsizetype start = 0;   // first byte of the line
    qsizetype textEnd = 0; // first byte of its line break
    qsizetype end = 0;     // first byte of the next line
};

// Any of CR LF, LF or CR ends a line, whatever the file mostly uses.
QList<Line> splitLines(const QByteArray &content)
{
    QList<Line> lines;
    qsizetype start = 0;
    const qsizetype size = content.size();
    while (start < size) {
        qsizetype pos = start;
        while (pos < size && content[pos] != '\n' && content[pos] != '\r')
            ++pos;
        qsizetype next = pos;
        if (next < size)
            next += (content[next] == '\r' && next + 1 < size && content[next + 1] == '\n') ? 2 : 1;
        lines.append({start, pos, next});
        start = next;
    }
    return lines;
}

// Lines the program adds follow the file's first line break; a file without one gets LF.
QByteArray lineBreakOf(const QByteArray &content)
{
    for (qsizetype pos = 0; pos < content.size(); ++pos) {
        if (content[pos] == '\n')
            return "\n";
        if (content[pos] == '\r')
            return pos + 1 < content.size() && content[pos + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

struct ParsedLine
{
    enum Kind { Blank, Section, Entry, Other } kind = Other;
    QString name;      // section name, or key name trimmed of blanks
    QString value;     // an entry's raw value
    qsizetype valueStart = 0; // byte offset of an entry's value in the file
};

ParsedLine parseLine(const QByteArray &content, const Line &line)
{
    ParsedLine parsed;
    const QString text = QString::fromUtf8(content.sliced(line.start, line.textEnd - line.start));
    const QStringView trimmed = trimBlanks(text);
    if (trimmed.isEmpty()) {
        parsed.kind = ParsedLine::Blank;
    } else if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']') {
        parsed.kind = ParsedLine::Section;
        parsed.name = trimmed.sliced(1, trimmed.size() - 2).toString();
    } else if (trimmed.front() != u';') {
        const qsizetype equals = text.indexOf(u'=');
        if (equals >= 0) {
            parsed.kind = ParsedLine::Entry;
            parsed.name = trimBlanks(QStringView(text).first(equals)).toString();
            parsed.value = text.sliced(equals + 1);
            // "=" is ASCII, so its first byte in the UTF-8 text is the same "=".
            parsed.valueStart = content.indexOf('=', line.start) + 1;
        }
    }
    return parsed;
}

// Where [section] key stands: only the first occurrence of a section counts, and within it
// only the first occurrence of a key.
struct Location
{
    QList<Line> lines;
    qsizetype header = -1;       // index of the section's header line
    qsizetype lastNonBlank = -1; // last line of the section that is not blank
    qsizetype entry = -1;        // index of the key's line
    ParsedLine entryLine;
};

Location locate(const QByteArray &content, const QString &section, const QString &key)
{
    Location where;
    where.lines = splitLines(content);
    const QStringView keyName = trimBlanks(key);
    for (qsizetype i = 0; i < where.lines.size(); ++i) {
        ParsedLine parsed = parseLine(content, where.lines[i]);
        if (parsed.kind == ParsedLine::Section) {
            if (where.header >= 0)
                break;
            if (sameName(parsed.name, section))
                where.header = where.lastNonBlank = i;
            continue;
        }
        if (where.header < 0)
            continue;
        if (parsed.kind != ParsedLine::Blank)
            where.lastNonBlank = i;
        if (parsed.kind == ParsedLine::Entry && where.entry < 0 && sameName(parsed.name, keyName)) {
            where.entry = i;
            where.entryLine = std::move(parsed);
        }
    }
    return where;
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    const int value = u >= u'0' && u <= u'9' ? u - u'0'
        : u >= u'a' && u <= u'f'             ? u - u'a' + 10
        : u >= u'A' && u <= u'F'             ? u - u'A' + 10
                                             : -1;
    return value < base ? value : -1;
}

// Only a regular file is read: a named pipe in its place would wait for a writer, and take
// whatever that writer sends for the settings.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file;
    if (openRegularFile(file, path) != FileKind::Regular)
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt;
    return content;
}

[[noreturn]] void refuseWrite(const QString &fileName)
{
    throw QuillnoteError(QString("Unable to write to %1").arg(fileName));
}

// Waits with short, even steps: a growing back-off would let a copy that writes many keys
// in a row starve the other one.
bool acquire(QLockFile &lock)
{
    const QDeadlineTimer deadline(LockWaitMs);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(LockPollMs);
    }
    return true;
}

// Beside the file, or, where its folder takes no new file (the file is then written in
// place), in the user's cache folder under a name made from the file's path.
QString lockFileName(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return path + ".lock";
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/quillnote";
    QDir().mkpath(cache);
    return cache + '/'
           + QString::fromLatin1(
               QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex())
           + ".lock";
}

} // namespace

QString resolvePath(const QString &fileName)
{
    if (fileName.contains(u'/'))
        return QFileInfo(fileName).absoluteFilePath();
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString folder = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
        ? configHome
        : QDir::homePath() + "/.config";
    return QDir::cleanPath(folder + u'/' + fileName);
}

std::optional<QString> lookupValue(const QByteArray &content, const QString &section,
                                   const QString &key)
{
    const Location where = locate(content, section, key);
    if (where.entry < 0)
        return std::nullopt;
    return cutToCharacters(trimBlanks(where.entryLine.value), MaxValueLength);
}

QByteArray replaceValue(const QByteArray &content, const QString &section, const QString &key,
                        const QString &value)
{
    // A value is one line; a line break in it could otherwise start a new key or section.
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray valueBytes = oneLine.toUtf8();

    const Location where = locate(content, section, key);
    QByteArray result = content;
    if (where.entry >= 0) {
        const Line &line = where.lines[where.entry];
        const qsizetype start = where.entryLine.valueStart;
        return result.replace(start, line.textEnd - start, valueBytes);
    }

    const QByteArray lineBreak = lineBreakOf(content);
    const QByteArray entry = key.toUtf8() + '=' + valueBytes + lineBreak;
    if (where.header >= 0) {
        // After the section's last non-blank line, so a blank line that separates it from
        // the next section keeps doing so.
        const Line &last = where.lines[where.lastNonBlank];
        const QByteArray insertion = last.textEnd == last.end ? lineBreak + entry : entry;
        return result.insert(last.end, insertion);
    }

    if (!result.isEmpty()) {
        if (!result.endsWith('\n') && !result.endsWith('\r'))
            result += lineBreak;
        result += lineBreak;
    }
    return result + '[' + section.toUtf8() + ']' + lineBreak + entry;
}

std::optional<int> parseInteger(QStringView text)
{
    text = trimBlanks(text);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    int base = 10;
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(2);
    } else if (text.startsWith(u'$')) {
        base = 16;
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;

    // Hexadecimal fills a 32-bit register and wraps; decimal must fit an int.
    const quint64 limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    quint64 magnitude = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    if (base == 16) {
        const quint32 bits = negative ? 0u - quint32(magnitude) : quint32(magnitude);
        return qint32(bits);
    }
    return int(negative ? -qint64(magnitude) : qint64(magnitude));
}

QString readString(const QString &fileName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const std::optional<QByteArray> content = readFile(resolvePath(fileName));
    if (!content)
        return defaultValue;
    return lookupValue(*content, section, key).value_or(defaultValue);
}

int readInteger(const QString &fileName, const QString &section, const QString &key,
                int defaultValue)
{
    const QString text = readString(fileName, section, key, QString());
    return parseInteger(text).value_or(defaultValue);
}

bool readBool(const QString &fileName, const QString &section, const QString &key,
              bool defaultValue)
{
    return readInteger(fileName, section, key, defaultValue ? 1 : 0) != 0;
}

void writeString(const QString &fileName, const QString &section, const QString &key,
                 const QString &value)
{
    writeStrings(fileName, {{section, key, value}});
}

void writeStrings(const QString &fileName, const QList<Entry> &entries)
{
    if (entries.isEmpty())
        return;
    const QString path = resolvePath(fileName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        refuseWrite(fileName);

    // Read, change and write under one lock, so that two running copies writing at the
    // same time never drop each other's keys.
    QLockFile lock(lockFileName(path));
    if (!acquire(lock))
        refuseWrite(fileName);

    QByteArray content;
    if (QFileInfo::exists(path)) {
        const std::optional<QByteArray> existing = readFile(path);
        if (!existing)
            refuseWrite(fileName);
        content = *existing;
    }
    for (const Entry &entry : entries)
        content = replaceValue(content, entry.section, entry.key, entry.value);
    if (!replaceFileAtomically(path, content))
        refuseWrite(fileName);
}

void writeInteger(const QString &fileName, const QString &section, const QString &key,
                  int value)
{
    writeString(fileName, section, key, QString::number(value));
}

void writeBool(const QString &fileName, const QString &section, const QString &key, bool value)
{
    writeString(fileName, section, key, value ? "1" : "0");
}

} // namespace Profile
