#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <vector>

/// Where the CR LF pairs of a text are, kept up to date as the text changes, so that a pair
/// can count as one position in a text that holds its line breaks as they are. Changes are
/// told before they happen (as the editor reports them); the bytes they leave are looked at
/// when the next question comes, around the changed places only.
class CrLfPairs
{
public:
    /// The bytes of the text as it is now, from start to end.
    using Reader = std::function<QByteArrayView(qint64 start, qint64 end)>;

    /// A new text of that length: all of it is looked at when the next question comes.
    void reset(qint64 length);
    /// `length` bytes are about to go in at `position`.
    void inserting(qint64 position, qint64 length);
    /// The `length` bytes from `position` are about to go.
    void deleting(qint64 position, qint64 length);
    /// The number of pairs whose LF lies before `position`.
    qint64 before(qint64 position, const Reader &read);

private:
    void settle(const Reader &read);

    // The positions of the pairs' CRs, in order; right outside the range still to look at.
    std::vector<qint64> m_crs;
    qint64 m_length = 0;
    qint64 m_dirtyStart = 0;
    qint64 m_dirtyEnd = 0;
};
