#include "FileName.h"

#include <QDir>

#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The length of the UTF-8 sequence at `at`, or 0 when it is none: overlong forms,
// surrogates and code points beyond U+10FFFF are none.
qsizetype sequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) {
        return at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
    }
    return length;
}

// An escape is a low surrogate of that range with no high surrogate before it.
bool isEscapeAt(const QString &name, qsizetype at)
{
    const char16_t unit = name.at(at).unicode();
    return unit >= firstEscape && unit <= lastEscape
           && (at == 0 || !name.at(at - 1).isHighSurrogate());
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceLength(bytes, at);
        if (length == 0) {
            name += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at])));
            ++at;
        } else {
            name += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        }
    }
    return name;
}

QByteArray fileNameBytes(const QString &name)
{
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (!isEscapeAt(name, at))
            continue;
        bytes += QStringView(name).sliced(run, at - run).toUtf8();
        bytes += char(name.at(at).unicode() - 0xDC00);
        run = at + 1;
    }
    if (run == 0)
        return name.toUtf8();
    return bytes + QStringView(name).sliced(run).toUtf8();
}

QString shownFileName(const QString &name)
{
    QString shown = name;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (isEscapeAt(name, at))
            shown[at] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString currentFolder()
{
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? fileNameFromBytes(folder) : QDir::currentPath();
}

QString absoluteFileName(const QString &name)
{
    if (name.isEmpty())
        return name;
    return QDir::cleanPath(name.startsWith(u'/') ? name : currentFolder() + u'/' + name);
}

bool fileExists(const QString &name)
{
    struct stat facts {};
    return !name.isEmpty() && ::stat(fileNameBytes(name).constData(), &facts) == 0;
}

bool isFolder(const QString &name)
{
    struct stat facts {};
    return !name.isEmpty() && ::stat(fileNameBytes(name).constData(), &facts) == 0
           && S_ISDIR(facts.st_mode);
}

QList<QByteArray> folderEntries(const QString &folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(fileNameBytes(folder).constData()),
                                                   ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name.toByteArray());
    }
    return names;
}
