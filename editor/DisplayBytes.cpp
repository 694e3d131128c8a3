/*
 * Reads bytes out of the Scintilla document, either in place through pointers or as copies with
 * the soft breaks taken out. Callers with byte positions of the text come in through pieces, bytes
 * or foldedBytes, which map them to display positions with TextPositions before reading.
 */
#include "DisplayBytes.h"

#include "editor/TextPositions.h"

#include "text/TextFile.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

} // namespace

DisplayBytes::DisplayBytes(QsciScintillaBase &editor, const TextPositions &positions)
    : m_editor(editor),
      m_positions(positions)
{
}

long DisplayBytes::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

qint64 DisplayBytes::displayLength() const { return sci(Sci::SCI_GETTEXTLENGTH); }

QByteArray DisplayBytes::rawText() const
{
    const auto *data =
        static_cast<const char *>(m_editor.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray::fromRawData(data, displayLength());
}

QByteArrayView DisplayBytes::displayView(qint64 start, qint64 end) const
{
    return QByteArrayView(
        reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
        end - start);
}

qint64 DisplayBytes::longestDisplayLine() const
{
    qint64 longest = 0;
    for (qint64 line = 0; line < sci(Sci::SCI_GETLINECOUNT); ++line)
        longest = std::max<qint64>(longest, sci(Sci::SCI_GETLINEENDPOSITION, line)
                                                - sci(Sci::SCI_POSITIONFROMLINE, line));
    return longest;
}

QByteArray DisplayBytes::displayedBytes(qint64 start, qint64 end) const
{
    if (end <= start)
        return QByteArray();
    // SCI_GETTEXTRANGE also writes a closing NUL: for 5 to 8 it needs four bytes, of which chop
    // keeps three.
    QByteArray bytes(end - start + 1, Qt::Uninitialized);
    m_editor.SendScintilla(Sci::SCI_GETTEXTRANGE, long(start), long(end), bytes.data());
    bytes.chop(1);
    return withoutSoftBreaks(std::move(bytes));
}

QByteArray DisplayBytes::withoutSoftBreaks(QByteArray bytes) const
{
    // With literal breaks a CR belongs to the text and must stay.
    if (!m_positions.literalBreaks())
        bytes.removeIf([](char c) { return c == '\r'; });
    return bytes;
}

bool DisplayBytes::pieces(qint64 start, qint64 end,
                          const std::function<bool(QByteArrayView)> &read) const
{
    const qint64 stop = m_positions.displayEnd(end);
    for (qint64 at = m_positions.displayPosition(start); at < stop;) {
        const qint64 cut = m_positions.nextSoftBreak(at, stop);
        if (cut > at && !read(displayView(at, cut)))
            return false;
        // Steps over the one byte of the soft break. For "abc", a soft break and "def", read gets
        // 0 to 3 and then 4 to 7.
        at = cut + 1;
    }
    return true;
}

QByteArray DisplayBytes::bytes(qint64 start, qint64 end) const
{
    // Tested before the mapping, because at a soft break displayPosition lies after it and
    // displayEnd before it, which would turn an empty range around.
    if (end <= start)
        return QByteArray();
    return displayedBytes(m_positions.displayPosition(start), m_positions.displayEnd(end));
}

QByteArray DisplayBytes::foldedBytes(qint64 start, qint64 end) const
{
    QByteArray raw = bytes(start, end);
    // Without literal breaks each break is "\n" already.
    return m_positions.literalBreaks() ? withLfBreaks(std::move(raw)) : raw;
}
