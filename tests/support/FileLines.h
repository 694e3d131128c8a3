#pragma once

#include "text/Encodings.h"
#include "text/TextFile.h"

#include <QByteArray>
#include <QList>

// Where each line of a file starts, in bytes, reading the file in the units of its encoding:
// after every CR LF, lone CR and LF. A legacy encoding has its breaks in bytes of their own.
inline QList<qsizetype> fileLineStarts(const QByteArray &bytes, TextEncoding encoding)
{
    const bool utf16 = isUtf16(encoding);
    const qsizetype unit = utf16 ? 2 : 1;
    const qsizetype first = encoding == TextEncoding::Utf16LeWithBom
                                    || encoding == TextEncoding::Utf16BeWithBom
                                ? 2
                            : encoding == TextEncoding::Utf8WithBom ? 3
                                                                     : 0;
    const auto unitAt = [&](qsizetype at) -> int {
        if (at + unit > bytes.size())
            return -1;
        if (!utf16)
            return static_cast<unsigned char>(bytes[at]);
        const int a = static_cast<unsigned char>(bytes[at]);
        const int b = static_cast<unsigned char>(bytes[at + 1]);
        return isBigEndian(encoding) ? a << 8 | b : b << 8 | a;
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
    if (!isUtf16(encoding))
        return "x";
    return isBigEndian(encoding) ? QByteArray("\0x", 2) : QByteArray("x\0", 2);
}
