#pragma once

#include <QList>
#include <QtGlobal>

#include <vector>

/// Bytes from start up to end of the editor's text.
struct ByteRange
{
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const ByteRange &) const = default;
};

/// One Upper Case or Lower Case command as an undo step. Only the ASCII letters change, so
/// no byte moves and the steps before and after it stay where they were. While the step
/// stands it knows which bytes it changed, a bit for each, so that Undo changes back those
/// alone; after Undo it needs nothing but its ranges, which Redo converts again.
class CaseConversion
{
public:
    CaseConversion(bool upper, QList<ByteRange> ranges);

    bool upper() const { return m_upper; }
    const QList<ByteRange> &ranges() const { return m_ranges; }
    /// The bytes of all the ranges together.
    qint64 length() const { return m_length; }

    /// Converts a piece of the ranges' bytes in place: `offset` counts from the start of
    /// the first range, through the ranges one after the other. Marks each byte it
    /// changes; returns whether it changed any.
    bool convert(char *bytes, qint64 size, qint64 offset);
    /// Changes the marked bytes of such a piece back; returns whether there were any.
    bool revert(char *bytes, qint64 size, qint64 offset) const;
    /// The marks are no longer needed: the step has been undone.
    void forget();
    /// True once undone (and not redone since).
    bool isUndone() const { return m_changed.empty(); }

private:
    bool m_upper;
    QList<ByteRange> m_ranges;
    qint64 m_length = 0;
    // A bit for each byte of the ranges: set where the conversion changed it.
    std::vector<quint64> m_changed;
};

/// Upper or lower case of the ASCII letters of a text, as the commands do it; every other
/// byte stays as it is.
QByteArray convertAsciiCase(QByteArray bytes, bool upper);
