#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <vector>

/// Where the carriage returns of a text are, and which of them begin a CR LF pair, kept up to
/// date as the text changes: a pair counts as one position in a text that holds its line
/// breaks as they are, and a lone CR marks a soft break of the view in one that holds "\n"
/// for every break (see TextPositions). Changes are told before they happen (as the editor
/// reports them); the bytes they leave are looked at when the next question comes, around
/// the changed places only.
class CarriageReturns
{
public:
    /// The bytes of the text as it is now, from start to end.
    using Reader = std::function<QByteArrayView(qint64 start, qint64 end)>;

    /// A new text of that length: all of it is looked at when the next question comes.
    void reset(qint64 length);
    /// A new text of that length whose CRs are known: lone ones at these positions, in order.
    void reset(qint64 length, std::vector<qint64> loneCrs);
    /// `length` bytes are about to go in at `position`.
    void inserting(qint64 position, qint64 length);
    /// The `length` bytes from `position` are about to go.
    void deleting(qint64 position, qint64 length);

    /// The number of CRs before `position`.
    qint64 before(qint64 position, const Reader &read);
    /// The number of pairs whose LF lies before `position`.
    qint64 pairsBefore(qint64 position, const Reader &read);
    /// The positions of all CRs, in order, as they are now.
    const std::vector<qint64> &positions(const Reader &read);
    /// Whether the CR at `position` begins a pair, as the text is now.
    bool beginsPair(qint64 position, const Reader &read);

private:
    void settle(const Reader &read);

    // The positions of the CRs, and of those among them that a LF follows, in order; right
    // outside the range still to look at.
    std::vector<qint64> m_crs;
    std::vector<qint64> m_pairs;
    qint64 m_length = 0;
    qint64 m_dirtyStart = 0;
    qint64 m_dirtyEnd = 0;
};
