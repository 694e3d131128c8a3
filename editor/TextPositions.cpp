#include "TextPositions.h"

#include "text/TextFile.h"
#include "text/Utf8Validation.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

constexpr int utf32Index = Sci::SC_LINECHARACTERINDEX_UTF32;

} // namespace

long TextPositions::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

QByteArrayView TextPositions::displayView(qint64 start, qint64 end) const
{
    return QByteArrayView(
        reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
        end - start);
}

void TextPositions::reset(qint64 length, bool literalBreaks, bool needsIndex,
                          std::vector<qint64> softBreaks)
{
    m_literalBreaks = literalBreaks;
    if (literalBreaks)
        m_crs.reset(length);
    else
        m_crs.reset(length, std::move(softBreaks));
    m_pendingInsertion = Range();
    // Built in one pass over the text when a position first needs it: cheaper than keeping
    // it up to date while filling, and never at all for a file only read and typed in.
    m_indexOwed = needsIndex && !hasCharacterIndex();
}

void TextPositions::inserting(qint64 position, qint64 length)
{
    // The insertion before this one is still where it went in.
    indexPendingInsertion();
    if (!m_indexOwed && !hasCharacterIndex())
        m_pendingInsertion = {position, length};
    m_crs.inserting(position, length);
}

void TextPositions::deleting(qint64 position, qint64 length)
{
    indexPendingInsertion();
    m_crs.deleting(position, length);
}

bool TextPositions::hasCharacterIndex() const
{
    return (sci(Sci::SCI_GETLINECHARACTERINDEX) & utf32Index) != 0;
}

bool TextPositions::multiByte() const
{
    indexPendingInsertion();
    return m_indexOwed || hasCharacterIndex();
}

bool TextPositions::characterIndex() const
{
    if (!multiByte())
        return false;
    if (std::exchange(m_indexOwed, false))
        sci(Sci::SCI_ALLOCATELINECHARACTERINDEX, utf32Index);
    return true;
}

void TextPositions::indexPendingInsertion() const
{
    if (m_pendingInsertion.length <= 0)
        return;
    const Range inserted = std::exchange(m_pendingInsertion, Range());
    const qint64 length =
        std::min<qint64>(inserted.length, sci(Sci::SCI_GETTEXTLENGTH) - inserted.start);
    if (length <= 0)
        return;
    const QByteArrayView bytes = displayView(inserted.start, inserted.start + length);
    if (!bytes.data() || !isAscii(bytes))
        m_indexOwed = true;
}

qint64 TextPositions::crsBefore(qint64 displayPosition) const
{
    return m_crs.before(displayPosition, [this](qint64 start, qint64 end) {
        return displayView(start, end);
    });
}

// A CR LF is two characters to Scintilla and one position to the program; a soft break is
// one character to Scintilla and none to the program.
qint64 TextPositions::extraBefore(qint64 displayPosition) const
{
    if (m_literalBreaks) {
        return m_crs.pairsBefore(displayPosition, [this](qint64 start, qint64 end) {
            return displayView(start, end);
        });
    }
    return crsBefore(displayPosition);
}

qint64 TextPositions::softLineEndsBefore(qint64 displayPosition) const
{
    if (m_literalBreaks)
        return 0;
    const qint64 merged = m_crs.pairsBefore(
        displayPosition, [this](qint64 start, qint64 end) { return displayView(start, end); });
    return crsBefore(displayPosition) - merged;
}

qint64 TextPositions::softLineEnds() const
{
    return softLineEndsBefore(sci(Sci::SCI_GETTEXTLENGTH) + 1);
}

qint64 TextPositions::textLength() const
{
    return textPosition(sci(Sci::SCI_GETTEXTLENGTH));
}

qint64 TextPositions::textPosition(qint64 displayPosition) const
{
    const qint64 position = std::clamp<qint64>(displayPosition, 0, sci(Sci::SCI_GETTEXTLENGTH));
    return m_literalBreaks ? position : position - crsBefore(position);
}

qint64 TextPositions::displayEnd(qint64 textPosition) const
{
    if (m_literalBreaks)
        return textPosition;
    const std::vector<qint64> &crs =
        m_crs.positions([this](qint64 start, qint64 end) { return displayView(start, end); });
    // The k-th soft break lies before the text's byte at its position less k.
    qint64 low = 0;
    qint64 high = qint64(crs.size());
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (crs[middle] - middle < textPosition)
            low = middle + 1;
        else
            high = middle;
    }
    return textPosition + low;
}

qint64 TextPositions::displayPosition(qint64 textPosition) const
{
    qint64 position = displayEnd(textPosition);
    if (m_literalBreaks)
        return position;
    const auto read = [this](qint64 start, qint64 end) { return displayView(start, end); };
    const std::vector<qint64> &crs = m_crs.positions(read);
    // Past the soft breaks at this place, but not past one that a LF follows.
    auto it = std::lower_bound(crs.begin(), crs.end(), position);
    while (it != crs.end() && *it == position && !m_crs.beginsPair(position, read)) {
        ++position;
        ++it;
    }
    return position;
}

qint64 TextPositions::softBreaksIn(qint64 displayStart, qint64 displayEnd) const
{
    if (m_literalBreaks || displayEnd <= displayStart)
        return 0;
    return crsBefore(displayEnd) - crsBefore(displayStart);
}

bool TextPositions::isSoftBreak(qint64 displayPosition) const
{
    return softBreaksIn(displayPosition, displayPosition + 1) > 0;
}

qint64 TextPositions::nextSoftBreak(qint64 from, qint64 end) const
{
    if (m_literalBreaks)
        return end;
    const std::vector<qint64> &crs =
        m_crs.positions([this](qint64 start, qint64 stop) { return displayView(start, stop); });
    const auto it = std::lower_bound(crs.begin(), crs.end(), from);
    return it == crs.end() ? end : std::min(*it, end);
}

qint64 TextPositions::bytePosition(qint64 characterPosition) const
{
    return textPosition(displayOfCharacter(characterPosition));
}

qint64 TextPositions::characterPosition(qint64 bytePosition) const
{
    const qint64 position = displayPosition(bytePosition);
    const qint64 line = sci(Sci::SCI_LINEFROMPOSITION, position);
    return displayLineCharacterStart(line)
           + displayCharactersIn(sci(Sci::SCI_POSITIONFROMLINE, line), position);
}

qint64 TextPositions::charactersIn(qint64 start, qint64 end) const
{
    if (end <= start)
        return 0;
    const qint64 stop = displayEnd(end);
    // Piece by piece: a soft break is a character to Scintilla.
    qint64 characters = 0;
    qint64 from = displayPosition(start);
    for (qint64 line = sci(Sci::SCI_LINEFROMPOSITION, from);; ++line) {
        const qint64 lineEnd = sci(Sci::SCI_GETLINEENDPOSITION, line);
        if (stop <= lineEnd || lineEnd < from)
            return characters + displayCharactersIn(from, stop);
        characters += displayCharactersIn(from, lineEnd);
        from = lineEnd + 1;
    }
}

qint64 TextPositions::lineCount() const
{
    return sci(Sci::SCI_GETLINECOUNT) - softLineEnds();
}

qint64 TextPositions::lineOfDisplayLine(qint64 displayLine) const
{
    return displayLine - softLineEndsBefore(sci(Sci::SCI_POSITIONFROMLINE, displayLine));
}

qint64 TextPositions::firstDisplayLine(qint64 line) const
{
    const qint64 ends = softLineEnds();
    if (ends == 0)
        return line;
    qint64 low = line;
    qint64 high = std::min<qint64>(sci(Sci::SCI_GETLINECOUNT) - 1, line + ends);
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (lineOfDisplayLine(middle) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

qint64 TextPositions::lastDisplayLine(qint64 line) const
{
    return line + 1 < lineCount() ? firstDisplayLine(line + 1) - 1
                                  : sci(Sci::SCI_GETLINECOUNT) - 1;
}

qint64 TextPositions::lineOfByte(qint64 bytePosition) const
{
    const qint64 position = displayPosition(bytePosition);
    return sci(Sci::SCI_LINEFROMPOSITION, position) - softLineEndsBefore(position);
}

qint64 TextPositions::lineByteStart(qint64 line) const
{
    return textPosition(sci(Sci::SCI_POSITIONFROMLINE, firstDisplayLine(line)));
}

qint64 TextPositions::lineByteEnd(qint64 line) const
{
    return textPosition(sci(Sci::SCI_GETLINEENDPOSITION, lastDisplayLine(line)));
}

qint64 TextPositions::lineOfCharacter(qint64 characterPosition) const
{
    return lineOfDisplayLine(displayLineOfCharacter(characterPosition));
}

qint64 TextPositions::lineCharacterStart(qint64 line) const
{
    return displayLineCharacterStart(firstDisplayLine(line));
}

qint64 TextPositions::displayOfCharacter(qint64 characterPosition) const
{
    const qint64 last = this->characterPosition(textLength());
    const qint64 position = std::clamp<qint64>(characterPosition, 0, last);
    const qint64 line = displayLineOfCharacter(position);
    // Within a line no CR LF and no soft break lies before the position: its characters are
    // Scintilla's.
    return sci(Sci::SCI_POSITIONRELATIVE, sci(Sci::SCI_POSITIONFROMLINE, line),
               position - displayLineCharacterStart(line));
}

// Within a line, which may be megabytes long: Scintilla counts a byte at a time.
qint64 TextPositions::displayCharactersIn(qint64 start, qint64 end) const
{
    if (end <= start || !multiByte())
        return std::max<qint64>(end - start, 0);
    const QByteArrayView bytes = displayView(start, end);
    // Characters start at every byte but those that continue one; Scintilla counts a byte
    // that is no part of a valid character as one of its own.
    if (!isUtf8(bytes))
        return sci(Sci::SCI_COUNTCHARACTERS, start, end);
    return std::count_if(bytes.begin(), bytes.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

qint64 TextPositions::displayLineOfCharacter(qint64 characterPosition) const
{
    const qint64 line = characterIndex()
        ? sci(Sci::SCI_LINEFROMINDEXPOSITION, characterPosition, utf32Index)
        : sci(Sci::SCI_LINEFROMPOSITION, characterPosition);
    const qint64 extra = extraBefore(sci(Sci::SCI_GETTEXTLENGTH) + 1);
    if (extra == 0)
        return line;
    // Each position the text does not count moves a line one position back, so the position
    // lies at or after the line Scintilla counts to: the last line that starts at or before it.
    qint64 low = line;
    qint64 high = std::min<qint64>(sci(Sci::SCI_GETLINECOUNT) - 1, line + extra);
    while (low < high) {
        const qint64 middle = low + (high - low + 1) / 2;
        if (displayLineCharacterStart(middle) <= characterPosition)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

qint64 TextPositions::displayLineCharacterStart(qint64 displayLine) const
{
    const qint64 start = sci(Sci::SCI_POSITIONFROMLINE, displayLine);
    // The first line starts at 0 whatever the text holds: no index for a caret there.
    if (start == 0)
        return 0;
    const qint64 characters = characterIndex()
        ? sci(Sci::SCI_INDEXPOSITIONFROMLINE, displayLine, utf32Index)
        : start;
    return characters - extraBefore(start);
}
