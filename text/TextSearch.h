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

/// What a search looks for, and how. A document keeps its last one, which the Find and
/// Replace dialogs edit and Search Again and Find Previous repeat.
struct SearchRequest
{
    QString text;
    bool matchCase = false;
    /// Neither end of a hit lies inside a word: a hit that begins (ends) with a word
    /// character has none before (after) it.
    bool wholeWord = false;
    /// `text` is a regular expression (PCRE2); `replacement` may name its groups.
    bool regularExpression = false;
    /// The Replace dialog's Find Next goes on at the beginning without asking.
    bool wrapAround = true;
    QString replacement;
};

/// A hit, in bytes of the text searched.
struct TextHit
{
    qsizetype start = -1;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const TextHit &) const = default;
};

/// How a search ended: `Failed` when a regular expression needed more work than PCRE2's
/// match limit allows at some place of the text.
enum class SearchOutcome { Found, NotFound, Cancelled, Failed };

/// Letters, digits (of any script) and the underscore, as `\w` of a regular expression.
bool isWordCharacter(char32_t c);
/// True when the bytes [start, end) of a UTF-8 text stand as a whole word: a hit that begins
/// with a word character has none right before it, and one that ends with one none after.
/// The ends of the text count as no word character.
bool isWholeWord(QByteArrayView text, qsizetype start, qsizetype end);
