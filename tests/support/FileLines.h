#pragma once

#include "text/TextFile.h"

#include <QByteArray>
#include <QList>

// Where each line of a file starts, in bytes, reading the file in the units of its encoding:
// after every CR LF, lone CR and LF.
inline QList<qsizetype> fileLineStarts(const QByteArray &bytes, TextEncoding encoding)
{
    const bool utf16 = encoding == TextEncoding::Utf16LeWithBom
                       || encoding == TextEncoding::Utf16BeWithBom;
    const qsizetype unit = utf16 ? 2 : 1;
    const qsizetype first = utf16 ? 2 : encoding == TextEncoding::Utf8WithBom ? 3 : 0;
    const auto unitAt = [&](qsizetype at) -> int {
        if (at + unit > bytes.size())
            return -1;
        if (!utf16)
            return static_cast<unsigned char>(bytes[at]);
        const int a = static_cast<unsigned char>(bytes[at]);
        const int b = static_cast<unsigned char>(bytes[at + 1]);
        return encoding == TextEncoding::Utf16BeWithBom ? a << 8 | b : b << 8 | a;
    };
    QList<qsizetype> starts{first};
    for (qsizetype at = first; at < bytes.size(); at += unit) {
        const int c = unitAt(at);
        if (c == '\r' && unitAt(at + unit) == '\n')
            at += unit;
        if (c == '\r' || c == '\n')
            starts << at + unit;
    }
    return starts;
}

// "x" as a file of that encoding holds it.
inline QByteArray encodedX(TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf16LeWithBom)
        return QByteArray("x\0", 2);
    if (encoding == TextEncoding::Utf16BeWithBom)
        return QByteArray("\0x", 2);
    return "x";
}
