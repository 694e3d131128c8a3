#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

/// The offset of the first occurrence of `needle` in `haystack`, or -1. Without
/// `matchCase` the ASCII letters match in either case; every other byte, and so every
/// character above 127, must match exactly.
qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, bool matchCase);

/// The same search over a long text, piece after piece so that it can show progress and be
/// cancelled: `text()` gives the whole text afresh before each piece (it may have moved
/// meanwhile), and `between(searched, total)`, if given, runs before each piece of
/// `pieceSize` bytes.
/// Returns the offset of the first occurrence at or after `from`, or -1; nothing when
/// `between` returned false or the text's size changed meanwhile.
std::optional<qsizetype> findBytesInPieces(const std::function<QByteArrayView()> &text,
                                           qsizetype from, QByteArrayView needle,
                                           bool matchCase, qsizetype pieceSize,
                                           const std::function<bool(qsizetype, qsizetype)> &between);

/// What a search looks for, and how. A document keeps its last one, which the Find dialog
/// edits and Search Again repeats.
struct SearchRequest
{
    QString text;
    bool matchCase = false;
};
