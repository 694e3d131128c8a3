#include "TextFile.h"

#include "text/EncodingDetection.h"
#include "text/Encodings.h"
#include "text/LegacyCodec.h"
#include "text/Utf8Validation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr QByteArrayView utf8Bom("\xEF\xBB\xBF", 3);
constexpr QByteArrayView utf16LeBom("\xFF\xFE", 2);
constexpr QByteArrayView utf16BeBom("\xFE\xFF", 2);

// Windows-1252 at 0x80..0x9F. The five bytes the code page leaves undefined map to the
// code points of the same value, so that every byte of a file survives a round trip.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t cp1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? char32_t(cp1252High[byte - 0x80]) : char32_t(byte);
}

// The byte that stands for a code point in Windows-1252, or -1 when it has none.
int unicodeToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

qsizetype utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

char *putUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

constexpr std::uint64_t lowBits = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

LineBreak firstLineBreak(const char *p, qsizetype size)
{
    const char *end = p + size;
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(size)));
    const char *cr = static_cast<const char *>(
        std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
    if (cr)
        return cr + 1 < end && cr[1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
    // No break at all: the kind a new document gets.
    return lf ? LineBreak::Lf : TextFormat().lineBreak;
}

// Each "\n" of text[begin, end) back to the CR LF it was folded from, writing backwards so
// that the result ends at `to`; the text only gets longer, and `to` lies at or after `end`.
void unfoldCrLf(char *begin, char *end, char *to)
{
    while (end > begin) {
        const char c = *--end;
        *--to = c;
        if (c == '\n')
            *--to = '\r';
    }
}

// Folds every CR LF of the text after `offset` to LF, moving the text to the start of its
// buffer. At the first line break that is no CR LF pair the breaks are mixed: what was
// folded is put back, so the text is as it was (moved to the start), and false comes back.
bool foldCrLfPairs(QByteArray &text, qsizetype offset)
{
    char *begin = text.data();
    const char *p = begin + offset;
    const char *end = begin + text.size();
    char *out = begin;
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    while (p < end) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        const char *stop = cr ? cr : end;
        const bool loneLf = lf && lf < stop;
        if (loneLf || (cr && (cr + 1 == end || cr[1] != '\n'))) {
            // Everything folded so far was a CR LF pair.
            const qsizetype done = p - (begin + offset);
            unfoldCrLf(begin, out, begin + done);
            std::memmove(begin + done, p, size_t(end - p));
            text.truncate(text.size() - offset);
            return false;
        }
        std::memmove(out, p, size_t(stop - p));
        out += stop - p;
        if (!cr)
            break;
        *out++ = '\n';
        p = cr + 2;
        lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    }
    text.truncate(out - begin);
    return true;
}

// The UTF-8 text after `offset` (a byte-order mark) with "\n" for every line break where all
// are alike, and with each break as it is otherwise; the first break and whether they are
// mixed go to the format.
QByteArray settleLineBreaks(QByteArray &&text, qsizetype offset, TextFormat *format)
{
    const char *begin = text.constData() + offset;
    const qsizetype size = text.size() - offset;
    format->lineBreak = firstLineBreak(begin, size);
    format->mixedBreaks = false;
    const bool anyCr = std::memchr(begin, '\r', size_t(size)) != nullptr;
    switch (format->lineBreak) {
    case LineBreak::Lf:
        format->mixedBreaks = anyCr;
        break;
    case LineBreak::Cr:
        format->mixedBreaks = std::memchr(begin, '\n', size_t(size)) != nullptr;
        if (!format->mixedBreaks)
            text.replace('\r', '\n');
        break;
    case LineBreak::CrLf:
        if (anyCr) {
            format->mixedBreaks = !foldCrLfPairs(text, offset);
            return std::move(text);
        }
        break;
    }
    text.remove(0, offset);
    return std::move(text);
}

// Each byte's character in UTF-8, looked up rather than worked out byte by byte.
struct Utf8Char
{
    char bytes[3];
    unsigned char size;
};

const Utf8Char *cp1252Table()
{
    static const auto table = [] {
        std::array<Utf8Char, 256> t{};
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t c = cp1252ToUnicode(static_cast<unsigned char>(byte));
            t[byte].size = static_cast<unsigned char>(putUtf8(t[byte].bytes, c) - t[byte].bytes);
        }
        return t;
    }();
    return table.data();
}

QByteArray decodeCp1252(const QByteArray &fileBytes, TextFormat *format)
{
    const Utf8Char *table = cp1252Table();
    const auto *p = reinterpret_cast<const unsigned char *>(fileBytes.constData());
    const auto *end = p + fileBytes.size();
    // The size of the text, and how many breaks of each kind there are.
    qsizetype size = 0;
    qsizetype pairs = 0;
    qsizetype loneCrs = 0;
    qsizetype loneLfs = 0;
    for (const auto *q = p; q < end; ++q) {
        size += table[*q].size;
        if (*q == '\r') {
            if (q + 1 < end && q[1] == '\n')
                ++pairs;
            else
                ++loneCrs;
        } else if (*q == '\n' && (q == p || q[-1] != '\r')) {
            ++loneLfs;
        }
    }
    format->lineBreak = firstLineBreak(fileBytes.constData(), fileBytes.size());
    const qsizetype others = format->lineBreak == LineBreak::CrLf ? loneCrs + loneLfs
                             : format->lineBreak == LineBreak::Cr ? pairs + loneLfs
                                                                  : pairs + loneCrs;
    format->mixedBreaks = others > 0;
    const bool fold = !format->mixedBreaks;

    QByteArray out(size, Qt::Uninitialized);
    char *o = out.data();
    while (p < end) {
        const unsigned char c = *p++;
        if (c == '\r' && fold) {
            *o++ = '\n';
            if (p < end && *p == '\n')
                ++p;
        } else if (c < 0x80) {
            *o++ = char(c);
        } else {
            const Utf8Char &u = table[c];
            std::memcpy(o, u.bytes, u.size);
            o += u.size;
        }
    }
    out.truncate(o - out.constData());
    return out;
}

bool isSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit < 0xE000;
}

// UTF-16 in UTF-8, or false when the bytes would not come back as they are: an odd number
// of them, or a surrogate without its other half.
bool decodeUtf16(QByteArrayView bytes, bool bigEndian, QByteArray *utf8)
{
    if (bytes.size() % 2 != 0)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    const auto unitAt = [bigEndian](const unsigned char *at) {
        return bigEndian ? char32_t(at[0] << 8 | at[1]) : char32_t(at[1] << 8 | at[0]);
    };
    // Three bytes of UTF-8 at most for each unit; four for a pair of them.
    QByteArray out(bytes.size() / 2 * 3, Qt::Uninitialized);
    char *o = out.data();
    while (p < end) {
        char32_t code = unitAt(p);
        p += 2;
        if (isSurrogate(code)) {
            if (code >= 0xDC00 || p == end)
                return false;
            const char32_t low = unitAt(p);
            if (low < 0xDC00 || low >= 0xE000)
                return false;
            p += 2;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        o = putUtf8(o, code);
    }
    out.truncate(o - out.constData());
    *utf8 = std::move(out);
    return true;
}

// Copies bytes in which a LF is always a line break (UTF-8, the legacy encodings) to `o`
// with each "\n" replaced by the line break; returns the end of the output.
char *putWithBreaks(const char *p, const char *end, QByteArrayView breakBytes, char *o)
{
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = lf ? lf : end;
        std::memcpy(o, p, size_t(stop - p));
        o += stop - p;
        if (!lf)
            break;
        std::memcpy(o, breakBytes.data(), size_t(breakBytes.size()));
        o += breakBytes.size();
        p = lf + 1;
    }
    return o;
}

// The code point of the UTF-8 character at p and its length, or a length of 0 for one that
// is malformed or cut off.
char32_t decodeUtf8Char(const unsigned char *p, const unsigned char *end, int *length)
{
    const unsigned char c = *p;
    char32_t code;
    int trail;
    if (c < 0x80) {
        *length = 1;
        return c;
    }
    if (c >= 0xC0 && c < 0xE0) {
        code = c & 0x1F;
        trail = 1;
    } else if (c >= 0xE0 && c < 0xF0) {
        code = c & 0x0F;
        trail = 2;
    } else if (c >= 0xF0 && c < 0xF5) {
        code = c & 0x07;
        trail = 3;
    } else {
        *length = 0;
        return 0;
    }
    if (end - p <= trail) {
        *length = 0;
        return 0;
    }
    for (int i = 1; i <= trail; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *length = 0;
            return 0;
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    const bool valid = utf8Length(code) == trail + 1 && !isSurrogate(code) && code <= 0x10FFFF;
    *length = valid ? trail + 1 : 0;
    return code;
}

// The UTF-8 text in Windows-1252 at `o`; the end of the output, or null when a character has
// no byte there. Needs room for one byte per character plus the LF of each CR LF.
char *encodeCp1252(const unsigned char *p, const unsigned char *end, LineBreak lineBreak,
                   char *o)
{
    const bool crLf = lineBreak == LineBreak::CrLf;
    const char breakByte = lineBreak == LineBreak::Lf ? '\n' : '\r';
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            if (c == '\n') {
                *o++ = breakByte;
                if (crLf)
                    *o++ = '\n';
            } else {
                *o++ = char(c);
            }
            continue;
        }
        int length;
        const int byte = unicodeToCp1252(decodeUtf8Char(p, end, &length));
        if (length == 0 || byte < 0)
            return nullptr;
        p += length;
        *o++ = char(byte);
    }
    return o;
}

char *putUtf16Unit(char *o, char32_t unit, bool bigEndian)
{
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    *o++ = bigEndian ? high : low;
    *o++ = bigEndian ? low : high;
    return o;
}

// The UTF-8 text in UTF-16 at `o`; the end of the output, or null at a malformed character.
// Needs room for two bytes per byte of text, four for each "\n" that becomes a CR LF.
char *encodeUtf16(const unsigned char *p, const unsigned char *end, LineBreak lineBreak,
                  bool bigEndian, char *o)
{
    while (p < end) {
        int length;
        const char32_t code = decodeUtf8Char(p, end, &length);
        if (length == 0)
            return nullptr;
        p += length;
        if (code == '\n' && lineBreak != LineBreak::Lf) {
            o = putUtf16Unit(o, '\r', bigEndian);
            if (lineBreak == LineBreak::CrLf)
                o = putUtf16Unit(o, '\n', bigEndian);
        } else if (code >= 0x10000) {
            o = putUtf16Unit(o, 0xD800 + ((code - 0x10000) >> 10), bigEndian);
            o = putUtf16Unit(o, 0xDC00 + ((code - 0x10000) & 0x3FF), bigEndian);
        } else {
            o = putUtf16Unit(o, code, bigEndian);
        }
    }
    return o;
}

// Where a piece that should end at `stop` really ends: not inside a character. A run of
// continuation bytes longer than any character is no character, and is cut anywhere.
const unsigned char *pieceEnd(const unsigned char *stop, const unsigned char *end)
{
    for (int i = 0; i < 3 && stop < end && (*stop & 0xC0) == 0x80; ++i)
        ++stop;
    return stop;
}

QByteArrayView byteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8WithBom:
        return utf8Bom;
    case TextEncoding::Utf16LeWithBom:
        return utf16LeBom;
    case TextEncoding::Utf16BeWithBom:
        return utf16BeBom;
    default:
        return {};
    }
}

// The text in UTF-8, UTF-16 or Windows-1252, each "\n" as the line break, to the sink a
// piece at a time; UTF-8 with LF breaks goes as it is, in one piece.
bool encodePieces(QByteArrayView utf8, TextEncoding encoding, LineBreak lineBreak,
                  const std::function<bool(QByteArrayView)> &sink)
{
    const bool utf16 = isUtf16(encoding);
    const bool cp1252 = encoding == TextEncoding::Windows1252;
    if (!utf16 && !cp1252 && lineBreak == LineBreak::Lf)
        return utf8.isEmpty() || sink(utf8);
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    const QByteArrayView breakBytes = lineBreakBytes(lineBreak);
    // The most bytes one byte of text can become: two in UTF-16, twice that for a "\n"
    // that becomes a CR LF. One buffer serves every piece.
    const qsizetype growth = (utf16 ? 2 : 1) * (lineBreak == LineBreak::CrLf ? 2 : 1);
    QByteArray buffer;
    while (p < end) {
        const unsigned char *stop =
            pieceEnd(p + std::min<qsizetype>(end - p, encodePieceSize), end);
        const qsizetype room = growth * (stop - p);
        if (buffer.size() < room)
            buffer.resize(room);
        char *o = nullptr;
        if (utf16) {
            o = encodeUtf16(p, stop, lineBreak, isBigEndian(encoding), buffer.data());
        } else if (cp1252) {
            o = encodeCp1252(p, stop, lineBreak, buffer.data());
        } else {
            o = putWithBreaks(reinterpret_cast<const char *>(p),
                           reinterpret_cast<const char *>(stop), breakBytes, buffer.data());
        }
        if (!o || !sink(QByteArrayView(buffer.constData(), o)))
            return false;
        p = stop;
    }
    return true;
}

// The same through ICU; the line breaks are put into the bytes it makes, where a LF is
// always a LF.
bool encodeLegacyPieces(QByteArrayView utf8, TextEncoding encoding, LineBreak lineBreak,
                        const std::function<bool(QByteArrayView)> &sink)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    LegacyEncoder encoder(encoding);
    QByteArray encoded;
    QByteArray withBreaks;
    do {
        const unsigned char *stop =
            pieceEnd(p + std::min<qsizetype>(end - p, encodePieceSize), end);
        encoded.resize(0);
        if (!encoder.encode(QByteArrayView(p, stop), stop == end, encoded))
            return false;
        QByteArrayView bytes = encoded;
        if (lineBreak != LineBreak::Lf) {
            withBreaks.resize(2 * encoded.size());
            bytes = QByteArrayView(withBreaks.constData(),
                                   putWithBreaks(encoded.constData(), encoded.constEnd(),
                                              lineBreakBytes(lineBreak), withBreaks.data()));
        }
        if (!bytes.isEmpty() && !sink(bytes))
            return false;
        p = stop;
    } while (p < end);
    return true;
}

// The text of a legacy file: its breaks found in its own bytes (CR and LF are themselves in
// every legacy encoding, and never part of another character), the rest through ICU.
std::optional<DecodedText> decodeLegacyText(const QByteArray &fileBytes, TextEncoding encoding)
{
    DecodedText result;
    result.format.encoding = encoding;
    const QByteArray folded = settleLineBreaks(QByteArray(fileBytes), 0, &result.format);
    std::optional<QByteArray> utf8 = decodeLegacy(folded, encoding);
    if (!utf8)
        return std::nullopt;
    result.utf8 = std::move(*utf8);
    return result;
}

std::optional<DecodedText> decodeUtf16Text(QByteArrayView bytes, TextEncoding encoding)
{
    DecodedText result;
    result.format.encoding = encoding;
    QByteArray utf8;
    if (!decodeUtf16(bytes.sliced(byteOrderMark(encoding).size()), isBigEndian(encoding), &utf8))
        return std::nullopt;
    result.utf8 = settleLineBreaks(std::move(utf8), 0, &result.format);
    return result;
}

// UTF-16 after its byte-order mark, or without one where its NULs say so.
std::optional<TextEncoding> utf16Encoding(QByteArrayView bytes)
{
    if (bytes.startsWith(utf16LeBom))
        return TextEncoding::Utf16LeWithBom;
    if (bytes.startsWith(utf16BeBom))
        return TextEncoding::Utf16BeWithBom;
    return utf16WithoutBom(bytes.first(std::min(bytes.size(), detectionSampleSize)));
}

// Where the character that the encoding cannot hold lies among the UTF-8 of Windows-1252
// text; the text is looked at many bytes at a time while it is ASCII.
std::optional<Unencodable> unencodableInCp1252(QByteArrayView utf8)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = begin + utf8.size();
    for (const unsigned char *p = begin; p < end;) {
        if (end - p >= 16 && isAscii(QByteArrayView(p, 16))) {
            p += 16;
            continue;
        }
        int length;
        const char32_t code = decodeUtf8Char(p, end, &length);
        if (length == 0)
            return Unencodable{p - begin, 0xFFFD};
        if (unicodeToCp1252(code) < 0)
            return Unencodable{p - begin, code};
        p += length;
    }
    return std::nullopt;
}

std::optional<Unencodable> unencodableInLegacy(QByteArrayView utf8, TextEncoding encoding)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = begin + utf8.size();
    LegacyEncoder encoder(encoding);
    QByteArray scratch;
    for (const unsigned char *p = begin; p < end;) {
        const unsigned char *stop =
            pieceEnd(p + std::min<qsizetype>(end - p, encodePieceSize), end);
        scratch.resize(0);
        if (!encoder.encode(QByteArrayView(p, stop), stop == end, scratch)) {
            // The first character it cannot hold lies in this piece: pieces end between two.
            const char32_t c = encoder.failedCharacter();
            const qsizetype found = utf8.indexOf(QString::fromUcs4(&c, 1).toUtf8(), p - begin);
            return Unencodable{found < 0 ? p - begin : found, c};
        }
        p = stop;
    }
    return std::nullopt;
}

} // namespace

QByteArrayView lineBreakBytes(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return "\r\n";
    case LineBreak::Cr:
        return "\r";
    case LineBreak::Lf:
        break;
    }
    return "\n";
}

void appendWindows1252(QByteArrayView bytes, QByteArray &utf8)
{
    const Utf8Char *table = cp1252Table();
    const qsizetype start = utf8.size();
    utf8.resize(start + 3 * bytes.size());
    char *o = utf8.data() + start;
    for (const char byte : bytes) {
        const Utf8Char &u = table[static_cast<unsigned char>(byte)];
        if (u.size == 1) {
            *o++ = u.bytes[0];
        } else {
            std::memcpy(o, u.bytes, u.size);
            o += u.size;
        }
    }
    utf8.truncate(o - utf8.constData());
}

bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    for (; end - p >= 32; p += 32) {
        std::uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & highBits)
            return false;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    }
    return true;
}

TextTraits textTraits(QByteArrayView utf8)
{
    // Both in one pass while the text is ASCII: a byte is 0 where subtracting 1 borrows
    // into a clear top bit.
    TextTraits traits;
    const char *p = utf8.data();
    const char *end = p + utf8.size();
    std::uint64_t zeros = 0;
    for (; end - p >= 32; p += 32) {
        std::uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & highBits) {
            traits.ascii = false;
            break;
        }
        for (const std::uint64_t word : words)
            zeros |= (word - lowBits) & ~word;
    }
    traits.nul = (zeros & highBits) != 0;
    if (traits.ascii)
        traits.ascii = isAscii(QByteArrayView(p, end));
    if (!traits.nul)
        traits.nul = std::memchr(p, 0, size_t(end - p)) != nullptr;
    return traits;
}

DecodedText decodeText(const QByteArray &fileBytes)
{
    // The copy shares the bytes until the decoding writes, which then goes to a buffer of
    // its own.
    QByteArray bytes = fileBytes;
    return decodeText(std::move(bytes));
}

DecodedText decodeText(QByteArray &&fileBytes)
{
    if (const std::optional<TextEncoding> utf16 = utf16Encoding(fileBytes)) {
        if (std::optional<DecodedText> decoded = decodeUtf16Text(fileBytes, *utf16)) {
            fileBytes = QByteArray();
            return std::move(*decoded);
        }
    }
    DecodedText result;
    TextFormat &format = result.format;
    const bool hasBom = fileBytes.startsWith(utf8Bom);
    const qsizetype offset = hasBom ? utf8Bom.size() : 0;
    const QByteArrayView body = QByteArrayView(fileBytes).sliced(offset);
    if (isUtf8(body)) {
        format.encoding = hasBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
        result.utf8 = settleLineBreaks(std::move(fileBytes), offset, &format);
        return result;
    }
    const qsizetype notUtf8At = offset + firstInvalidUtf8(body);
    const TextEncoding guess = detectLegacyEncoding(
        QByteArrayView(fileBytes).sliced(notUtf8At).first(
            std::min(detectionSampleSize, fileBytes.size() - notUtf8At)));
    if (isLegacy(guess)) {
        if (std::optional<DecodedText> decoded = decodeLegacyText(fileBytes, guess))
            return std::move(*decoded);
    }
    format.encoding = TextEncoding::Windows1252;
    result.utf8 = decodeCp1252(std::exchange(fileBytes, QByteArray()), &format);
    return result;
}

std::optional<DecodedText> decodeTextAs(const QByteArray &fileBytes, TextEncoding encoding)
{
    switch (readingEncoding(encoding)) {
    case TextEncoding::Utf8: {
        const bool hasBom = fileBytes.startsWith(utf8Bom);
        const qsizetype offset = hasBom ? utf8Bom.size() : 0;
        if (!isUtf8(QByteArrayView(fileBytes).sliced(offset)))
            return std::nullopt;
        DecodedText result;
        result.format.encoding = hasBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
        result.utf8 = settleLineBreaks(QByteArray(fileBytes), offset, &result.format);
        return result;
    }
    case TextEncoding::Utf16Le:
        return decodeUtf16Text(fileBytes, fileBytes.startsWith(utf16LeBom)
                                              ? TextEncoding::Utf16LeWithBom
                                              : TextEncoding::Utf16Le);
    case TextEncoding::Utf16Be:
        return decodeUtf16Text(fileBytes, fileBytes.startsWith(utf16BeBom)
                                              ? TextEncoding::Utf16BeWithBom
                                              : TextEncoding::Utf16Be);
    case TextEncoding::Windows1252: {
        DecodedText result;
        result.format.encoding = TextEncoding::Windows1252;
        result.utf8 = decodeCp1252(fileBytes, &result.format);
        return result;
    }
    default:
        return decodeLegacyText(fileBytes, encoding);
    }
}

std::optional<Unencodable> firstUnencodable(QByteArrayView utf8, TextEncoding encoding)
{
    if (encoding == TextEncoding::Windows1252)
        return unencodableInCp1252(utf8);
    if (isLegacy(encoding))
        return unencodableInLegacy(utf8, encoding);
    // UTF-8 is written as it is; UTF-16 takes any valid UTF-8.
    if (isUtf16(encoding) && !isUtf8(utf8)) {
        const qsizetype at = firstInvalidUtf8(utf8);
        return Unencodable{at < 0 ? 0 : at, 0xFFFD};
    }
    return std::nullopt;
}

bool decodedWhole(QByteArrayView start) { return utf16Encoding(start).has_value(); }

QByteArray encodeText(QByteArrayView utf8, const TextFormat &format, TextFormat *written)
{
    QByteArray bytes;
    encodeTextInPieces(
        utf8, format,
        [&bytes](QByteArrayView piece) {
            bytes += piece;
            return true;
        },
        written);
    return bytes;
}

bool encodeTextInPieces(QByteArrayView utf8, const TextFormat &format,
                        const std::function<bool(QByteArrayView)> &sink, TextFormat *written)
{
    TextFormat used = format;
    // Looked at before anything is written: a character found late still makes the whole
    // file UTF-8.
    if (firstUnencodable(utf8, used.encoding))
        used.encoding = TextEncoding::Utf8;
    if (written)
        *written = used;

    if (const QByteArrayView bom = byteOrderMark(used.encoding); !bom.isEmpty() && !sink(bom))
        return false;
    // Mixed breaks are in the text as they are to be written.
    const LineBreak lineBreak = used.mixedBreaks ? LineBreak::Lf : used.lineBreak;
    const bool body = isLegacy(used.encoding) ? encodeLegacyPieces(utf8, used.encoding, lineBreak, sink)
                                              : encodePieces(utf8, used.encoding, lineBreak, sink);
    if (!body)
        return false;
    const bool ended = utf8.isEmpty() || utf8.back() == '\n' || utf8.back() == '\r';
    if (!used.finalBreak || ended)
        return true;
    // A break of the text's own kind, in the encoding's units.
    const QByteArray lastBreak = encodeText(lineBreakBytes(LineBreak::Lf),
                                            {readingEncoding(used.encoding), used.lineBreak});
    return sink(lastBreak);
}

QByteArray withLfBreaks(QByteArray bytes)
{
    if (bytes.contains('\r')) {
        bytes.replace("\r\n", "\n");
        bytes.replace('\r', '\n');
    }
    return bytes;
}
