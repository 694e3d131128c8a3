/*
 * Answers questions about encodings and line breaks from two constant tables, one describing the
 * encodings and one translating the detector's names into them. Lookups by value go through
 * encodingInfo(), and captions, names and isLegacy() are read from the row it finds.
 * readingEncoding() folds the byte-order mark variants into their plain forms; the UTF-16 tests
 * and the list of readable encodings build on it. The line break functions use no table and turn
 * the kinds into names and back.
 */
#include "Encodings.h"

#include <algorithm>

namespace {

using E = TextEncoding;

// The converters are named as ICU 72 knows them; each maps every ASCII byte, CR and LF
// among them, to itself (Shift-JIS but three control characters, which come back all the
// same), so line breaks are found in the file's own bytes.
const QList<EncodingInfo> Table = {
    {E::Utf8, "UTF-8", "", nullptr, "Utf8"},
    {E::Utf8WithBom, "UTF-8 with BOM", "", nullptr, "Utf8WithBom"},
    {E::Utf16Le, "UTF-16 LE", "", nullptr, "Utf16Le"},
    {E::Utf16LeWithBom, "UTF-16 LE with BOM", "", nullptr, "Utf16LeWithBom"},
    {E::Utf16Be, "UTF-16 BE", "", nullptr, "Utf16Be"},
    {E::Utf16BeWithBom, "UTF-16 BE with BOM", "", nullptr, "Utf16BeWithBom"},
    {E::Windows1252, "Windows-1252", "Western European", nullptr, "Windows1252"},
    {E::Iso8859_1, "ISO-8859-1", "Western European", "ISO-8859-1", "Iso8859_1"},
    {E::Iso8859_15, "ISO-8859-15", "Western European", "ISO-8859-15", "Iso8859_15"},
    {E::Windows1250, "Windows-1250", "Central European", "windows-1250", "Windows1250"},
    {E::Iso8859_2, "ISO-8859-2", "Central European", "ISO-8859-2", "Iso8859_2"},
    {E::Windows1251, "Windows-1251", "Cyrillic", "windows-1251", "Windows1251"},
    {E::Koi8R, "KOI8-R", "Cyrillic", "KOI8-R", "Koi8R"},
    {E::Koi8U, "KOI8-U", "Cyrillic", "KOI8-U", "Koi8U"},
    {E::Iso8859_5, "ISO-8859-5", "Cyrillic", "ISO-8859-5", "Iso8859_5"},
    {E::Windows1253, "Windows-1253", "Greek", "windows-1253", "Windows1253"},
    {E::Iso8859_7, "ISO-8859-7", "Greek", "ISO-8859-7", "Iso8859_7"},
    {E::Windows1254, "Windows-1254", "Turkish", "windows-1254", "Windows1254"},
    {E::Iso8859_9, "ISO-8859-9", "Turkish", "ISO-8859-9", "Iso8859_9"},
    {E::Windows1255, "Windows-1255", "Hebrew", "windows-1255", "Windows1255"},
    {E::Windows1256, "Windows-1256", "Arabic", "windows-1256", "Windows1256"},
    {E::Windows1257, "Windows-1257", "Baltic", "windows-1257", "Windows1257"},
    {E::Windows874, "Windows-874", "Thai", "windows-874", "Windows874"},
    {E::ShiftJis, "Shift-JIS", "Japanese", "Shift_JIS", "ShiftJis"},
    {E::EucJp, "EUC-JP", "Japanese", "EUC-JP", "EucJp"},
    {E::Iso2022Jp, "ISO-2022-JP", "Japanese", "ISO-2022-JP", "Iso2022Jp"},
    {E::Gb18030, "GB18030", "Chinese Simplified", "GB18030", "Gb18030"},
    {E::Big5, "Big5", "Chinese Traditional", "Big5", "Big5"},
    {E::EucKr, "EUC-KR", "Korean", "EUC-KR", "EucKr"},
};

// uchardet's names for what it finds; the stateful ISO-2022 encodings are never taken from
// it (a file of them is 7-bit, and read as UTF-8).
const std::pair<const char *, TextEncoding> DetectorNames[] = {
    {"ISO-8859-1", E::Windows1252},   {"WINDOWS-1252", E::Windows1252},
    {"ISO-8859-15", E::Iso8859_15},   {"WINDOWS-1250", E::Windows1250},
    {"ISO-8859-2", E::Iso8859_2},     {"WINDOWS-1251", E::Windows1251},
    {"KOI8-R", E::Koi8R},             {"ISO-8859-5", E::Iso8859_5},
    {"WINDOWS-1253", E::Windows1253}, {"ISO-8859-7", E::Iso8859_7},
    {"WINDOWS-1255", E::Windows1255}, {"WINDOWS-1256", E::Windows1256},
    {"WINDOWS-1257", E::Windows1257}, {"ISO-8859-9", E::Iso8859_9},
    {"TIS-620", E::Windows874},       {"SHIFT_JIS", E::ShiftJis},
    {"EUC-JP", E::EucJp},             {"GB18030", E::Gb18030},
    {"BIG5", E::Big5},                {"EUC-KR", E::EucKr},
};

} // namespace

// The reference is to the table itself, so it stays valid while the program runs; the table is
// filled during static initialization and must not be asked for before that.
const QList<EncodingInfo> &encodings() { return Table; }

const EncodingInfo &encodingInfo(TextEncoding encoding)
{
    const auto found = std::find_if(Table.cbegin(), Table.cend(), [encoding](const auto &info) {
        return info.encoding == encoding;
    });
    // A value without a row gets the first one, UTF-8, so callers need no check. Moving another
    // row to the top changes this fallback as well as the order of the lists.
    return found == Table.cend() ? Table.first() : *found;
}

QString encodingName(TextEncoding encoding)
{
    return QString::fromUtf8(encodingInfo(encoding).name);
}

QString encodingCaption(TextEncoding encoding)
{
    const EncodingInfo &info = encodingInfo(encoding);
    // The Unicode rows have an empty region, and would otherwise end in empty brackets.
    if (*info.region == '\0')
        return QString::fromUtf8(info.name);
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(info.name), QString::fromUtf8(info.region));
}

TextEncoding readingEncoding(TextEncoding encoding)
{
    switch (encoding) {
    case E::Utf8WithBom:
        return E::Utf8;
    case E::Utf16LeWithBom:
        return E::Utf16Le;
    case E::Utf16BeWithBom:
        return E::Utf16Be;
    // Every other encoding is its own reading encoding, which readableEncodings() relies on. A new
    // variant with a byte-order mark needs a case above, or it is listed as a separate encoding to
    // read in.
    default:
        return encoding;
    }
}

QList<TextEncoding> readableEncodings()
{
    QList<TextEncoding> readable;
    for (const EncodingInfo &info : Table) {
        // Only rows that map to themselves are kept: Utf16Le stays, while Utf16LeWithBom maps to
        // Utf16Le and is dropped.
        if (readingEncoding(info.encoding) == info.encoding)
            readable.append(info.encoding);
    }
    return readable;
}

QList<TextEncoding> writableEncodings()
{
    QList<TextEncoding> writable;
    for (const EncodingInfo &info : Table)
        writable.append(info.encoding);
    return writable;
}

bool isUtf16(TextEncoding encoding)
{
    // Folding first makes the variants with a byte-order mark count too.
    return readingEncoding(encoding) == E::Utf16Le || readingEncoding(encoding) == E::Utf16Be;
}

// False means little-endian only for UTF-16; for any other encoding it says nothing about byte
// order.
bool isBigEndian(TextEncoding encoding) { return readingEncoding(encoding) == E::Utf16Be; }

// The null converter in the table is what marks an encoding as converted by the program itself, so
// a new row's converter field also decides the answer here.
bool isLegacy(TextEncoding encoding) { return encodingInfo(encoding).converter != nullptr; }

std::optional<TextEncoding> encodingOfDetectorName(QByteArrayView name)
{
    for (const auto &[detected, encoding] : DetectorNames) {
        // The whole name must match, apart from case. An empty name, which the detector's wrapper
        // returns when it finds nothing, matches no entry and ends in nullopt.
        if (name.compare(QByteArrayView(detected), Qt::CaseInsensitive) == 0)
            return encoding;
    }
    return std::nullopt;
}

QString lineBreakName(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return QStringLiteral("CR LF");
    case LineBreak::Cr:
        return QStringLiteral("CR");
    case LineBreak::Lf:
        // LF shares the return after the switch, which also gives a value outside the enum a name.
        break;
    }
    return QStringLiteral("LF");
}

std::optional<LineBreak> lineBreakOfName(QStringView name)
{
    // Blanks inside the name go as well, so " cr lf " becomes "CRLF" and what lineBreakName()
    // returns can be read back.
    const QString compact = name.trimmed().toString().remove(QLatin1Char(' ')).toUpper();
    if (compact == QLatin1String("LF"))
        return LineBreak::Lf;
    if (compact == QLatin1String("CRLF"))
        return LineBreak::CrLf;
    if (compact == QLatin1String("CR"))
        return LineBreak::Cr;
    return std::nullopt;
}
