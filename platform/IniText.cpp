#include "IniText.h"

#include "FileName.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QtEndian>

#include <map>
#include <string>

class IniText::Content
{
public:
    virtual ~Content() = default;
    virtual std::optional<QString> value(const QString &section, const QString &key,
                                         IniValue kind) const = 0;
    virtual void setValue(const QString &section, const QString &key, const QString &value,
                          IniValue kind) = 0;
    virtual QByteArray bytes() const = 0;
};

namespace {

enum class Encoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

// The units a file is read in, and how text of ours becomes such units: a file of bytes
// gets UTF-8.
template <typename Unit> struct Units;

template <> struct Units<char>
{
    using Text = QByteArray;
    static QString decode(const char *units, qsizetype size, IniValue kind)
    {
        const QByteArrayView bytes(units, size);
        if (kind == IniValue::FileName)
            return fileNameFromBytes(bytes);
        // A byte that is no part of UTF-8 stands for the character of that number.
        return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
    static void append(Text &out, const char *units, qsizetype size) { out.append(units, size); }
    // UTF-8, and the bytes of a file name that are no part of it as they are.
    static void append(Text &out, const QString &text) { out += fileNameBytes(text); }
};

template <> struct Units<char16_t>
{
    using Text = std::u16string;
    // A file name's bytes that are no UTF-8 are lone surrogates, which UTF-16 holds as they are.
    static QString decode(const char16_t *units, qsizetype size, IniValue)
    {
        return QString(reinterpret_cast<const QChar *>(units), size);
    }
    static void append(Text &out, const char16_t *units, qsizetype size)
    {
        out.append(units, size_t(size));
    }
    static void append(Text &out, const QString &text)
    {
        out.append(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
    }
};

template <typename Unit> bool isBlank(Unit unit)
{
    return unit == Unit(' ') || unit == Unit('\t');
}

template <typename Unit> bool isBreak(Unit unit)
{
    return unit == Unit('\n') || unit == Unit('\r');
}

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString oneLine(const QString &value)
{
    // A value is one line; a line break in it could otherwise start a new key or section.
    QString line = value;
    return line.replace(u'\r', u' ').replace(u'\n', u' ');
}

struct Line
{
    qsizetype start = 0;   // its first unit
    qsizetype textEnd = 0; // the first unit of its line break
    qsizetype end = 0;     // the first unit of the next line
};

// A key the changes add, and its value.
struct Entry
{
    QString folded; // the key's name as compared
    QString key;
    QString value;
};

Entry *entryNamed(QList<Entry> &entries, const QString &folded)
{
    for (Entry &entry : entries) {
        if (entry.folded == folded)
            return &entry;
    }
    return nullptr;
}

template <typename Unit> class UnitContent final : public IniText::Content
{
public:
    using Text = typename Units<Unit>::Text;

    UnitContent(Text units, qsizetype skip, Encoding encoding, QByteArray tail)
        : m_units(std::move(units)), m_skip(skip), m_encoding(encoding), m_tail(std::move(tail))
    {
        parse();
    }

    std::optional<QString> value(const QString &section, const QString &key,
                                 IniValue kind) const override;
    void setValue(const QString &section, const QString &key, const QString &value,
                  IniValue kind) override;
    QByteArray bytes() const override;

private:
    // The first section of a name; later ones of the same name are never read or written.
    struct Section
    {
        qsizetype bodyStart = 0; // the line after its header
        qsizetype bodyEnd = 0;   // the next section's header, or the end
        qsizetype lastLineEnd = 0; // the end of its last line that is not blank
        bool lastLineBroken = true; // that line ends in a line break
        QList<Entry> added;
    };
    struct NewSection
    {
        QString folded;
        QString name;
        QList<Entry> entries;
    };
    struct Found
    {
        qsizetype valueStart;
        qsizetype valueEnd;
    };

    const Unit *at(qsizetype pos) const { return m_units.data() + pos; }
    qsizetype size() const { return qsizetype(m_units.size()); }
    Line lineAt(qsizetype start) const;
    qsizetype firstNonBlank(const Line &line) const;
    QString decode(qsizetype start, qsizetype end, IniValue kind = IniValue::Text) const
    {
        return Units<Unit>::decode(at(start), end - start, kind);
    }
    void parse();
    void readHeader(const Line &line, qsizetype bracket, qsizetype *current);
    std::optional<Found> findKey(const Section &section, const QString &folded) const;
    QString currentValue(const Found &found, IniValue kind) const;
    void appendEntries(Text &out, const QList<Entry> &entries) const;
    void appendSection(Text &out, const NewSection &section) const;
    void appendBody(Text &out) const;

    Text m_units;
    qsizetype m_skip; // a byte-order mark before the first line
    Encoding m_encoding;
    QByteArray m_tail; // an odd last byte of a UTF-16 file
    Text m_lineBreak;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex;
    std::map<qsizetype, std::pair<qsizetype, QString>> m_replaced;
    QList<NewSection> m_newSections;
};

template <typename Unit> Line UnitContent<Unit>::lineAt(qsizetype start) const
{
    // Any of CR LF, LF or CR ends a line, whatever the file mostly uses.
    qsizetype pos = start;
    while (pos < size() && !isBreak(*at(pos)))
        ++pos;
    qsizetype next = pos;
    if (next < size())
        next += *at(next) == Unit('\r') && next + 1 < size() && *at(next + 1) == Unit('\n') ? 2 : 1;
    return {start, pos, next};
}

template <typename Unit> qsizetype UnitContent<Unit>::firstNonBlank(const Line &line) const
{
    qsizetype pos = line.start;
    while (pos < line.textEnd && isBlank(*at(pos)))
        ++pos;
    return pos;
}

template <typename Unit> void UnitContent<Unit>::parse()
{
    m_lineBreak = Text(1, Unit('\n'));
    for (qsizetype pos = 0; pos < size(); ++pos) {
        if (isBreak(*at(pos))) {
            m_lineBreak = Text(lineAt(pos).end - pos, Unit('\n'));
            m_lineBreak[0] = *at(pos);
            break;
        }
    }
    qsizetype current = -1;
    for (qsizetype pos = m_skip; pos < size();) {
        const Line line = lineAt(pos);
        const qsizetype first = firstNonBlank(line);
        if (first < line.textEnd && *at(first) == Unit('['))
            readHeader(line, first, &current);
        if (current >= 0 && first < line.textEnd) {
            m_sections[current].lastLineEnd = line.end;
            m_sections[current].lastLineBroken = line.end > line.textEnd;
        }
        pos = line.end;
    }
}

template <typename Unit>
void UnitContent<Unit>::readHeader(const Line &line, qsizetype bracket, qsizetype *current)
{
    qsizetype close = bracket + 1;
    while (close < line.textEnd && *at(close) != Unit(']'))
        ++close;
    // Without its closing bracket it is no header; what follows the bracket (a comment) is
    // not part of the name.
    if (close == line.textEnd)
        return;
    if (*current >= 0)
        m_sections[*current].bodyEnd = line.start;
    const QString folded = decode(bracket + 1, close).toCaseFolded();
    *current = -1;
    if (m_sectionIndex.contains(folded))
        return;
    *current = m_sections.size();
    m_sectionIndex.insert(folded, *current);
    m_sections.append({line.end, size(), line.end, line.end > line.textEnd, {}});
}

template <typename Unit>
auto UnitContent<Unit>::findKey(const Section &section, const QString &folded) const
    -> std::optional<Found>
{
    for (qsizetype pos = section.bodyStart; pos < section.bodyEnd;) {
        const Line line = lineAt(pos);
        pos = line.end;
        const qsizetype first = firstNonBlank(line);
        if (first == line.textEnd || *at(first) == Unit(';'))
            continue;
        qsizetype equals = line.start;
        while (equals < line.textEnd && *at(equals) != Unit('='))
            ++equals;
        if (equals == line.textEnd)
            continue;
        if (trimBlanks(decode(line.start, equals)).toCaseFolded() == folded)
            return Found{equals + 1, line.textEnd};
    }
    return std::nullopt;
}

template <typename Unit>
QString UnitContent<Unit>::currentValue(const Found &found, IniValue kind) const
{
    const auto replaced = m_replaced.find(found.valueStart);
    return replaced != m_replaced.end() ? replaced->second.second
                                        : decode(found.valueStart, found.valueEnd, kind);
}

template <typename Unit>
std::optional<QString> UnitContent<Unit>::value(const QString &section, const QString &key,
                                                IniValue kind) const
{
    const QString folded = trimBlanks(key).toCaseFolded();
    const qsizetype index = m_sectionIndex.value(section.toCaseFolded(), -1);
    QList<Entry> entries;
    if (index >= 0) {
        const Section &found = m_sections[index];
        if (const std::optional<Found> entry = findKey(found, folded))
            return trimBlanks(currentValue(*entry, kind));
        entries = found.added;
    }
    for (const NewSection &added : m_newSections) {
        if (added.folded == section.toCaseFolded())
            entries = added.entries;
    }
    if (const Entry *entry = entryNamed(entries, folded))
        return trimBlanks(entry->value);
    return std::nullopt;
}

template <typename Unit>
void UnitContent<Unit>::setValue(const QString &section, const QString &key, const QString &value,
                                 IniValue kind)
{
    const QString line = oneLine(value);
    const QString folded = trimBlanks(key).toCaseFolded();
    const QString sectionFolded = section.toCaseFolded();
    QList<Entry> *entries = nullptr;
    const qsizetype index = m_sectionIndex.value(sectionFolded, -1);
    if (index >= 0) {
        Section &found = m_sections[index];
        if (const std::optional<Found> entry = findKey(found, folded)) {
            // What reads as the new value already stays as it is, in whatever bytes it has.
            if (trimBlanks(currentValue(*entry, kind)) != line)
                m_replaced[entry->valueStart] = {entry->valueEnd, line};
            return;
        }
        entries = &found.added;
    }
    for (NewSection &added : m_newSections) {
        if (!entries && added.folded == sectionFolded)
            entries = &added.entries;
    }
    if (!entries) {
        m_newSections.append({sectionFolded, section, {}});
        entries = &m_newSections.last().entries;
    }
    if (Entry *entry = entryNamed(*entries, folded)) {
        if (trimBlanks(entry->value) != line)
            entry->value = line;
    } else
        entries->append({folded, key, line});
}

template <typename Unit>
void UnitContent<Unit>::appendEntries(Text &out, const QList<Entry> &entries) const
{
    for (const Entry &entry : entries) {
        Units<Unit>::append(out, entry.key + u'=' + entry.value);
        out += m_lineBreak;
    }
}

template <typename Unit>
void UnitContent<Unit>::appendSection(Text &out, const NewSection &section) const
{
    // A blank line before it, after a line break of its own for a last line without one;
    // none in a file empty but for its byte-order mark.
    if (qsizetype(out.size()) > m_skip) {
        if (!isBreak(out.back()))
            out += m_lineBreak;
        out += m_lineBreak;
    }
    Units<Unit>::append(out, u'[' + section.name + u']');
    out += m_lineBreak;
    appendEntries(out, section.entries);
}

template <typename Unit> void UnitContent<Unit>::appendBody(Text &out) const
{
    qsizetype pos = 0;
    auto replaced = m_replaced.cbegin();
    for (const Section &section : m_sections) {
        // The values replaced before the section's added keys, in the order of the file.
        const auto inSection = m_replaced.upper_bound(section.lastLineEnd);
        for (; replaced != inSection; ++replaced) {
            Units<Unit>::append(out, at(pos), replaced->first - pos);
            Units<Unit>::append(out, replaced->second.second);
            pos = replaced->second.first;
        }
        if (section.added.isEmpty())
            continue;
        Units<Unit>::append(out, at(pos), section.lastLineEnd - pos);
        pos = section.lastLineEnd;
        if (!section.lastLineBroken)
            out += m_lineBreak;
        appendEntries(out, section.added);
    }
    Units<Unit>::append(out, at(pos), size() - pos);
}

QByteArray fileBytes(const QByteArray &units, Encoding, const QByteArray &)
{
    return units;
}

QByteArray fileBytes(const std::u16string &units, Encoding encoding, const QByteArray &tail)
{
    QByteArray bytes(qsizetype(units.size()) * 2, Qt::Uninitialized);
    if (encoding == Encoding::Utf16BigEndian)
        qToBigEndian<quint16>(units.data(), qsizetype(units.size()), bytes.data());
    else
        qToLittleEndian<quint16>(units.data(), qsizetype(units.size()), bytes.data());
    return bytes + tail;
}

template <typename Unit> QByteArray UnitContent<Unit>::bytes() const
{
    Text out;
    out.reserve(m_units.size());
    appendBody(out);
    for (const NewSection &section : m_newSections)
        appendSection(out, section);
    return fileBytes(out, m_encoding, m_tail);
}

std::unique_ptr<IniText::Content> contentOf(const QByteArray &bytes)
{
    const bool little = bytes.startsWith("\xff\xfe");
    if (!little && !bytes.startsWith("\xfe\xff")) {
        const qsizetype mark = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
        return std::make_unique<UnitContent<char>>(bytes, mark, Encoding::Bytes, QByteArray());
    }
    std::u16string units(size_t(bytes.size() / 2), u'\0');
    if (little)
        qFromLittleEndian<quint16>(bytes.constData(), qsizetype(units.size()), units.data());
    else
        qFromBigEndian<quint16>(bytes.constData(), qsizetype(units.size()), units.data());
    return std::make_unique<UnitContent<char16_t>>(
        std::move(units), 1, little ? Encoding::Utf16LittleEndian : Encoding::Utf16BigEndian,
        bytes.size() % 2 ? bytes.last(1) : QByteArray());
}

} // namespace

IniText::IniText(const QByteArray &bytes) : m_content(contentOf(bytes)) {}

IniText::~IniText() = default;

std::optional<QString> IniText::value(const QString &section, const QString &key,
                                      IniValue kind) const
{
    return m_content->value(section, key, kind);
}

void IniText::setValue(const QString &section, const QString &key, const QString &value,
                       IniValue kind)
{
    m_content->setValue(section, key, value, kind);
}

QByteArray IniText::bytes() const
{
    return m_content->bytes();
}
