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
constexpr char Break = '\n';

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

bool isWordCharacter(char c) { return c != Blank && c != Break; }

} // namespace

TextCounts countText(QByteArrayView utf8)
{
    const char *const data = utf8.data();
    const qsizetype size = utf8.size();
    qint64 leads = 0;
    qint64 breaks = 0;
    qint64 blanks = 0;
    qint64 words = 0;

    // A word starts where a word character directly follows a blank...
    qsizetype i = 1;
    while (i + 8 <= size) {
        std::uint64_t leadLanes = 0, breakLanes = 0, blankLanes = 0, wordLanes = 0;
        for (int round = 0; round < 255 && i + 8 <= size; ++round, i += 8) {
            const std::uint64_t word = load(data + i);
            const std::uint64_t before = load(data + i - 1);
            const std::uint64_t blank = bytesEqual(word, Blank);
            const std::uint64_t lineBreak = bytesEqual(word, Break);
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
        breaks += c == Break;
        blanks += c == Blank;
        words += data[i - 1] == Blank && isWordCharacter(c);
    }
    if (size > 0) {
        leads += (static_cast<unsigned char>(data[0]) & 0xc0) != 0x80;
        breaks += data[0] == Break;
        blanks += data[0] == Blank;
    }

    // ...or follows a run of line breaks that a blank precedes, or is the first character
    // after the start of the text and any line breaks there.
    qsizetype next = 0;
    while (next < size && data[next] == Break)
        ++next;
    words += next < size && data[next] != Blank;
    while (next < size) {
        const void *found = std::memchr(data + next, Break, size_t(size - next));
        if (!found)
            break;
        const qsizetype run = static_cast<const char *>(found) - data;
        next = run;
        while (next < size && data[next] == Break)
            ++next;
        words += data[run - 1] == Blank && next < size && isWordCharacter(data[next]);
    }

    return {words, blanks, leads - breaks};
}
