#pragma once

#include <QByteArrayView>
#include <QtGlobal>

/// What the properties dialog counts in a text.
struct TextCounts
{
    qint64 words = 0;
    qint64 spaces = 0;
    qint64 characters = 0;
    bool operator==(const TextCounts &) const = default;
    TextCounts &operator+=(const TextCounts &more);
};

/// Counts a text given as UTF-8 with "\n" line breaks, in one pass; with `mixedBreaks`, its
/// breaks may be CR LF, LF or CR as well. Characters are code points, line breaks not
/// included; spaces are blanks (code 32) only; a word starts at every character other than
/// a blank that follows a blank or the start of the text. Line breaks are transparent to
/// words: a word ending one line and one starting the next are one word.
TextCounts countText(QByteArrayView utf8, bool mixedBreaks = false);

/// countText over a text handed over in pieces, which may split a word, a run of line
/// breaks or a character: the counts of all pieces are those of the whole text.
class TextCounter
{
public:
    explicit TextCounter(bool mixedBreaks = false) : m_mixedBreaks(mixedBreaks) {}
    void add(QByteArrayView utf8);
    TextCounts counts() const { return m_counts; }

private:
    bool m_mixedBreaks;
    TextCounts m_counts;
    // Whether the last character other than a line break was a blank, or there was none:
    // the next word character then starts a word.
    bool m_gap = true;
};
