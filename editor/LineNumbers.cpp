/*
 * Numbers the lines in view by hand while the document contains soft breaks, and leaves the margin
 * to Scintilla otherwise. update() runs when content or vertical scroll changes and when the
 * buffer's text is replaced. It first settles which kind of margin is needed, then compares each
 * line's wanted number with the text already there and writes only the differences.
 */
#include "LineNumbers.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorLook.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

constexpr int lineNumberMargin = 0;
// Lines above and below the screen numbered as well, so that scrolling a line shows its number.
constexpr long marginLines = 2;

} // namespace

LineNumbers::LineNumbers(QsciScintilla *editor, const EditorLook &look, const EditorBuffer &buffer)
    : QObject(editor), m_editor(editor), m_look(look), m_buffer(buffer)
{
    // SCN_UPDATEUI also comes for a mere change of selection, which cannot alter a number, so
    // those are passed over.
    connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_V_SCROLL))
            update();
    });
    connect(&buffer, &EditorBuffer::replaced, this, &LineNumbers::update);
}

long LineNumbers::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void LineNumbers::update()
{
    const qint64 length = m_buffer.displayLength();
    const TextPositions &positions = m_buffer.positions();
    // nextSoftBreak() gives `length` when there is no soft break; document lines and text lines
    // then agree.
    const bool texts = m_look.lineNumbers() && positions.nextSoftBreak(0, length) < length;
    // Only the switch from one kind to the other sets the margin type and drops old texts; a
    // scroll within the same kind skips this.
    if (texts != m_texts) {
        m_texts = texts;
        sci(Sci::SCI_SETMARGINTYPEN, lineNumberMargin,
            texts ? Sci::SC_MARGIN_RTEXT : Sci::SC_MARGIN_NUMBER);
        if (!texts)
            sci(Sci::SCI_MARGINTEXTCLEARALL);
    }
    if (!texts)
        return;
    // Scintilla counts screen rows here, and a wrapped line takes several, so both ends of the
    // range are turned into document lines.
    const long firstRow = sci(Sci::SCI_GETFIRSTVISIBLELINE);
    const long first = std::max(0L, sci(Sci::SCI_DOCLINEFROMVISIBLE, firstRow) - marginLines);
    const long last = std::min(sci(Sci::SCI_GETLINECOUNT) - 1,
                               sci(Sci::SCI_DOCLINEFROMVISIBLE,
                                   firstRow + sci(Sci::SCI_LINESONSCREEN))
                                   + marginLines);
    for (long line = first; line <= last; ++line) {
        const long start = sci(Sci::SCI_POSITIONFROMLINE, line);
        const bool goesOn = start > 0 && positions.isSoftBreak(start - 1);
        const QByteArray number =
            goesOn ? QByteArray() : QByteArray::number(positions.lineOfDisplayLine(line) + 1);
        // Setting a text repaints the margin: only what changed.
        if (textOf(line) == number)
            continue;
        m_editor->SendScintilla(Sci::SCI_MARGINSETTEXT, line, number.constData());
        sci(Sci::SCI_MARGINSETSTYLE, line, Sci::STYLE_LINENUMBER);
    }
}

// Asks Scintilla twice: with a null pointer it gives only the length, then it fills a buffer of
// that size.
QByteArray LineNumbers::textOf(long displayLine) const
{
    QByteArray text(sci(Sci::SCI_MARGINGETTEXT, displayLine, 0), Qt::Uninitialized);
    m_editor->SendScintilla(Sci::SCI_MARGINGETTEXT, displayLine, text.data());
    return text;
}
