/*
 * Splits text into short stretches of alternating style and measures its longest line. styleRuns
 * takes its first byte for the start of a run, so text restyled from the middle has to begin where
 * runStart says.
 */
#include "LineSegments.h"

#include <algorithm>

namespace LineSegments {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool continuesCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

qsizetype runStart(QByteArrayView text, qsizetype at)
{
    // A position at the end of the text counts as its last byte; empty text gives -1 here and so
    // 0.
    at = std::min(at, text.size() - 1);
    if (at <= 0)
        return 0;
    const bool space = isSpace(text[at]);
    while (at > 0 && isSpace(text[at - 1]) == space)
        --at;
    return at;
}

void styleRuns(QByteArrayView text, char *styles)
{
    qsizetype pieceStart = 0;
    char style = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool space = isSpace(text[i]);
        if (i == 0 || space != isSpace(text[i - 1])) {
            pieceStart = i;
            style = space ? 1 : 0;
        } else if (i - pieceStart >= longestPiece && !continuesCharacter(text[i])) {
            // Twenty ASCII letters take style 0 for bytes 0 to 15 and style 2 for the last four.
            pieceStart = i;
            style = char(style ^ 2);
        }
        styles[i] = style;
    }
}

void LongestLine::add(QByteArrayView piece)
{
    const char *at = piece.data();
    const char *const end = at + piece.size();
    while (at < end) {
        const char *lineEnd = std::find_if(at, end, [](char c) { return c == '\n' || c == '\r'; });
        m_current += lineEnd - at;
        m_longest = std::max(m_longest, m_current);
        if (lineEnd == end)
            break;
        m_current = 0;
        at = lineEnd + 1;
    }
}

} // namespace LineSegments
