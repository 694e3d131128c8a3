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
};

/// Counts a text given as UTF-8 with "\n" line breaks, in one pass; with `mixedBreaks`, its
/// breaks may be CR LF, LF or CR as well. Characters are code points, line breaks not
/// included; spaces are blanks (code 32) only; a word starts at every character other than
/// a blank that follows a blank or the start of the text. Line breaks are transparent to
/// words: a word ending one line and one starting the next are one word.
TextCounts countText(QByteArrayView utf8, bool mixedBreaks = false);
