// The settings file's text rules on any file: after a value is written, reading gives it
// back (on one line, trimmed, cut to its longest), every other key reads as before, and the
// file changes within one line or by lines added, never elsewhere; a second key written in
// the same pass reads as after a second write. The input is the file's text, a NUL and the
// value; its first byte picks the section and key, its second the other key.

#include "Check.h"

#include "platform/IniText.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

const char *const Sections[] = {"General", "MainWindow", "A"};
const char *const Keys[] = {"Width", "State", "x"};

// A value as reading gives it back.
QString readBack(const QString &value)
{
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype begin = 0;
    qsizetype end = oneLine.size();
    while (begin < end && (oneLine[begin] == u' ' || oneLine[begin] == u'\t'))
        ++begin;
    while (end > begin && (oneLine[end - 1] == u' ' || oneLine[end - 1] == u'\t'))
        --end;
    const QStringView kept = QStringView(oneLine).sliced(begin, end - begin);
    qsizetype cut = 0;
    for (int count = 0; count < Profile::MaxValueLength && cut < kept.size(); ++count)
        cut += kept[cut].isHighSurrogate() && cut + 1 < kept.size()
                       && kept[cut + 1].isLowSurrogate()
                   ? 2
                   : 1;
    return kept.first(cut).toString();
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray content = split < 0 ? bytes : bytes.left(split);
    const QString value = split < 0 ? QStringLiteral("1") : QString::fromUtf8(bytes.mid(split + 1));
    const unsigned choice = size > 0 ? data[0] : 0;
    const QString section = QString::fromLatin1(Sections[choice % std::size(Sections)]);
    const QString key = QString::fromLatin1(Keys[choice / std::size(Sections) % std::size(Keys)]);

    const QByteArray written = Profile::replaceValue(content, section, key, value);
    FUZZ_CHECK(Profile::lookupValue(written, section, key) == readBack(value));
    for (const char *otherSection : Sections) {
        for (const char *otherKey : Keys) {
            if (section == QLatin1String(otherSection) && key == QLatin1String(otherKey))
                continue;
            FUZZ_CHECK(Profile::lookupValue(content, otherSection, otherKey)
                       == Profile::lookupValue(written, otherSection, otherKey));
        }
    }
    // What differs between the two files lies within one line of the old one.
    qsizetype front = 0;
    while (front < content.size() && front < written.size() && content[front] == written[front])
        ++front;
    qsizetype back = 0;
    while (back < content.size() - front && back < written.size() - front
           && content[content.size() - 1 - back] == written[written.size() - 1 - back])
        ++back;
    const QByteArray replaced = content.mid(front, content.size() - front - back);
    FUZZ_CHECK(std::none_of(replaced.begin(), replaced.end(), isBreak));

    // Two keys written in one pass over the file read as after two writes, and so do all
    // the others.
    const unsigned other = size > 1 ? data[1] : 0;
    const QString otherSection = QString::fromLatin1(Sections[other % std::size(Sections)]);
    const QString otherKey =
        QString::fromLatin1(Keys[other / std::size(Sections) % std::size(Keys)]);
    IniText both(content);
    both.setValue(section, key, value);
    both.setValue(otherSection, otherKey, QStringLiteral("2"));
    const QByteArray inOnePass = both.bytes();
    const QByteArray inTwo = Profile::replaceValue(written, otherSection, otherKey, "2");
    for (const char *anySection : Sections) {
        for (const char *anyKey : Keys)
            FUZZ_CHECK(Profile::lookupValue(inOnePass, anySection, anyKey)
                       == Profile::lookupValue(inTwo, anySection, anyKey));
    }

    Profile::parseInteger(value);
    return 0;
}
