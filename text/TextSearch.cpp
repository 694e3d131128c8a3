/*
 * Finds byte strings in UTF-8 text and tells whether a hit stands as a whole word. The piecewise
 * search runs the plain one over overlapping slices and turns a slice's hit into an offset in the
 * whole text. Folding goes through one table made at compile time, so ignoring case costs a lookup
 * per byte and leaves bytes above 127 as they are. The whole-word test decodes the characters on
 * both sides of each end of a hit.
 */
#include "TextSearch.h"

#include "text/Utf8Step.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <functional>

namespace {

constexpr std::array<unsigned char, 256> asciiUpper()
{
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return table;
}

constexpr std::array<unsigned char, 256> Upper = asciiUpper();

// Must fold just as FoldedEqual does: letters that compare equal but hash apart would get
// different skips, and the search could jump over a hit.
struct FoldedHash
{
    size_t operator()(unsigned char c) const { return Upper[c]; }
};

struct FoldedEqual
{
    bool operator()(unsigned char a, unsigned char b) const { return Upper[a] == Upper[b]; }
};

} // namespace

qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, bool matchCase)
{
    if (needle.isEmpty() || needle.size() > haystack.size())
        return -1;
    // One pass over the text with a skip table; nothing is copied or converted.
    const auto *h = reinterpret_cast<const unsigned char *>(haystack.data());
    const auto *hEnd = h + haystack.size();
    const auto *p = reinterpret_cast<const unsigned char *>(needle.data());
    const auto *pEnd = p + needle.size();
    const unsigned char *hit =
        matchCase ? std::search(h, hEnd, std::boyer_moore_horspool_searcher(p, pEnd))
                  : std::search(h, hEnd,
                                std::boyer_moore_horspool_searcher(p, pEnd, FoldedHash(),
                                                                   FoldedEqual()));
    // The needle is not empty here, so a hit never lies at hEnd, which can only mean none.
    return hit == hEnd ? -1 : hit - h;
}

std::optional<qsizetype> findBytesInPieces(const std::function<QByteArrayView()> &text,
                                           qsizetype from, QByteArrayView needle,
                                           bool matchCase, qsizetype pieceSize,
                                           const std::function<bool(qsizetype, qsizetype)> &between)
{
    const qsizetype size = text().size();
    if (needle.isEmpty() || from < 0 || from > size)
        return -1;
    // A piece reaches into the next by the needle's length less one, so that an occurrence
    // across the border is found in the piece where it starts.
    for (qsizetype start = from; start < size; start += pieceSize) {
        if (between && !between(start - from, size - from))
            return std::nullopt;
        // Fetched after `between`, which may have moved the text; an earlier view could dangle.
        const QByteArrayView whole = text();
        if (whole.size() != size)
            return std::nullopt;
        // With pieces of 10 and a needle of 3, a slice has 12 bytes: a hit at 9 is found whole,
        // one at 10 is left to the next slice.
        const qsizetype length = qMin(pieceSize + needle.size() - 1, size - start);
        const qsizetype hit = findBytes(whole.sliced(start, length), needle, matchCase);
        if (hit >= 0)
            return start + hit;
    }
    return -1;
}

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // A combining accent counts as part of the word, so a letter written with one does not end it.
    return QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing;
}

bool isWholeWord(QByteArrayView text, qsizetype start, qsizetype end)
{
    const auto wordAt = [&text](qsizetype at) {
        return at >= 0 && at < text.size() && isWordCharacter(utf8CharacterAt(text, at).code);
    };
    // An end fails only when word characters stand on both sides of it: "cat" in "concat" fails
    // here, since "n" precedes "c", while "(" right after a letter passes. An empty hit always
    // passes.
    if (start > 0 && start < end && wordAt(start) && wordAt(utf8CharacterStartBefore(text, start)))
        return false;
    if (end < text.size() && start < end && wordAt(end)
        && wordAt(utf8CharacterStartBefore(text, end)))
        return false;
    return true;
}
