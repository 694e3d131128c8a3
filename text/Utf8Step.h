#pragma once

#include <QByteArrayView>

/// One character of UTF-8 bytes: how many bytes it takes and what it is. A byte that begins
/// no valid sequence is one character of its own, U+FFFD, as Qt decodes it, so that counting
/// characters here and converting with Qt agree.
struct Utf8Character
{
    qsizetype bytes = 1;
    char32_t code = 0xFFFD;
};

inline Utf8Character utf8CharacterAt(QByteArrayView text, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text.data()) + at;
    const qsizetype left = text.size() - at;
    const auto follows = [&](qsizetype i) { return i < left && (p[i] & 0xC0) == 0x80; };
    const unsigned char c = p[0];
    if (c < 0x80)
        return {1, c};
    if (c >= 0xC2 && c < 0xE0 && follows(1))
        return {2, char32_t((c & 0x1F) << 6 | (p[1] & 0x3F))};
    if (c >= 0xE0 && c < 0xF0 && follows(1) && follows(2)) {
        const char32_t code = (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF))
            return {3, code};
    }
    if (c >= 0xF0 && c < 0xF5 && follows(1) && follows(2) && follows(3)) {
        const char32_t code =
            (c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        if (code >= 0x10000 && code <= 0x10FFFF)
            return {4, code};
    }
    return {};
}

/// Where the character that ends right before `at` begins (at a continuation byte, up to
/// three bytes back).
inline qsizetype utf8CharacterStartBefore(QByteArrayView text, qsizetype at)
{
    qsizetype start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return utf8CharacterAt(text, start).bytes == at - start ? start : at - 1;
}
