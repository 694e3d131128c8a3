#include "TextStatistics.h"

#include <cstdint>
#include <cstring>

namespace {

// The text is read eight bytes at a time. Each test yields a mask with the top bit set in
// every byte that passes; summing those bits per byte lane needs no branch per character.
constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7full;
constexpr std::uint64_t High = 0x8080808080808080ull;

constexpr char Blank = ' ';

std::uint64_t load(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Exact per byte: no carry crosses a lane because (y & 0x7f) + 0x7f stays below 0x100.
std::uint64_t bytesEqual(std::uint64_t word, char c)
{
    const std::uint64_t y = word ^ (Ones * static_cast<unsigned char>(c));
    return ~(((y & Low7) + Low7) | y) & High;
}

// UTF-8 continuation bytes are 10xxxxxx; every other byte starts a code point.
std::uint64_t leadBytes(std::uint64_t word)
{
    return ~(word & ~(word << 1)) & High;
}

// Adds the lanes of a per-byte counter, each at most 255.
qint64 sumLanes(std::uint64_t lanes)
{
    constexpr std::uint64_t EvenLanes = 0x00ff00ff00ff00ffull;
    const std::uint64_t pairs = (lanes & EvenLanes) + ((lanes >> 8) & EvenLanes);
    return qint64((pairs * 0x0001000100010001ull) >> 48);
}

// A text with mixed line breaks has CR bytes in them as well as LF: the counting is the
// same, with one more test per byte, which a text of LF breaks alone is spared.
template <bool WithCr>
struct Breaks
{
    static bool is(char c) { return c == '\n' || (WithCr && c == '\r'); }

    static std::uint64_t in(std::uint64_t word)
    {
        return WithCr ? bytesEqual(word, '\n') | bytesEqual(word, '\r') : bytesEqual(word, '\n');
    }

    // The first break at or after p, or null.
    static const char *next(const char *p, const char *end)
    {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!WithCr)
            return lf;
        const char *cr = static_cast<const char *>(
            std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
        return cr ? cr : lf;
    }
};

template <bool WithCr>
TextCounts count(QByteArrayView utf8)
{
    using Break = Breaks<WithCr>;
    const char *const data = utf8.data();
    const qsizetype size = utf8.size();
    qint64 leads = 0;
    qint64 breaks = 0;
    qint64 blanks = 0;
    qint64 words = 0;
    const auto isWordCharacter = [](char c) { return c != Blank && !Break::is(c); };

    // A word starts where a word character directly follows a blank...
    qsizetype i = 1;
    while (i + 8 <= size) {
        std::uint64_t leadLanes = 0, breakLanes = 0, blankLanes = 0, wordLanes = 0;
        for (int round = 0; round < 255 && i + 8 <= size; ++round, i += 8) {
            const std::uint64_t word = load(data + i);
            const std::uint64_t before = load(data + i - 1);
            const std::uint64_t blank = bytesEqual(word, Blank);
            const std::uint64_t lineBreak = Break::in(word);
            leadLanes += leadBytes(word) >> 7;
            breakLanes += lineBreak >> 7;
            blankLanes += blank >> 7;
            wordLanes += (bytesEqual(before, Blank) & ~(blank | lineBreak) & High) >> 7;
        }
        leads += sumLanes(leadLanes);
        breaks += sumLanes(breakLanes);
        blanks += sumLanes(blankLanes);
        words += sumLanes(wordLanes);
    }
    for (; i < size; ++i) {
        const char c = data[i];
        leads += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        breaks += Break::is(c);
        blanks += c == Blank;
        words += data[i - 1] == Blank && isWordCharacter(c);
    }
    if (size > 0) {
        leads += (static_cast<unsigned char>(data[0]) & 0xc0) != 0x80;
        breaks += Break::is(data[0]);
        blanks += data[0] == Blank;
    }

    // ...or follows a run of line breaks that a blank precedes, or is the first character
    // after the start of the text and any line breaks there.
    const char *const end = data + size;
    const char *next = data;
    while (next < end && Break::is(*next))
        ++next;
    words += next < end && *next != Blank;
    while (next < end) {
        const char *run = Break::next(next, end);
        if (!run)
            break;
        next = run;
        while (next < end && Break::is(*next))
            ++next;
        words += run[-1] == Blank && next < end && isWordCharacter(*next);
    }

    return {words, blanks, leads - breaks};
}

} // namespace

TextCounts countText(QByteArrayView utf8, bool mixedBreaks)
{
    return mixedBreaks ? count<true>(utf8) : count<false>(utf8);
}

TextCounts &TextCounts::operator+=(const TextCounts &more)
{
    words += more.words;
    spaces += more.spaces;
    characters += more.characters;
    return *this;
}

void TextCounter::add(QByteArrayView utf8)
{
    TextCounts piece = countText(utf8, m_mixedBreaks);
    const char *const data = utf8.data();
    const qsizetype size = utf8.size();
    // countText takes a word character after the line breaks that open the piece for a word
    // of its own; after a word ending the earlier piece it only goes on with that word.
    qsizetype first = 0;
    const auto isBreak = [this](char c) {
        return m_mixedBreaks ? Breaks<true>::is(c) : Breaks<false>::is(c);
    };
    while (first < size && isBreak(data[first]))
        ++first;
    if (first < size && data[first] != Blank && !m_gap)
        --piece.words;
    qsizetype last = size - 1;
    while (last >= 0 && isBreak(data[last]))
        --last;
    if (last >= 0)
        m_gap = data[last] == Blank;
    m_counts += piece;
}
