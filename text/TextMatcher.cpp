/*
 * Finds a request's text or regular expression in a UTF-8 text, with positions counted in bytes.
 * The constructor settles the kind of search: either m_regex is set and does the matching, or
 * m_needle and m_replacement hold the bytes for a plain search, and the find methods branch on
 * m_regex. Plain searches go piece by piece, asking `between` before each piece whether to go on
 * and fetching the text anew after it, so that no view is held across that call.
 */
#include "TextMatcher.h"

#include "text/RegexMatcher.h"
#include "text/TextFile.h"

#include <algorithm>

namespace {

// A long search shows its progress and sees Cancel between pieces of this size: a few
// milliseconds of work each.
constexpr qsizetype plainPiece = 4 * 1024 * 1024;

// The first hit of the scan forwards, or its last backwards; with its replacement when one is
// given.
SearchResult regexFind(const RegexMatcher &regex, const TextMatcher::TextSource &text,
                       const RegexMatcher::Scan &scan, bool backward,
                       const TextMatcher::Between &between, const QString *replacement)
{
    SearchResult result;
    qsizetype failedAt = -1;
    result.outcome = regex.visit(
        text, scan, backward,
        [&](const TextHit &hit, const QRegularExpressionMatch &match) {
            // Each hit overwrites the one before it. Forwards, returning false ends the visit at
            // the first; backwards, returning true keeps it going, so the last one handed over
            // remains.
            result.hit = hit;
            if (replacement)
                result.replacement = RegexMatcher::expand(*replacement, match);
            return backward;
        },
        between, failedAt);
    // A failure replaces any hit noted so far with the place where matching failed, at length 0.
    if (result.outcome == SearchOutcome::Failed)
        result.hit = {failedAt, 0};
    return result;
}

} // namespace

TextMatcher::TextMatcher(const SearchRequest &request, bool literalBreaks) : m_request(request)
{
    if (request.regularExpression) {
        // The needle and m_replacement stay empty in this case: the replacement is expanded from
        // the request for each match, since it can depend on what was matched.
        m_regex = std::make_unique<RegexMatcher>(request.text, request.matchCase,
                                                 request.wholeWord, literalBreaks);
        m_error = m_regex->errorText();
        return;
    }
    m_needle = request.text.toUtf8();
    m_replacement = request.replacement.toUtf8();
    // Without literal breaks the text holds "\n" for every break, so a replacement of "a\r\nb" has
    // to go in as "a\nb".
    if (!literalBreaks)
        m_replacement = withLfBreaks(m_replacement);
}

// Defined where RegexMatcher is a complete type, which a std::unique_ptr needs to delete it.
TextMatcher::~TextMatcher() = default;

// Takes the whole text, not a piece of it, because the word test looks at the characters around
// the hit, which may lie beyond the piece.
bool TextMatcher::isHit(QByteArrayView text, qsizetype start) const
{
    return !m_request.wholeWord || isWholeWord(text, start, start + m_needle.size());
}

SearchResult TextMatcher::findNext(const TextSource &text, qsizetype from, qsizetype to,
                                   const Between &between, bool withReplacement) const
{
    if (!isValid())
        return {};
    if (!m_regex)
        return plainNext(text, from, to, between);
    // `withReplacement` matters here alone, where it saves the expansion; a plain hit carries its
    // ready replacement in any case.
    return regexFind(*m_regex, text, {from, to, true, to, false}, false, between,
                     withReplacement ? &m_request.replacement : nullptr);
}

// A hit must start at or after `lowest` and before `before`, but it may extend past `before` as
// far as `to`.
SearchResult TextMatcher::findPrevious(const TextSource &text, qsizetype before, qsizetype lowest,
                                       qsizetype to, const Between &between) const
{
    if (!isValid())
        return {};
    if (!m_regex)
        return plainPrevious(text, before, lowest, to, between);
    return regexFind(*m_regex, text, {lowest, before, false, to, true}, true, between, nullptr);
}

SearchResult TextMatcher::findAll(const TextSource &text, qsizetype from, qsizetype to,
                                  const HitTaker &take, const Between &between) const
{
    // Found means here that the search ran to its end, even with no hit; the hits themselves are
    // known only through `take`.
    SearchResult result{SearchOutcome::Found, {}, {}};
    if (!isValid())
        return result;
    if (m_regex) {
        qsizetype failedAt = -1;
        const RegexMatcher::Scan scan{from, to, true, to, false};
        result.outcome = m_regex->visit(
            text, scan, false,
            [&](const TextHit &hit, const QRegularExpressionMatch &match) {
                take(hit, RegexMatcher::expand(m_request.replacement, match));
                return true;
            },
            between, failedAt);
        if (result.outcome == SearchOutcome::NotFound)
            result.outcome = SearchOutcome::Found;
        if (result.outcome == SearchOutcome::Failed)
            result.hit = {failedAt, 0};
        return result;
    }
    const qsizetype n = m_needle.size();
    if (m_needle.contains('\n') || m_needle.contains('\r'))
        return result;
    // A hit may reach into the next piece, which then looks on from its end.
    qsizetype next = from;
    for (qsizetype start = from; start + n <= to; start += plainPiece) {
        if (between && !between(start - from, to - from))
            return {SearchOutcome::Cancelled, {}, {}};
        const QByteArrayView whole = text();
        const qsizetype pieceEnd = std::min(start + plainPiece, to);
        // With a needle of 3 bytes and `from` 0, the first piece ends at 4194304 and is searched
        // up to 4194306, so a hit at 4194303 is still seen whole. One that starts at 4194304 is
        // left to the next piece.
        const qsizetype limit = std::min(pieceEnd + n - 1, to);
        // Starting at `next` keeps hits from overlapping across the border: when "aa" is taken at
        // 4194303, the next piece looks on from 4194305 and not from its own start.
        for (qsizetype at = std::max(start, next); at + n <= limit;) {
            const qsizetype hit = findBytes(whole.sliced(at, limit - at), m_needle, m_request.matchCase);
            if (hit < 0 || at + hit >= pieceEnd)
                break;
            if (isHit(whole, at + hit)) {
                take({at + hit, n}, m_replacement);
                // Goes on behind the hit, so "aa" in "aaaa" is taken at 0 and 2, not at 1.
                at += hit + n;
                next = at;
            } else {
                // A candidate that is no whole word may overlap a real hit, so only one byte is
                // skipped.
                at += hit + 1;
            }
        }
    }
    return result;
}

SearchResult TextMatcher::plainNext(const TextSource &text, qsizetype from, qsizetype to,
                                    const Between &between) const
{
    const qsizetype n = m_needle.size();
    // A hit lies inside one line.
    if (m_needle.contains('\n') || m_needle.contains('\r'))
        return {};
    for (qsizetype start = from; start + n <= to; start += plainPiece) {
        if (between && !between(start - from, to - from))
            return {SearchOutcome::Cancelled, {}, {}};
        const QByteArrayView whole = text();
        // A piece reaches into the next by the needle's length less one, so that a hit across
        // the border is found in the piece where it starts.
        const qsizetype limit = std::min(start + plainPiece + n - 1, to);
        for (qsizetype at = start; at + n <= limit;) {
            const qsizetype hit = findBytes(whole.sliced(at, limit - at), m_needle, m_request.matchCase);
            if (hit < 0)
                break;
            if (isHit(whole, at + hit))
                return {SearchOutcome::Found, {at + hit, n}, m_replacement};
            at += hit + 1;
        }
    }
    return {};
}

SearchResult TextMatcher::plainPrevious(const TextSource &text, qsizetype before, qsizetype lowest,
                                        qsizetype to, const Between &between) const
{
    const qsizetype n = m_needle.size();
    if (m_needle.contains('\n') || m_needle.contains('\r'))
        return {};
    // Pieces are taken from the end downwards: from 10,000,000 they start at 5,805,696, then
    // 1,611,392, then 0.
    for (qsizetype end = before; end > lowest;) {
        if (between && !between(before - end, before - lowest))
            return {SearchOutcome::Cancelled, {}, {}};
        const QByteArrayView whole = text();
        const qsizetype start = std::max(lowest, end - plainPiece);
        const qsizetype limit = std::min(end + n - 1, to);
        // The last hit that starts in the piece: one pass forward through it, as fast as
        // looking forward.
        qsizetype last = -1;
        for (qsizetype at = start; at + n <= limit;) {
            const qsizetype hit = findBytes(whole.sliced(at, limit - at), m_needle, m_request.matchCase);
            // A hit starting at `end` or later belongs to the piece already searched.
            if (hit < 0 || at + hit >= end)
                break;
            if (isHit(whole, at + hit))
                last = at + hit;
            // Steps by one byte even after a hit, so overlapping ones count: "aa" in "aaa" is
            // found at 1, where findAll takes the one at 0.
            at += hit + 1;
        }
        // Pieces nearer to `before` came first, so this hit is the closest and the rest need no
        // look.
        if (last >= 0)
            return {SearchOutcome::Found, {last, n}, m_replacement};
        end = start;
    }
    return {};
}
