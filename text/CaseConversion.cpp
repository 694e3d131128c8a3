#include "CaseConversion.h"

#include <QByteArray>

#include <array>
#include <cstring>

namespace {

constexpr quint64 ones = 0x0101010101010101ULL;
constexpr quint64 highBits = 0x8080808080808080ULL;

// The high bit of each byte of `word` that is an ASCII letter of the case to change: from
// 'a' to 'z' for upper case, from 'A' to 'Z' for lower. Eight bytes at a time: adding to
// the low seven bits of each byte sets its high bit from the bound on, without carries.
quint64 lettersToChange(quint64 word, bool upper)
{
    const unsigned first = upper ? 'a' : 'A';
    const quint64 low = word & ~highBits;
    const quint64 atLeastFirst = low + ones * (0x80 - first);
    const quint64 afterLast = low + ones * (0x80 - (first + 26));
    return atLeastFirst & ~afterLast & ~word & highBits;
}

// The high bits of the eight bytes as eight bits, the first byte lowest.
unsigned packHighBits(quint64 bits)
{
    return unsigned(((bits >> 7) * 0x0102040810204080ULL) >> 56);
}

// The other way: eight bits to the high bits of eight bytes, looked up.
quint64 spreadToHighBits(unsigned packed)
{
    static const auto table = [] {
        std::array<quint64, 256> spread{};
        for (unsigned bits = 0; bits < 256; ++bits) {
            for (int i = 0; i < 8; ++i) {
                if (bits & (1U << i))
                    spread[bits] |= quint64(0x80) << (8 * i);
            }
        }
        return spread;
    }();
    return table[packed & 0xFF];
}

// The case bit of an ASCII letter.
constexpr quint64 caseBit(quint64 marks) { return marks >> 2; }

} // namespace

CaseConversion::CaseConversion(bool upper, QList<ByteRange> ranges)
    : m_upper(upper), m_ranges(std::move(ranges))
{
    for (const ByteRange &range : m_ranges)
        m_length += range.end - range.start;
}

bool CaseConversion::convert(char *bytes, qint64 size, qint64 offset)
{
    if (m_changed.empty())
        m_changed.assign(size_t((m_length + 63) / 64), 0);
    bool any = false;
    const auto mark = [this](qint64 bit) { m_changed[size_t(bit / 64)] |= quint64(1) << (bit % 64); };
    qint64 i = 0;
    // Byte by byte up to a whole word of marks, then eight bytes at a time.
    const auto one = [&](qint64 at) {
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        const bool change = m_upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
        if (change) {
            bytes[at] = char(c ^ 0x20);
            mark(offset + at);
            any = true;
        }
    };
    for (; i < size && (offset + i) % 8 != 0; ++i)
        one(i);
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        const quint64 marks = lettersToChange(word, m_upper);
        if (!marks)
            continue;
        word ^= caseBit(marks);
        std::memcpy(bytes + i, &word, 8);
        const qint64 bit = offset + i;
        m_changed[size_t(bit / 64)] |= quint64(packHighBits(marks)) << (bit % 64);
        any = true;
    }
    for (; i < size; ++i)
        one(i);
    return any;
}

bool CaseConversion::revert(char *bytes, qint64 size, qint64 offset) const
{
    if (m_changed.empty())
        return false;
    bool any = false;
    qint64 i = 0;
    const auto marked = [this](qint64 bit) {
        return (m_changed[size_t(bit / 64)] >> (bit % 64)) & 1;
    };
    for (; i < size && (offset + i) % 8 != 0; ++i) {
        if (marked(offset + i)) {
            bytes[i] ^= 0x20;
            any = true;
        }
    }
    for (; i + 8 <= size; i += 8) {
        const qint64 bit = offset + i;
        const unsigned packed = unsigned(m_changed[size_t(bit / 64)] >> (bit % 64)) & 0xFF;
        if (!packed)
            continue;
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        word ^= caseBit(spreadToHighBits(packed));
        std::memcpy(bytes + i, &word, 8);
        any = true;
    }
    for (; i < size; ++i) {
        if (marked(offset + i)) {
            bytes[i] ^= 0x20;
            any = true;
        }
    }
    return any;
}

void CaseConversion::forget()
{
    m_changed.clear();
    m_changed.shrink_to_fit();
}

QByteArray convertAsciiCase(QByteArray bytes, bool upper)
{
    CaseConversion conversion(upper, {{0, bytes.size()}});
    conversion.convert(bytes.data(), bytes.size(), 0);
    return bytes;
}
