/*
 * Keeps a sorted list of the CRs that start a CR LF pair, and one half-open range of bytes whose
 * entries may be out of date. An edit shifts the stored positions and widens that range without
 * reading text; before() first has settle() rescan the range, then counts by binary search. Each
 * edit must therefore be reported once, in order, and the reader must deliver the text as it
 * stands after all of them.
 */
#include "CrLfPairs.h"

#include <algorithm>
#include <cstring>

void CrLfPairs::reset(qint64 length)
{
    m_crs.clear();
    m_length = length;
    m_dirtyStart = 0;
    m_dirtyEnd = length;
}

void CrLfPairs::inserting(qint64 position, qint64 length)
{
    for (auto it = std::lower_bound(m_crs.begin(), m_crs.end(), position); it != m_crs.end(); ++it)
        *it += length;
    m_length += length;
    const bool dirty = m_dirtyStart < m_dirtyEnd;
    // An unsettled range moves with its bytes before it is merged with the new one. It stays one
    // range, so two distant edits also cover what lies between them.
    if (dirty && m_dirtyStart >= position)
        m_dirtyStart += length;
    if (dirty && m_dirtyEnd > position)
        m_dirtyEnd += length;
    // A CR before the new bytes may lose its LF to them, or find one among them.
    const qint64 start = std::max<qint64>(0, position - 1);
    const qint64 end = position + length;
    m_dirtyStart = dirty ? std::min(m_dirtyStart, start) : start;
    m_dirtyEnd = dirty ? std::max(m_dirtyEnd, end) : end;
}

void CrLfPairs::deleting(qint64 position, qint64 length)
{
    const qint64 gone = position + length;
    const auto first = std::lower_bound(m_crs.begin(), m_crs.end(), position);
    const auto last = std::lower_bound(first, m_crs.end(), gone);
    for (auto it = last; it != m_crs.end(); ++it)
        *it -= length;
    m_crs.erase(first, last);
    m_length -= length;
    const auto moved = [&](qint64 p) {
        // A bound inside the gap collapses onto `position`: deleting 4 bytes at 10 takes 12 to 10
        // and 20 to 16.
        return p <= position ? p : p <= gone ? position : p - length;
    };
    const bool dirty = m_dirtyStart < m_dirtyEnd;
    // A CR before the gap may lose its LF, or meet one after the gap.
    const qint64 start = std::max<qint64>(0, position - 1);
    const qint64 end = position;
    m_dirtyStart = dirty ? std::min(moved(m_dirtyStart), start) : start;
    m_dirtyEnd = dirty ? std::max(moved(m_dirtyEnd), end) : end;
}

qint64 CrLfPairs::before(qint64 position, const Reader &read)
{
    settle(read);
    // A pair counts once its LF is passed: in "a\r\nb" the CR is at 1, so before(2) is 0 and
    // before(3) is 1.
    return std::lower_bound(m_crs.begin(), m_crs.end(), position - 1) - m_crs.begin();
}

void CrLfPairs::settle(const Reader &read)
{
    const qint64 start = std::max<qint64>(0, m_dirtyStart);
    const qint64 end = std::min(m_length, m_dirtyEnd);
    m_dirtyStart = m_dirtyEnd = 0;
    if (start >= end)
        return;
    // One byte more: the LF of a CR at the end.
    const QByteArrayView bytes = read(start, std::min(m_length, end + 1));
    std::vector<qint64> found;
    const char *data = bytes.data();
    // The extra byte is only peeked at as a possible LF; a CR there lies outside the range and
    // keeps its entry.
    const char *stop = data + std::min<qint64>(bytes.size(), end - start);
    for (const char *p = data;
         (p = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p)))); ++p) {
        if (p + 1 < data + bytes.size() && p[1] == '\n')
            found.push_back(start + (p - data));
    }
    const auto first = std::lower_bound(m_crs.begin(), m_crs.end(), start);
    const auto last = std::lower_bound(first, m_crs.end(), end);
    // Typing that adds or takes no line break changes nothing here.
    if (last - first == qint64(found.size())) {
        std::copy(found.begin(), found.end(), first);
        return;
    }
    const auto at = m_crs.erase(first, last);
    m_crs.insert(at, found.begin(), found.end());
}
