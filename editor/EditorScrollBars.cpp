#include "EditorScrollBars.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// The room the horizontal bar is widened by beyond the widest line seen: about 16 characters.
constexpr char scrollWidthRoom[] = "abcdefghijklmnop";

} // namespace

EditorScrollBars::EditorScrollBars(QsciScintilla &editor) : QObject(&editor), m_editor(editor)
{
    sci(Sci::SCI_SETSCROLLWIDTH, m_scrollWidth);
    sci(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    // A paint that finds a line wider than the scroll width takes the new width, but
    // Scintilla widens the bar only by a timer 50 ms later, and repaints the whole view then:
    // a key on a line wider than the view was fully shown three frames late. Applied once
    // the paint is over, that repaint follows the key's own at once.
    connect(&editor, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (sci(Sci::SCI_GETSCROLLWIDTH) != m_scrollWidth)
            QMetaObject::invokeMethod(this, &EditorScrollBars::applyScrollWidth,
                                      Qt::QueuedConnection);
    });
}

long EditorScrollBars::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void EditorScrollBars::show(bool horizontal)
{
    m_horizontal = horizontal;
    sci(Sci::SCI_SETHSCROLLBAR, horizontal ? 1 : 0);
    sci(Sci::SCI_SETVSCROLLBAR, 1);
    applyPolicy();
}

void EditorScrollBars::applyPolicy()
{
    m_editor.setHorizontalScrollBarPolicy(m_horizontal ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    m_editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// A new width repaints the whole view, which lays out every line in it again: with room for
// a few more words, the next keys on the line repaint only the line. Scintilla goes on
// tracking from the width given.
void EditorScrollBars::applyScrollWidth()
{
    const long found = sci(Sci::SCI_GETSCROLLWIDTH);
    if (found == m_scrollWidth)
        return;
    const long room =
        m_editor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, scrollWidthRoom);
    m_scrollWidth = found + std::max(1L, room);
    sci(Sci::SCI_SETSCROLLWIDTH, m_scrollWidth);
}
