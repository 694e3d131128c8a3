#include "Profile.h"

#include "Errors.h"
#include "IniText.h"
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

// Cuts at a number of characters, never between the halves of a surrogate pair.
QString cutToCharacters(QStringView text, int maxCharacters)
{
    qsizetype pos = 0;
    for (int count = 0; count < maxCharacters && pos < text.size(); ++count)
        pos += (text[pos].isHighSurrogate() && pos + 1 < text.size()
                && text[pos + 1].isLowSurrogate()) ? 2 : 1;
    return text.first(pos).toString();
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
                                   const QString &key, IniValue kind)
{
    const std::optional<QString> value = IniText(content).value(section, key, kind);
    if (!value)
        return std::nullopt;
    return cutToCharacters(*value, MaxValueLength);
}

QByteArray replaceValue(const QByteArray &content, const QString &section, const QString &key,
                        const QString &value)
{
    IniText text(content);
    text.setValue(section, key, value);
    return text.bytes();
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

QString readFileName(const QString &fileName, const QString &section, const QString &key)
{
    const std::optional<QByteArray> content = readFile(resolvePath(fileName));
    if (!content)
        return QString();
    return lookupValue(*content, section, key, IniValue::FileName).value_or(QString());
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
    // One reading of the file for all entries, however large it is.
    IniText text(content);
    for (const Entry &entry : entries)
        text.setValue(entry.section, entry.key, entry.value, entry.kind);
    content = text.bytes();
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
