#include "TextFile.h"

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
qsizetype countLineBreaks(const QByteArray &utf8)
{
    qsizetype count = 0;
    const char *end = utf8.constData() + utf8.size();
    for (const char *p = utf8.constData();
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++count;
    return count;
}

const char *lineBreakBytes(LineBreak lineBreak)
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

QByteArray encodeUtf8(const QByteArray &utf8, LineBreak lineBreak, bool withBom)
{
    if (lineBreak == LineBreak::Lf && !withBom)
        return utf8;
    const char *p = utf8.constData();
    const char *end = p + utf8.size();
    const char *breakBytes = lineBreakBytes(lineBreak);
    const qsizetype breakSize = qsizetype(std::strlen(breakBytes));
    const qsizetype lines = breakSize == 1 ? 0 : countLineBreaks(utf8);
    QByteArray out((withBom ? bomSize : 0) + utf8.size() + lines * (breakSize - 1),
                   Qt::Uninitialized);
    char *o = out.data();
    if (withBom) {
        std::memcpy(o, bom, bomSize);
        o += bomSize;
    }
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = lf ? lf : end;
        std::memcpy(o, p, size_t(stop - p));
        o += stop - p;
        if (!lf)
            break;
        std::memcpy(o, breakBytes, size_t(breakSize));
        o += breakSize;
        p = lf + 1;
    }
    return out;
}

// The text in Windows-1252; false when a character has no byte there.
bool encodeCp1252(const QByteArray &utf8, LineBreak lineBreak, QByteArray *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const auto *end = p + utf8.size();
    const bool crLf = lineBreak == LineBreak::CrLf;
    const char breakByte = lineBreak == LineBreak::Lf ? '\n' : '\r';
    // One byte per character at most, plus the LF of each CR LF.
    QByteArray bytes(utf8.size() + (crLf ? countLineBreaks(utf8) : 0), Qt::Uninitialized);
    char *o = bytes.data();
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
        char32_t code;
        int trail;
        if (c >= 0xC0 && c < 0xE0) {
            code = c & 0x1F;
            trail = 1;
        } else if (c >= 0xE0 && c < 0xF0) {
            code = c & 0x0F;
            trail = 2;
        } else {
            return false;
        }
        if (end - p <= trail)
            return false;
        for (int i = 1; i <= trail; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        p += trail + 1;
        const int byte = unicodeToCp1252(code);
        if (byte < 0 || utf8Length(code) != trail + 1)
            return false;
        *o++ = char(byte);
    }
    bytes.truncate(o - bytes.constData());
    *out = bytes;
    return true;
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
    QByteArray bytes;
    if (format.encoding == TextEncoding::Windows1252
        && !encodeCp1252(utf8, format.lineBreak, &bytes))
        used.encoding = TextEncoding::Utf8;
    if (used.encoding != TextEncoding::Windows1252)
        bytes = encodeUtf8(utf8, used.lineBreak, used.encoding == TextEncoding::Utf8WithBom);
    if (written)
        *written = used;
    return bytes;
}
