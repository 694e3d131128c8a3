#include "TextFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr char bom[] = "\xEF\xBB\xBF";
constexpr qsizetype bomSize = 3;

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
    } else {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

bool allAscii(const unsigned char *p)
{
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & 0x8080808080808080ULL) == 0;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off.
bool isValidUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        if (end - p >= 16 && allAscii(p)) {
            p += 16;
            continue;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int trail;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            trail = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            trail = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            trail = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= trail)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= trail; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += trail + 1;
    }
    return true;
}

LineBreak firstLineBreak(const char *p, qsizetype size)
{
    const char *end = p + size;
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(size)));
    const char *cr = static_cast<const char *>(
        std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
    if (cr)
        return cr + 1 < end && cr[1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
    return lf ? LineBreak::Lf : LineBreak::CrLf;
}

// Turns every CR LF and lone CR into LF while copying the bytes to `out`, which may be where
// they are (the text only ever gets shorter); returns the end of the output.
char *foldLineBreaks(const char *p, const char *end, char *out)
{
    while (p < end) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        const char *stop = cr ? cr : end;
        if (out != p)
            std::memmove(out, p, size_t(stop - p));
        out += stop - p;
        if (!cr)
            break;
        *out++ = '\n';
        p = cr + 1;
        if (p < end && *p == '\n')
            ++p;
    }
    return out;
}

QByteArray decodeUtf8(const QByteArray &fileBytes, qsizetype offset)
{
    const char *p = fileBytes.constData() + offset;
    const qsizetype size = fileBytes.size() - offset;
    if (!std::memchr(p, '\r', size_t(size)))
        return offset == 0 ? fileBytes : fileBytes.sliced(offset);
    QByteArray out(size, Qt::Uninitialized);
    out.truncate(foldLineBreaks(p, p + size, out.data()) - out.constData());
    return out;
}

// The same in the file's own buffer: no second buffer of the file's size to fill.
QByteArray decodeUtf8InPlace(QByteArray &&fileBytes, qsizetype offset)
{
    const qsizetype size = fileBytes.size() - offset;
    if (!std::memchr(fileBytes.constData() + offset, '\r', size_t(size))) {
        fileBytes.remove(0, offset);
        return std::move(fileBytes);
    }
    char *begin = fileBytes.data();
    fileBytes.truncate(foldLineBreaks(begin + offset, begin + offset + size, begin) - begin);
    return std::move(fileBytes);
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

QByteArray decodeCp1252(const QByteArray &fileBytes)
{
    const Utf8Char *table = cp1252Table();
    const auto *p = reinterpret_cast<const unsigned char *>(fileBytes.constData());
    const auto *end = p + fileBytes.size();
    qsizetype size = 0;
    for (const auto *q = p; q < end; ++q)
        size += table[*q].size;
    QByteArray out(size, Qt::Uninitialized);
    char *o = out.data();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80 && c != '\r') {
            *o++ = char(c);
        } else if (c == '\r') {
            *o++ = '\n';
            if (p < end && *p == '\n')
                ++p;
        } else {
            const Utf8Char &u = table[c];
            std::memcpy(o, u.bytes, u.size);
            o += u.size;
        }
    }
    out.truncate(o - out.constData());
    return out;
}

// Counted with memchr, which skips the text between line breaks many bytes at a time.
qsizetype countLineBreaks(QByteArrayView utf8)
{
    qsizetype count = 0;
    const char *end = utf8.data() + utf8.size();
    for (const char *p = utf8.data();
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++count;
    return count;
}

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

// Copies UTF-8 text to `o` with each "\n" replaced by the line break; returns the end of the
// output.
char *encodeUtf8(const char *p, const char *end, QByteArrayView breakBytes, char *o)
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
// Windows-1252 cannot hold in any case (four bytes, malformed, cut off).
char32_t decodeForCp1252(const unsigned char *p, const unsigned char *end, int *length)
{
    const unsigned char c = *p;
    char32_t code;
    int trail;
    if (c >= 0xC0 && c < 0xE0) {
        code = c & 0x1F;
        trail = 1;
    } else if (c >= 0xE0 && c < 0xF0) {
        code = c & 0x0F;
        trail = 2;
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
    *length = utf8Length(code) == trail + 1 ? trail + 1 : 0;
    return code;
}

// Whether every character of the UTF-8 text has a byte in Windows-1252; reads ASCII runs
// many bytes at a time, so that the usual text costs little more than a look at it.
bool fitsCp1252(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        if (end - p >= 16 && allAscii(p)) {
            p += 16;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int length;
        const char32_t code = decodeForCp1252(p, end, &length);
        if (length == 0 || unicodeToCp1252(code) < 0)
            return false;
        p += length;
    }
    return true;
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
        const int byte = unicodeToCp1252(decodeForCp1252(p, end, &length));
        if (length == 0 || byte < 0)
            return nullptr;
        p += length;
        *o++ = char(byte);
    }
    return o;
}

// What the bytes are, before any of them is decoded.
DecodedText inspect(const QByteArray &fileBytes, bool *hasBom)
{
    DecodedText result;
    result.format.lineBreak = firstLineBreak(fileBytes.constData(), fileBytes.size());
    const auto *begin = reinterpret_cast<const unsigned char *>(fileBytes.constData());
    const auto *end = begin + fileBytes.size();
    *hasBom = fileBytes.startsWith(QByteArrayView(bom, bomSize));
    if (!isValidUtf8(begin + (*hasBom ? bomSize : 0), end))
        result.format.encoding = TextEncoding::Windows1252;
    else
        result.format.encoding = *hasBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
    return result;
}

} // namespace

DecodedText decodeText(const QByteArray &fileBytes)
{
    bool hasBom = false;
    DecodedText result = inspect(fileBytes, &hasBom);
    if (result.format.encoding == TextEncoding::Windows1252)
        result.utf8 = decodeCp1252(fileBytes);
    else
        result.utf8 = decodeUtf8(fileBytes, hasBom ? bomSize : 0);
    return result;
}

DecodedText decodeText(QByteArray &&fileBytes)
{
    bool hasBom = false;
    DecodedText result = inspect(fileBytes, &hasBom);
    if (result.format.encoding == TextEncoding::Windows1252)
        result.utf8 = decodeCp1252(std::exchange(fileBytes, QByteArray()));
    else
        result.utf8 = decodeUtf8InPlace(std::move(fileBytes), hasBom ? bomSize : 0);
    return result;
}

QByteArray encodeText(const QByteArray &utf8, const TextFormat &format, TextFormat *written)
{
    TextFormat used = format;
    const auto *begin = reinterpret_cast<const unsigned char *>(utf8.constData());
    const auto *end = begin + utf8.size();
    const QByteArrayView breakBytes = lineBreakBytes(format.lineBreak);
    // Room for every "\n" becoming the line break, and for a byte-order mark.
    const qsizetype longest = utf8.size() + bomSize
                              + (breakBytes.size() > 1 ? countLineBreaks(utf8) : 0);
    QByteArray bytes;
    if (format.encoding == TextEncoding::Windows1252) {
        bytes.resize(longest);
        if (char *o = encodeCp1252(begin, end, format.lineBreak, bytes.data()))
            bytes.truncate(o - bytes.constData());
        else
            used.encoding = TextEncoding::Utf8;
    }
    if (used.encoding != TextEncoding::Windows1252) {
        const bool withBom = used.encoding == TextEncoding::Utf8WithBom;
        if (used.lineBreak == LineBreak::Lf && !withBom) {
            bytes = utf8;
        } else {
            bytes.resize(longest);
            char *o = bytes.data();
            if (withBom) {
                std::memcpy(o, bom, bomSize);
                o += bomSize;
            }
            o = encodeUtf8(utf8.constData(), utf8.constData() + utf8.size(), breakBytes, o);
            bytes.truncate(o - bytes.constData());
        }
    }
    if (written)
        *written = used;
    return bytes;
}

bool encodeTextInPieces(QByteArrayView utf8, const TextFormat &format,
                        const std::function<bool(QByteArrayView)> &sink, TextFormat *written)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    TextFormat used = format;
    // Looked at before anything is written: a character found late still makes the whole
    // file UTF-8.
    if (used.encoding == TextEncoding::Windows1252 && !fitsCp1252(p, end))
        used.encoding = TextEncoding::Utf8;
    if (written)
        *written = used;

    if (used.encoding == TextEncoding::Utf8WithBom && !sink(QByteArrayView(bom, bomSize)))
        return false;
    if (used.encoding != TextEncoding::Windows1252 && used.lineBreak == LineBreak::Lf)
        return utf8.isEmpty() || sink(utf8);

    const QByteArrayView breakBytes = lineBreakBytes(used.lineBreak);
    // Each "\n" may become two bytes; one buffer serves every piece.
    QByteArray buffer(2 * encodePieceSize + 4, Qt::Uninitialized);
    while (p < end) {
        const unsigned char *stop = p + std::min<qsizetype>(end - p, encodePieceSize);
        // A piece ends between characters.
        while (stop < end && (*stop & 0xC0) == 0x80)
            ++stop;
        char *o = used.encoding == TextEncoding::Windows1252
                      ? encodeCp1252(p, stop, used.lineBreak, buffer.data())
                      : encodeUtf8(reinterpret_cast<const char *>(p),
                                   reinterpret_cast<const char *>(stop), breakBytes,
                                   buffer.data());
        if (!o || !sink(QByteArrayView(buffer.constData(), o)))
            return false;
        p = stop;
    }
    return true;
}
