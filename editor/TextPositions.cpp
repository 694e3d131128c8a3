#include "TextPositions.h"

#include "text/TextFile.h"
#include "text/Utf8Validation.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArrayView>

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

void TextPositions::reset(qint64 length, bool literalBreaks, bool needsIndex)
{
    m_literalBreaks = literalBreaks;
    m_crLfPairs.reset(length);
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
    if (m_literalBreaks)
        m_crLfPairs.inserting(position, length);
}

void TextPositions::deleting(qint64 position, qint64 length)
{
    indexPendingInsertion();
    if (m_literalBreaks)
        m_crLfPairs.deleting(position, length);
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
    const auto *bytes = reinterpret_cast<const char *>(
        sci(Sci::SCI_GETRANGEPOINTER, inserted.start, length));
    if (!bytes || !isAscii(QByteArrayView(bytes, length)))
        m_indexOwed = true;
}

qint64 TextPositions::bytePosition(qint64 characterPosition) const
{
    const qint64 end = sci(Sci::SCI_GETTEXTLENGTH);
    const qint64 position = std::clamp<qint64>(characterPosition, 0, this->characterPosition(end));
    const qint64 line = lineOfCharacter(position);
    // Within a line no CR LF lies before the position: its characters are Scintilla's.
    return sci(Sci::SCI_POSITIONRELATIVE, sci(Sci::SCI_POSITIONFROMLINE, line),
               position - lineCharacterStart(line));
}

qint64 TextPositions::characterPosition(qint64 bytePosition) const
{
    const qint64 line = sci(Sci::SCI_LINEFROMPOSITION, bytePosition);
    return lineCharacterStart(line)
           + charactersIn(sci(Sci::SCI_POSITIONFROMLINE, line), bytePosition);
}

// Within a line, which may be megabytes long: Scintilla counts a byte at a time.
qint64 TextPositions::charactersIn(qint64 start, qint64 end) const
{
    if (end <= start || !multiByte())
        return std::max<qint64>(end - start, 0);
    const QByteArrayView bytes(
        reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
        end - start);
    // Characters start at every byte but those that continue one; Scintilla counts a byte
    // that is no part of a valid character as one of its own.
    if (!isUtf8(bytes))
        return sci(Sci::SCI_COUNTCHARACTERS, start, end);
    return std::count_if(bytes.begin(), bytes.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

qint64 TextPositions::lineOfCharacter(qint64 characterPosition) const
{
    const qint64 line = characterIndex()
        ? sci(Sci::SCI_LINEFROMINDEXPOSITION, characterPosition, utf32Index)
        : sci(Sci::SCI_LINEFROMPOSITION, characterPosition);
    if (!m_literalBreaks)
        return line;
    // Each CR LF before a line moves it one position back, so it lies at or after the line
    // Scintilla counts to: the last line that starts at or before the position.
    qint64 low = line;
    qint64 high = sci(Sci::SCI_GETLINECOUNT) - 1;
    while (low < high) {
        const qint64 middle = low + (high - low + 1) / 2;
        if (lineCharacterStart(middle) <= characterPosition)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

qint64 TextPositions::lineCharacterStart(qint64 line) const
{
    const qint64 start = sci(Sci::SCI_POSITIONFROMLINE, line);
    // The first line starts at 0 whatever the text holds: no index for a caret there.
    if (start == 0)
        return 0;
    const qint64 characters = characterIndex()
        ? sci(Sci::SCI_INDEXPOSITIONFROMLINE, line, utf32Index)
        : start;
    return characters - crLfPairsBefore(start);
}

// A CR LF is two characters to Scintilla and one position to the program.
qint64 TextPositions::crLfPairsBefore(qint64 bytePosition) const
{
    if (!m_literalBreaks)
        return 0;
    return m_crLfPairs.before(bytePosition, [this](qint64 start, qint64 end) {
        return QByteArrayView(
            reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
            end - start);
    });
}
