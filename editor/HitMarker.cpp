#include "HitMarker.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorColours.h"
#include "editor/EditorLook.h"
#include "editor/ShownLines.h"
#include "text/TextMatcher.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// Link marking has the first two of the container's indicators.
constexpr int hitIndicator = Sci::INDIC_CONTAINER + 2;
constexpr long hitMarginLines = 2;
// Of long lines only so much around the screen is searched.
constexpr long hitReach = 256 * 1024;
constexpr long leadIn = 256;

} // namespace

HitMarker::HitMarker(QsciScintilla *editor, EditorLook &look, EditorBuffer &buffer)
    : QObject(editor), m_editor(editor), m_buffer(buffer)
{
    sci(Sci::SCI_INDICSETSTYLE, hitIndicator, Sci::INDIC_STRAIGHTBOX);
    look.colourIndicator(hitIndicator, IndicatorColour::SearchHit);
    sci(Sci::SCI_INDICSETALPHA, hitIndicator, SearchHitAlpha);
    sci(Sci::SCI_INDICSETOUTLINEALPHA, hitIndicator, SearchHitAlpha);
    sci(Sci::SCI_INDICSETUNDER, hitIndicator, 1);
}

HitMarker::~HitMarker() = default;

long HitMarker::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void HitMarker::mark(const SearchRequest &request)
{
    auto matcher = std::make_unique<TextMatcher>(request, m_buffer.literalBreaks());
    if (!matcher->isValid()) {
        clear();
        return;
    }
    m_matcher = std::move(matcher);
    update();
}

void HitMarker::clear()
{
    m_matcher.reset();
    unmark();
}

void HitMarker::unmark()
{
    const long length = sci(Sci::SCI_GETTEXTLENGTH);
    const long start = std::min(m_markedStart, length);
    sci(Sci::SCI_SETINDICATORCURRENT, hitIndicator);
    sci(Sci::SCI_INDICATORCLEARRANGE, start, std::min(m_markedEnd, length) - start);
    m_markedStart = m_markedEnd = 0;
}

void HitMarker::update()
{
    if (!m_matcher)
        return;
    const LineRange lines = shownLines(*m_editor, hitMarginLines);
    const long firstRow = sci(Sci::SCI_GETFIRSTVISIBLELINE);
    const long shown = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_DOCLINEFROMVISIBLE, firstRow));
    const long start = std::max(sci(Sci::SCI_POSITIONFROMLINE, lines.first), shown - hitReach);
    const long end = std::min(sci(Sci::SCI_GETLINEENDPOSITION, lines.last), start + 2 * hitReach);
    unmark();
    m_markedStart = start;
    m_markedEnd = end;
    sci(Sci::SCI_SETINDICATORCURRENT, hitIndicator);
    sci(Sci::SCI_SETINDICATORVALUE, 1);
    // A part of the text around the range, enough for a look behind and at the next
    // character: asking for the whole text would move Scintilla's gap to its end, which costs
    // a keystroke in a large text dearly.
    // The text's own bytes, without the view's soft breaks: a hit may lie across one.
    const qint64 textStart = m_buffer.textPosition(start);
    const qint64 sliceStart = std::max<qint64>(0, textStart - leadIn);
    const qint64 sliceEnd = std::min(m_buffer.byteLength(), m_buffer.textPosition(end) + 4);
    const QByteArray slice = m_buffer.bytes(sliceStart, sliceEnd);
    m_matcher->findAll([&slice] { return QByteArrayView(slice); }, textStart - sliceStart,
                       m_buffer.textPosition(end) - sliceStart,
                       [this, sliceStart](const TextHit &hit, QByteArrayView) {
                           if (hit.length <= 0)
                               return;
                           const qint64 from = m_buffer.displayPosition(sliceStart + hit.start);
                           const qint64 to = m_buffer.displayEnd(sliceStart + hit.end());
                           sci(Sci::SCI_INDICATORFILLRANGE, long(from), long(to - from));
                       });
}

bool HitMarker::isMarkedAt(qint64 position) const
{
    return sci(Sci::SCI_INDICATORVALUEAT, hitIndicator, long(position)) != 0;
}
