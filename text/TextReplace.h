#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

/// The replacements Replace All makes in a text: ranges of it in order, none inside another,
/// each with the bytes it becomes. Kept small for millions of them (1.5 million in a 100 MB
/// text take some 40 MB): the replaced bytes and their replacements each in one array.
class Replacements
{
public:
    /// A range at `start` of the text before, after those appended so far.
    void append(qsizetype start, QByteArrayView replaced, QByteArrayView replacement);

    qsizetype count() const { return qsizetype(m_starts.size()); }
    bool isEmpty() const { return m_starts.empty(); }
    qsizetype start(qsizetype i) const { return m_starts[size_t(i)]; }
    QByteArrayView replaced(qsizetype i) const;
    QByteArrayView replacement(qsizetype i) const;
    /// What the text grows by when they are all made (negative when it shrinks).
    qsizetype growth() const { return m_growth; }

    /// The replacements that take the text they made back to the text before: the ranges of
    /// the replacements in the text after them, each becoming what it replaced.
    void invert();
    /// Keeps the first `count` of them.
    void truncate(qsizetype count);

    /// Of replacements [first, last), which all lie in the `piece` of the text that begins at
    /// `pieceStart`: the bytes that piece becomes.
    QByteArray rewrite(QByteArrayView piece, qsizetype pieceStart, qsizetype first,
                       qsizetype last) const;
    /// Where the group of replacements from `first` ends for a piece of about `size` bytes:
    /// the index after its last one.
    qsizetype pieceEnd(qsizetype first, qsizetype size) const;

private:
    std::vector<qint64> m_starts;
    // Where each one's bytes end in the two arrays.
    std::vector<qint64> m_replacedEnds;
    std::vector<qint64> m_replacementEnds;
    QByteArray m_replaced;
    QByteArray m_replacements;
    qsizetype m_growth = 0;
};
