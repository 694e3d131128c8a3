#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

/// One change of the text as the editing control holds it, in bytes: `removed` bytes taken
/// out at `position`, or `inserted` put in there (one or the other).
struct TextEdit
{
    qint64 position = 0;
    qint64 removed = 0;
    QByteArray inserted;

    bool operator==(const TextEdit &) const = default;
};
