#include "TRichEdit98.h"

#include <Qsci/qsciscintilla.h>

#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

// Upper Case and Lower Case as one undo step of the editing control's own. Scintilla would
// record a conversion of the whole text as a deletion and an insertion of all of it, and
// keep both copies for Redo after an Undo; the step here keeps a bit per byte while it
// stands and nothing but its ranges after Undo. It can stand on Scintilla's undo stack
// among the text's own steps because no byte moves.

namespace {

using Sci = QsciScintillaBase;

// The text is rewritten a piece at a time, so that no copy of a large selection is made.
constexpr qint64 casePieceSize = 1024 * 1024;

} // namespace

void TRichEdit98::convertSelectionCase(bool upper)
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
        return;
    // Steps that Undo left behind are gone from Scintilla's stack once nothing can be redone.
    if (!sci(Sci::SCI_CANREDO)) {
        std::erase_if(m_caseSteps, [](const auto &entry) { return entry.second.isUndone(); });
    }
    const int token = ++m_lastCaseStep;
    CaseConversion &step = m_caseSteps.emplace(token, CaseConversion(upper, ranges)).first->second;
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    m_editor->SendScintilla(Sci::SCI_ADDUNDOACTION, uintptr_t(token), 0L);
    rewriteCase(step, false);
    setReadOnly(readOnly);
    // What is selected now is the converted text.
    if (!sci(Sci::SCI_SELECTIONISRECTANGLE))
        selectRange(sci(Sci::SCI_GETANCHOR), sci(Sci::SCI_GETCURRENTPOS));
}

void TRichEdit98::caseStepReached(int step, bool undone)
{
    m_reachedCaseSteps.emplace_back(step, undone);
    // Scintilla's own Undo and Redo keys end here too: the change follows at once.
    QMetaObject::invokeMethod(this, [this] { applyReachedCaseSteps(); }, Qt::QueuedConnection);
}

void TRichEdit98::applyReachedCaseSteps()
{
    for (const auto &[token, undone] : std::exchange(m_reachedCaseSteps, {})) {
        const auto found = m_caseSteps.find(token);
        if (found == m_caseSteps.end())
            continue;
        const bool readOnly = isReadOnly();
        setReadOnly(false);
        rewriteCase(found->second, undone);
        setReadOnly(readOnly);
    }
}

void TRichEdit98::rewriteCase(CaseConversion &step, bool back)
{
    const bool rectangular = sci(Sci::SCI_SELECTIONISRECTANGLE) != 0;
    const long anchor = sci(rectangular ? Sci::SCI_GETRECTANGULARSELECTIONANCHOR : Sci::SCI_GETANCHOR);
    const long caret = sci(rectangular ? Sci::SCI_GETRECTANGULARSELECTIONCARET : Sci::SCI_GETCURRENTPOS);
    const long anchorSpace = sci(Sci::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    const long caretSpace = sci(Sci::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);

    m_rewritingCase = true;
    const bool collecting = sci(Sci::SCI_GETUNDOCOLLECTION) != 0;
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    QByteArray piece;
    qint64 offset = 0;
    for (const ByteRange &range : step.ranges()) {
        for (qint64 at = range.start; at < range.end;) {
            const qint64 size = std::min(casePieceSize, range.end - at);
            const auto *now = reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, at, size));
            piece.resize(size);
            std::memcpy(piece.data(), now, size_t(size));
            const bool changed = back ? step.revert(piece.data(), size, offset)
                                      : step.convert(piece.data(), size, offset);
            if (changed) {
                // Only the stretch from the first changed byte to the last: ASCII letters at
                // both ends, so no character is cut.
                qint64 first = 0;
                while (piece[first] == now[first])
                    ++first;
                qint64 last = size - 1;
                while (piece[last] == now[last])
                    --last;
                sci(Sci::SCI_SETTARGETRANGE, at + first, at + last + 1);
                m_editor->SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(last + 1 - first),
                                        piece.constData() + first);
            }
            at += size;
            offset += size;
        }
    }
    sci(Sci::SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
    m_rewritingCase = false;
    if (back)
        step.forget();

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
