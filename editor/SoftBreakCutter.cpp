#include "SoftBreakCutter.h"

#include "editor/EditorBuffer.h"
#include "text/LineCutter.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

} // namespace

long SoftBreakCutter::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

void SoftBreakCutter::replace(qint64 start, qint64 end, const QByteArray &bytes)
{
    sci(Sci::SCI_SETTARGETRANGE, start, end);
    m_editor.SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    cutLines(start, start + bytes.size());
}

// Sets the soft breaks of the document's lines from start to end where the line cutter wants
// them: the bytes of the text stay as they are.
void SoftBreakCutter::cutLines(qint64 start, qint64 end)
{
    if (m_buffer.literalBreaks())
        return;
    const TextPositions &positions = m_buffer.positions();
    const qint64 first = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_LINEFROMPOSITION, start));
    qint64 last = sci(Sci::SCI_GETLINEENDPOSITION, sci(Sci::SCI_LINEFROMPOSITION, end));
    // A soft break after a line break is no cut: an empty row.
    if (last > 0 && positions.isSoftBreak(last) && m_buffer.displayView(last - 1, last)[0] == '\n')
        ++last;
    const qint64 textStart = m_buffer.textPosition(first);
    std::vector<qint64> wanted;
    qint64 offset = 0;
    const LineCutter::Output out{[&](QByteArrayView piece) { offset += piece.size(); },
                                 [&] { wanted.push_back(offset); }};
    LineCutter cutter;
    m_buffer.pieces(textStart, m_buffer.textPosition(last), [&](QByteArrayView piece) {
        cutter.add(piece, out);
        return true;
    });
    cutter.finish(out);
    // The soft breaks there now, by their place in the text and in the document.
    std::vector<std::pair<qint64, qint64>> held;
    for (qint64 at = positions.nextSoftBreak(first, last); at < last;
         at = positions.nextSoftBreak(at + 1, last))
        held.emplace_back(m_buffer.textPosition(at) - textStart, at);
    // From the end, so that the places before stay where they are.
    auto h = held.rbegin();
    for (auto w = wanted.rbegin(); w != wanted.rend() || h != held.rend();) {
        if (h != held.rend() && (w == wanted.rend() || h->first > *w)) {
            sci(Sci::SCI_DELETERANGE, h->second, 1);
            ++h;
        } else if (h == held.rend() || *w > h->first) {
            const auto before = std::lower_bound(held.begin(), held.end(), std::pair(*w, qint64(0)));
            m_editor.SendScintilla(Sci::SCI_INSERTTEXT,
                                   static_cast<unsigned long>(first + *w + (before - held.begin())),
                                   "\r");
            ++w;
        } else {
            // One break is wanted here: any more go.
            for (++h; h != held.rend() && h->first == *w; ++h)
                sci(Sci::SCI_DELETERANGE, h->second, 1);
            ++w;
        }
    }
}
