#pragma once

#include <QByteArray>
#include <QString>
#include <QSysInfo>

/// The text in UTF-16 of that byte order, behind its byte-order mark, as an editor saves it.
inline QByteArray utf16WithBom(const QString &text, QSysInfo::Endian order)
{
    QByteArray bytes;
    for (const QChar c : QString(QChar(0xfeff)) + text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        bytes.append(order == QSysInfo::BigEndian ? high : low);
        bytes.append(order == QSysInfo::BigEndian ? low : high);
    }
    return bytes;
}
