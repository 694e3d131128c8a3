/*
 * Searches the buffer's text for plain strings and matcher patterns. Callers' character positions
 * become byte offsets on the way in, the search runs over the UTF-8 bytes, and hits are turned
 * back on the way out, except those collected for replacing. The searches get a function that
 * fetches the text view, not a view held from the start.
 */
#include "BufferSearch.h"

#include "editor/EditorBuffer.h"
#include "text/TextReplace.h"
#include "text/TextSearch.h"

namespace {

// A search shows its progress and sees Cancel between pieces of this size: a few
// milliseconds of work each.
constexpr qsizetype searchPiece = 4 * 1024 * 1024;

} // namespace

std::optional<qint64> BufferSearch::find(const QString &text, qint64 from, bool matchCase,
                                         const std::function<bool(qint64, qint64)> &between) const
{
    const qint64 start = m_buffer.bytePosition(from);
    const std::optional<qsizetype> hit = findBytesInPieces(
        [this] { return m_buffer.textView(); }, start, text.toUtf8(), matchCase, searchPiece,
        between);
    if (!hit)
        return std::nullopt;
    // -1 means not found and is no offset, so it skips the conversion; an empty result above is
    // kept distinct from it.
    return *hit < 0 ? -1 : m_buffer.characterPosition(*hit);
}

SearchResult BufferSearch::search(const TextMatcher &matcher, qint64 from, qint64 to,
                                  bool backward, const std::function<bool(qint64, qint64)> &between,
                                  bool withReplacement) const
{
    const auto text = [this] { return m_buffer.textView(); };
    const qint64 start = m_buffer.bytePosition(from);
    const qint64 end = m_buffer.bytePosition(to);
    // withReplacement reaches only the forward search.
    SearchResult result = backward ? matcher.findPrevious(text, start, 0, end, between)
                                   : matcher.findNext(text, start, end, between, withReplacement);
    if (result.outcome == SearchOutcome::Found || result.outcome == SearchOutcome::Failed) {
        // Both ends are converted, as a byte length is no character length: a hit on "é" at the
        // start has bytes 0 to 2 but a length of one character.
        const qint64 hitStart = m_buffer.characterPosition(result.hit.start);
        result.hit = {hitStart, m_buffer.characterPosition(result.hit.end()) - hitStart};
    }
    return result;
}

SearchResult BufferSearch::replacements(const TextMatcher &matcher, qint64 from, qint64 to,
                                        Replacements &found,
                                        const std::function<bool(qint64, qint64)> &between) const
{
    // The text as the search piece that reports a hit had it.
    QByteArrayView text;
    SearchResult result = matcher.findAll(
        [&] { return text = m_buffer.textView(); }, m_buffer.bytePosition(from),
        m_buffer.bytePosition(to),
        [&](const TextHit &hit, QByteArrayView replacement) {
            // The hit's offsets count from the start of the whole text and stay in bytes here,
            // unlike those search() returns.
            found.append(hit.start, text.sliced(hit.start, hit.length), replacement);
        },
        between);
    // Only the place of a failure is converted, with no length; for other outcomes the result's
    // hit stays as the matcher left it.
    if (result.outcome == SearchOutcome::Failed)
        result.hit = {m_buffer.characterPosition(result.hit.start), 0};
    return result;
}
