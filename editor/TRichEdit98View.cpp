/*
 * Puts the look, line numbers, indentation, scroll bars and link marking around the editing
 * control, and passes view settings on to them. setUpView makes these helpers and needs m_editor
 * and m_buffer to exist already; methods such as setWordWrap and isLinkAt use the helpers
 * unchecked, so it has to run before them. Wrapping and the selection bar have no field here:
 * Scintilla's own settings are the state and are read back when asked for.
 */
#include "TRichEdit98.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorLook.h"
#include "editor/EditorScrollBars.h"
#include "editor/Indentation.h"
#include "editor/LineNumbers.h"
#include "editor/LinkMarker.h"

#include <Qsci/qsciscintilla.h>

#include <iterator>

// The editing control as a widget: how it looks and its links. Its selection and lines are in
// TRichEdit98.cpp, its events are EditorEvents'.

namespace {

using Sci = QsciScintillaBase;

constexpr int selectionBarMargin = 1;
constexpr int selectionBarWidth = 16;
constexpr int marginCount = 5;
constexpr int undoLimit = 50;

} // namespace

void TRichEdit98::setUpView()
{
    m_look = new EditorLook(m_editor);
    connect(m_look, &EditorLook::zoomRequested, this, &TRichEdit98::zoomRequested);
    m_lineNumbers = new LineNumbers(m_editor, *m_look, *m_buffer);
    m_indentation = std::make_unique<Indentation>(*m_editor, *m_buffer);
    connect(m_buffer, &EditorBuffer::replaced, this, [this] {
        m_indentation->applyToText();
        m_look->textReplaced();
    });

    m_buffer->undoSteps().setLimit(undoLimit);
    sci(Sci::SCI_SETPASTECONVERTENDINGS, 1);
    m_scrollBarsShown = new EditorScrollBars(*m_editor);
    sci(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_NONE);
    // The line numbers' margin, 0, is the look's.
    for (int margin = 1; margin < marginCount; ++margin)
        sci(Sci::SCI_SETMARGINWIDTHN, margin, 0);
    // A margin that is not click-sensitive selects whole lines when clicked.
    sci(Sci::SCI_SETMARGINTYPEN, selectionBarMargin, Sci::SC_MARGIN_BACK);
    sci(Sci::SCI_SETMARGINMASKN, selectionBarMargin, 0);
    sci(Sci::SCI_SETMARGINSENSITIVEN, selectionBarMargin, 0);
    // Has to follow the loop above, which sets margins 1 to 4 to width 0: margin 1 goes from 0 to
    // 16 here.
    setShowSelectionBar(true);
    setScrollBars(ScrollBars::Both);
    // The marker asks for text by displayed positions, so isLinkAt converts its position before
    // asking the marker.
    m_links = new LinkMarker(m_editor, *m_look, [this](long start, long end) {
        return m_buffer->displayedBytes(start, end);
    });
    connect(m_links, &LinkMarker::clicked, this, &TRichEdit98::urlClicked);
}

bool TRichEdit98::wordWrap() const
{
    return sci(Sci::SCI_GETWRAPMODE) != Sci::SC_WRAP_NONE;
}

void TRichEdit98::setWordWrap(bool wrap)
{
    sci(Sci::SCI_SETWRAPMODE, wrap ? Sci::SC_WRAP_WORD : Sci::SC_WRAP_NONE);
    m_scrollBarsShown->applyPolicy();
    // Other lines come into view without a scroll, known once the lines are (un)wrapped.
    m_links->updateAfterPaint();
}

void TRichEdit98::setScrollBars(ScrollBars bars)
{
    // The value itself is kept because the helper learns only whether it is Both.
    m_scrollBars = bars;
    m_scrollBarsShown->show(bars == ScrollBars::Both);
}

bool TRichEdit98::showSelectionBar() const
{
    // The width is the only record of the bar: 0 means hidden.
    return sci(Sci::SCI_GETMARGINWIDTHN, selectionBarMargin) > 0;
}

void TRichEdit98::setShowSelectionBar(bool show)
{
    sci(Sci::SCI_SETMARGINWIDTHN, selectionBarMargin, show ? selectionBarWidth : 0);
}

bool TRichEdit98::autoUrlDetect() const
{
    return m_links->isEnabled();
}

void TRichEdit98::setAutoUrlDetect(bool detect)
{
    m_links->setEnabled(detect);
}

bool TRichEdit98::isLinkAt(qint64 position) const
{
    // In a text of length 5, positions 0 to 4 go on to the marker; 5, the end, is no link.
    if (position < 0 || position >= m_buffer->length())
        return false;
    return m_links->isLinkAt(long(m_buffer->displayPosition(m_buffer->bytePosition(position))));
}

void TRichEdit98::applyViewSettings(const ViewSettings &settings)
{
    m_look->apply(settings);
    m_lineNumbers->update();
    m_indentation->apply(settings);
}

void TRichEdit98::takeFocus()
{
    m_editor->setFocus();
}

void TRichEdit98::repaintNow()
{
    // Unlike update(), this paints before it returns; the text is drawn on the viewport, not on
    // the scroll area around it.
    m_editor->viewport()->repaint();
}
