/*
 * Keeps two sorted lists of CR positions and brings them up to date lazily. An edit only shifts
 * the stored positions and widens one half-open range of bytes still to be read; the next question
 * calls settle, which reads that range and replaces the entries inside it. Edits must be told in
 * the order they happen, and the reader must give the text with all of them applied, or positions
 * and bytes no longer match.
 */
#include "CarriageReturns.h"

#include <algorithm>
#include <cstring>

namespace {

void shiftFrom(std::vector<qint64> &positions, qint64 position, qint64 by)
{
    for (auto it = std::lower_bound(positions.begin(), positions.end(), position);
         it != positions.end(); ++it)
        *it += by;
}

void eraseAndShift(std::vector<qint64> &positions, qint64 position, qint64 length)
{
    const auto first = std::lower_bound(positions.begin(), positions.end(), position);
    const auto last = std::lower_bound(first, positions.end(), position + length);
    // Shifted before the erase, which would invalidate `last`. The order holds: what lay at or
    // past the end of the gap lands at `position` or later.
    for (auto it = last; it != positions.end(); ++it)
        *it -= length;
    positions.erase(first, last);
}

// Puts `found` in place of the positions from start to end.
void replaceRange(std::vector<qint64> &positions, qint64 start, qint64 end,
                  const std::vector<qint64> &found)
{
    const auto first = std::lower_bound(positions.begin(), positions.end(), start);
    const auto last = std::lower_bound(first, positions.end(), end);
    // Typing that adds or takes no CR changes nothing here.
    if (last - first == qint64(found.size())) {
        std::copy(found.begin(), found.end(), first);
        return;
    }
    const auto at = positions.erase(first, last);
    positions.insert(at, found.begin(), found.end());
}

} // namespace

void CarriageReturns::reset(qint64 length)
{
    m_crs.clear();
    m_pairs.clear();
    m_length = length;
    m_dirtyStart = 0;
    m_dirtyEnd = length;
}

void CarriageReturns::reset(qint64 length, std::vector<qint64> loneCrs)
{
    m_crs = std::move(loneCrs);
    m_pairs.clear();
    m_length = length;
    // With an empty range the given positions are used without reading the text.
    m_dirtyStart = m_dirtyEnd = 0;
}

void CarriageReturns::inserting(qint64 position, qint64 length)
{
    shiftFrom(m_crs, position, length);
    shiftFrom(m_pairs, position, length);
    m_length += length;
    // The bounds of an empty range mean nothing: merging its 0 would make settle read from the
    // start of the text.
    const bool dirty = m_dirtyStart < m_dirtyEnd;
    if (dirty && m_dirtyStart >= position)
        m_dirtyStart += length;
    if (dirty && m_dirtyEnd > position)
        m_dirtyEnd += length;
    // A CR before the new bytes may lose its LF to them, or find one among them.
    const qint64 start = std::max<qint64>(0, position - 1);
    const qint64 end = position + length;
    // One range spans all edits, clean bytes between them included. Three bytes put in at 10 of a
    // settled text give 9 to 13.
    m_dirtyStart = dirty ? std::min(m_dirtyStart, start) : start;
    m_dirtyEnd = dirty ? std::max(m_dirtyEnd, end) : end;
}

void CarriageReturns::deleting(qint64 position, qint64 length)
{
    const qint64 gone = position + length;
    eraseAndShift(m_crs, position, length);
    eraseAndShift(m_pairs, position, length);
    m_length -= length;
    // A bound inside the gap falls to its start: with 5 bytes gone from 10, 8 stays, 12 becomes 10
    // and 20 becomes 15.
    const auto moved = [&](qint64 p) {
        return p <= position ? p : p <= gone ? position : p - length;
    };
    const bool dirty = m_dirtyStart < m_dirtyEnd;
    // A CR before the gap may lose its LF, or meet one after the gap.
    const qint64 start = std::max<qint64>(0, position - 1);
    const qint64 end = position;
    m_dirtyStart = dirty ? std::min(moved(m_dirtyStart), start) : start;
    m_dirtyEnd = dirty ? std::max(moved(m_dirtyEnd), end) : end;
}

qint64 CarriageReturns::before(qint64 position, const Reader &read)
{
    settle(read);
    return std::lower_bound(m_crs.begin(), m_crs.end(), position) - m_crs.begin();
}

qint64 CarriageReturns::pairsBefore(qint64 position, const Reader &read)
{
    settle(read);
    // Pairs are stored by their CR, one before the LF: with a CR at 4, position 5 leaves the pair
    // out and 6 counts it.
    return std::lower_bound(m_pairs.begin(), m_pairs.end(), position - 1) - m_pairs.begin();
}

const std::vector<qint64> &CarriageReturns::positions(const Reader &read)
{
    settle(read);
    return m_crs;
}

bool CarriageReturns::beginsPair(qint64 position, const Reader &read)
{
    settle(read);
    return std::binary_search(m_pairs.begin(), m_pairs.end(), position);
}

void CarriageReturns::settle(const Reader &read)
{
    const qint64 start = std::max<qint64>(0, m_dirtyStart);
    const qint64 end = std::min(m_length, m_dirtyEnd);
    m_dirtyStart = m_dirtyEnd = 0;
    if (start >= end)
        return;
    // One byte more: the LF of a CR at the end.
    const QByteArrayView bytes = read(start, std::min(m_length, end + 1));
    std::vector<qint64> crs;
    std::vector<qint64> pairs;
    const char *data = bytes.data();
    // The search stops before the extra byte: a CR there lies outside the range and already has
    // its entry.
    const char *stop = data + std::min<qint64>(bytes.size(), end - start);
    for (const char *p = data;
         (p = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p)))); ++p) {
        crs.push_back(start + (p - data));
        if (p + 1 < data + bytes.size() && p[1] == '\n')
            pairs.push_back(start + (p - data));
    }
    replaceRange(m_crs, start, end, crs);
    replaceRange(m_pairs, start, end, pairs);
}
