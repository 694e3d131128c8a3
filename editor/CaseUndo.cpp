/*
 * Changes the case of the selected text in place and leaves a single token for it on Scintilla's
 * undo stack, the bytes being written while undo recording is off. convertSelection makes the step
 * and keeps it in m_steps under its token. When Undo or Redo reaches that token, stepReached notes
 * it, and applyReachedSteps rewrites the same ranges back or forth once the event loop comes
 * round. Both directions go through rewrite and rewriteBytes, which rely on a conversion leaving
 * the number of bytes as it is.
 */
#include "CaseUndo.h"

#include "editor/EditorBuffer.h"

#include <Qsci/qsciscintillabase.h>

#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

// The text is rewritten a piece at a time, so that no copy of a large selection is made.
constexpr qint64 casePieceSize = 1024 * 1024;

} // namespace

CaseUndo::CaseUndo(QsciScintillaBase &editor, EditorBuffer &buffer)
    : QObject(&editor), m_editor(editor), m_buffer(buffer)
{
    connect(&buffer, &EditorBuffer::stepReached, this, &CaseUndo::stepReached);
    // A new text has no undo history.
    connect(&buffer, &EditorBuffer::replaced, this, [this] {
        m_steps.clear();
        // A call of applyReachedSteps that is still queued then finds nothing to do in the new
        // text.
        m_reached.clear();
    });
    connect(&buffer, &EditorBuffer::undoFloorRaised, this, &CaseUndo::forgetUpTo);
}

void CaseUndo::forgetUpTo(qint64 floor)
{
    // Goes by the step's position, not its token: with a floor of 3, steps at 1 to 3 go and one at
    // 4 stays.
    std::erase_if(m_steps, [floor](const auto &entry) { return entry.second.position <= floor; });
}

long CaseUndo::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

bool CaseUndo::convertSelection(bool upper)
{
    QList<ByteRange> ranges;
    for (long i = 0; i < sci(Sci::SCI_GETSELECTIONS); ++i) {
        const long start = sci(Sci::SCI_GETSELECTIONNSTART, i);
        const long end = sci(Sci::SCI_GETSELECTIONNEND, i);
        if (end > start)
            ranges.append({start, end});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange &a, const ByteRange &b) { return a.start < b.start; });
    if (ranges.isEmpty())
        return false;
    // Steps that Undo left behind are gone from Scintilla's stack once nothing can be redone.
    if (!m_buffer.canRedo())
        std::erase_if(m_steps, [](const auto &entry) { return entry.second.conversion.isUndone(); });
    const int token = m_buffer.newStepToken();
    const bool readOnly = m_buffer.isReadOnly();
    m_buffer.setReadOnly(false);
    UndoSteps &steps = m_buffer.undoSteps();
    steps.separate();
    // The token goes on the stack alone: rewrite records none of its text changes, so Undo meets
    // one step.
    m_editor.SendScintilla(Sci::SCI_ADDUNDOACTION, uintptr_t(token), 0L);
    steps.addStep();
    CaseConversion &step =
        m_steps.emplace(token, Step{CaseConversion(upper, ranges), steps.position()})
            .first->second.conversion;
    rewrite(step, false);
    m_buffer.setReadOnly(readOnly);
    return true;
}

void CaseUndo::stepReached(int step, bool undone)
{
    m_reached.emplace_back(step, undone);
    // Scintilla's own Undo and Redo keys end here too: the change follows at once.
    QMetaObject::invokeMethod(this, [this] { applyReachedSteps(); }, Qt::QueuedConnection);
}

void CaseUndo::applyReachedSteps()
{
    // The list is taken whole, so a second queued call finds it empty. Its order is kept: an Undo
    // and then a Redo of token 5 in the same round revert the text, then convert it again.
    for (const auto &[token, undone] : std::exchange(m_reached, {})) {
        const auto found = m_steps.find(token);
        if (found == m_steps.end())
            continue;
        const bool readOnly = m_buffer.isReadOnly();
        m_buffer.setReadOnly(false);
        rewrite(found->second.conversion, undone);
        m_buffer.setReadOnly(readOnly);
    }
}

void CaseUndo::rewrite(CaseConversion &step, bool back)
{
    const bool rectangular = sci(Sci::SCI_SELECTIONISRECTANGLE) != 0;
    const long anchor = sci(rectangular ? Sci::SCI_GETRECTANGULARSELECTIONANCHOR : Sci::SCI_GETANCHOR);
    const long caret = sci(rectangular ? Sci::SCI_GETRECTANGULARSELECTIONCARET : Sci::SCI_GETCURRENTPOS);
    const long anchorSpace = sci(Sci::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    const long caretSpace = sci(Sci::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);

    m_rewriting = true;
    const bool collecting = sci(Sci::SCI_GETUNDOCOLLECTION) != 0;
    // If these replacements were recorded, they would become undo steps of their own beside the
    // token.
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    rewriteBytes(step, back);
    sci(Sci::SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
    m_rewriting = false;
    if (back)
        step.forget();

    // The positions read before the rewriting still fit, since no byte has moved.
    if (rectangular) {
        sci(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
        sci(Sci::SCI_SETRECTANGULARSELECTIONCARET, caret);
        sci(Sci::SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchorSpace);
        sci(Sci::SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caretSpace);
    } else {
        sci(Sci::SCI_SETSELECTION, caret, anchor);
        sci(Sci::SCI_SETSELECTIONNCARET, 0, caret);
    }
}

void CaseUndo::rewriteBytes(CaseConversion &step, bool back)
{
    QByteArray piece;
    qint64 offset = 0;
    for (const ByteRange &range : step.ranges()) {
        for (qint64 at = range.start; at < range.end;) {
            const qint64 size = std::min(casePieceSize, range.end - at);
            // This points into the document and holds only until the replacement below, so both
            // scans for changed bytes come before it.
            const char *now = m_buffer.displayView(at, at + size).data();
            piece.resize(size);
            std::memcpy(piece.data(), now, size_t(size));
            const bool changed = back ? step.revert(piece.data(), size, offset)
                                      : step.convert(piece.data(), size, offset);
            if (changed) {
                // Only the stretch from the first changed byte to the last: ASCII letters at
                // both ends, so no character is cut.
                qint64 first = 0;
                // Neither scan has a bound: both need at least one byte to differ when changed is
                // true. "Hello world!" made upper case gives first 1 and last 10, so ten bytes are
                // replaced.
                while (piece[first] == now[first])
                    ++first;
                qint64 last = size - 1;
                while (piece[last] == now[last])
                    --last;
                sci(Sci::SCI_SETTARGETRANGE, at + first, at + last + 1);
                m_editor.SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(last + 1 - first),
                                       piece.constData() + first);
            }
            at += size;
            // Counts selected bytes only, across the gaps: with ranges 10 to 14 and 30 to 33, the
            // second starts at offset 4, for convert and revert alike.
            offset += size;
        }
    }
}
