#pragma once

#include <QByteArrayView>

/// Scintilla measures the width of every character of a line again whenever the line changes,
/// and keeps earlier measurements only for pieces of a line shorter than 30 bytes between two
/// changes of style. Styling words and the spaces between them apart, and long runs of either
/// in pieces, lets a very long line be laid out again mostly from kept measurements: words
/// come back again and again. The styles all look alike.
namespace LineSegments {

/// The longest piece of one style, in bytes (or to the end of the character there).
constexpr int longestPiece = 16;

/// Where the run of spaces, or of other characters, that holds `at` starts: the styles from
/// there on depend on nothing before it.
qsizetype runStart(QByteArrayView text, qsizetype at);

/// The styles of `text`, which starts a run, into `styles` (as many bytes): spaces take 1 or 3
/// and other characters 0 or 2, a run changing between its two every `longestPiece` bytes.
/// Text goes in with style 0: a letter typed at the end of a word keeps the style it will
/// have, and the line need not be laid out again for it.
void styleRuns(QByteArrayView text, char *styles);

/// The longest line of a text given a piece at a time, breaks not counted.
class LongestLine
{
public:
    void add(QByteArrayView piece);
    qsizetype longest() const { return m_longest; }

private:
    qsizetype m_longest = 0;
    // The bytes of the line the last piece ended in.
    qsizetype m_current = 0;
};

} // namespace LineSegments
