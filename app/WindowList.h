#pragma once

#include <QList>
#include <QString>

/// How many documents the Window menu names before "More Windows...", each with its digit as
/// access key.
inline constexpr qsizetype WindowListLength = 9;

/// The documents the Window menu names, by their place among `count` documents in the order
/// they were created: the first WindowListLength, and the `active` one when it comes later.
QList<qsizetype> windowListPlaces(qsizetype count, qsizetype active);

/// The document at `place` (0 first) as the Window menu names it: its number, which is its
/// access key for the first WindowListLength only, and its name as it is.
QString windowListCaption(qsizetype place, const QString &name);

/// The same without access key, as More Windows... lists it.
QString windowChoiceEntry(qsizetype place, const QString &name);
