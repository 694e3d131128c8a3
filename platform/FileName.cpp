/*
 * Converts file names between bytes and QString without loss and asks the system about files by
 * those bytes. fileNameFromBytes turns a byte outside UTF-8 into a lone low surrogate, and
 * fileNameBytes turns it back; the stat and opendir calls get their names from the latter.
 * isEscapeAt decides what counts as such a surrogate, for fileNameBytes and shownFileName alike.
 */
#include "FileName.h"

#include "platform/Utf8Sequence.h"

#include <QDir>

#include <climits>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

// An escape is a low surrogate of that range with no high surrogate before it.
bool isEscapeAt(const QString &name, qsizetype at)
{
    const char16_t unit = name.at(at).unicode();
    // After a high surrogate the unit is half of an ordinary character: U+1F480 is D83D DC80, and
    // its second unit must not be read as byte 0x80.
    return unit >= firstEscape && unit <= lastEscape
           && (at == 0 || !name.at(at - 1).isHighSurrogate());
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = utf8SequenceLength(data + at, data + bytes.size());
        if (length == 0) {
            // The cast matters where char is signed: 0xE9 would be -23 there and give U+DBE9
            // instead of U+DCE9.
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
        // What lies between two escapes is encoded as one piece, so that surrogate pairs in it
        // stay together.
        bytes += QStringView(name).sliced(run, at - run).toUtf8();
        bytes += char(name.at(at).unicode() - 0xDC00);
        run = at + 1;
    }
    // An escape at index 0 already sets run to 1, so 0 means there was none.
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
    // An empty name stays empty; joined on, it would become the working folder.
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
    // readdir gives null at the end and on an error alike, so a failure midway returns the names
    // read so far.
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name.toByteArray());
    }
    return names;
}
