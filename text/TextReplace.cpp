/*
 * Keeps the ranges of a Replace All as parallel lists: a start for each, and the end of its old
 * and new bytes in two packed arrays. Entry i's bytes run from the end of entry i - 1 to its own,
 * so ranges must be appended in text order. Rewriting copies the text between ranges and puts the
 * new bytes in their place; inverting swaps the two sides, so the same code also undoes.
 */
#include "TextReplace.h"

#include <utility>

void Replacements::append(qsizetype start, QByteArrayView replaced, QByteArrayView replacement)
{
    m_starts.push_back(start);
    m_replaced.append(replaced);
    m_replacements.append(replacement);
    m_replacedEnds.push_back(m_replaced.size());
    m_replacementEnds.push_back(m_replacements.size());
    m_growth += replacement.size() - replaced.size();
}

QByteArrayView Replacements::replaced(qsizetype i) const
{
    const qint64 begin = i == 0 ? 0 : m_replacedEnds[size_t(i - 1)];
    return QByteArrayView(m_replaced).sliced(begin, m_replacedEnds[size_t(i)] - begin);
}

QByteArrayView Replacements::replacement(qsizetype i) const
{
    const qint64 begin = i == 0 ? 0 : m_replacementEnds[size_t(i - 1)];
    return QByteArrayView(m_replacements).sliced(begin, m_replacementEnds[size_t(i)] - begin);
}

void Replacements::invert()
{
    qsizetype shift = 0;
    for (size_t i = 0; i < m_starts.size(); ++i) {
        const qint64 replacedBegin = i == 0 ? 0 : m_replacedEnds[i - 1];
        const qint64 replacementBegin = i == 0 ? 0 : m_replacementEnds[i - 1];
        // A range is moved only by the growth of those before it, so its own is added after its
        // start is set. With starts 2 and 10, each growing by 2, the new starts are 2 and 12.
        const qsizetype grows = (m_replacementEnds[i] - replacementBegin)
                                - (m_replacedEnds[i] - replacedBegin);
        m_starts[i] += shift;
        shift += grows;
    }
    std::swap(m_replaced, m_replacements);
    std::swap(m_replacedEnds, m_replacementEnds);
    m_growth = -m_growth;
}

void Replacements::truncate(qsizetype count)
{
    if (count >= this->count())
        return;
    m_starts.resize(size_t(count));
    m_replacedEnds.resize(size_t(count));
    m_replacementEnds.resize(size_t(count));
    // The end lists are already cut, so their last entry is the new size; with none left, back()
    // may not be called.
    m_replaced.truncate(count > 0 ? m_replacedEnds.back() : 0);
    m_replacements.truncate(count > 0 ? m_replacementEnds.back() : 0);
    m_growth = count > 0 ? m_replacementEnds.back() - m_replacedEnds.back() : 0;
}

QByteArray Replacements::rewrite(QByteArrayView piece, qsizetype pieceStart, qsizetype first,
                                 qsizetype last) const
{
    QByteArray out;
    out.reserve(piece.size());
    qsizetype at = 0;
    for (qsizetype i = first; i < last; ++i) {
        // Starts count from the whole text, `at` from the piece.
        const qsizetype start = m_starts[size_t(i)] - pieceStart;
        out.append(piece.sliced(at, start - at));
        out.append(replacement(i));
        at = start + replaced(i).size();
    }
    out.append(piece.sliced(at));
    return out;
}

qsizetype Replacements::pieceEnd(qsizetype first, qsizetype size) const
{
    // Takes at least one, so that a caller's loop advances. Only starts are measured: with starts
    // 0, 40, 100 and size 100, the group from 0 ends at index 2.
    qsizetype last = first + 1;
    while (last < count() && m_starts[size_t(last)] - m_starts[size_t(first)] < size)
        ++last;
    return last;
}
