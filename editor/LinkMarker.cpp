#include "LinkMarker.h"

#include "editor/EditorLook.h"
#include "editor/ShownLines.h"
#include "text/LinkDetector.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

// Two indicators over the same ranges: the text's colour and its underline. The underline
// looks different under the mouse, which is what makes Scintilla show the hand pointer there.
constexpr int linkTextIndicator = Sci::INDIC_CONTAINER;
constexpr int linkLineIndicator = Sci::INDIC_CONTAINER + 1;
// Lines above and below the screen examined as well, so that scrolling a line shows its links.
constexpr long linkMarginLines = 2;
// Of a line longer than this only what is on the screen is examined, give or take the length
// of a long link.
constexpr long longLine = 16 * 1024;
constexpr long linkReach = 2 * 1024;

} // namespace

LinkMarker::LinkMarker(QsciScintilla *editor, EditorLook &look, TextRange textRange)
    : QObject(editor), m_editor(editor), m_textRange(std::move(textRange))
{
    sci(Sci::SCI_INDICSETSTYLE, linkTextIndicator, Sci::INDIC_TEXTFORE);
    look.colourIndicator(linkTextIndicator, IndicatorColour::Link);
    sci(Sci::SCI_INDICSETSTYLE, linkLineIndicator, Sci::INDIC_PLAIN);
    sci(Sci::SCI_INDICSETHOVERSTYLE, linkLineIndicator, Sci::INDIC_PLAIN);
    look.colourIndicator(linkLineIndicator, IndicatorColour::Link, IndicatorColour::HoveredLink);
    connect(editor, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (std::exchange(m_afterPaint, false))
            update();
    });
    editor->viewport()->installEventFilter(this);
}

long LinkMarker::sci(unsigned int message, long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

void LinkMarker::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        update();
    else
        clear();
}

bool LinkMarker::isLinkAt(long position) const
{
    return sci(Sci::SCI_INDICATORVALUEAT, linkLineIndicator, position) != 0;
}

void LinkMarker::update()
{
    if (!m_enabled)
        return;
    const LineRange lines = shownLines(*m_editor, linkMarginLines);
    for (long line = lines.first; line <= lines.last; ++line)
        markLine(line);
}

// Sets the link indicators of a line anew, unless they are right already: changing them costs
// a repaint.
void LinkMarker::markLine(long line)
{
    long start = sci(Sci::SCI_POSITIONFROMLINE, line);
    long end = sci(Sci::SCI_GETLINEENDPOSITION, line);
    if (end - start > longLine) {
        // The part of the line on the screen, in rows when wrapped.
        const QWidget *viewport = m_editor->viewport();
        long left = sci(Sci::SCI_GETMARGINLEFT);
        for (long margin = 0; margin < sci(Sci::SCI_GETMARGINS); ++margin)
            left += sci(Sci::SCI_GETMARGINWIDTHN, margin);
        const long top = std::max(0L, sci(Sci::SCI_POINTYFROMPOSITION, 0, start));
        const long bottom = std::min(long(viewport->height()) - 1,
                                     sci(Sci::SCI_POINTYFROMPOSITION, 0, end));
        const long shownStart = sci(Sci::SCI_POSITIONFROMPOINT, left, top);
        const long shownEnd = sci(Sci::SCI_POSITIONFROMPOINT, viewport->width(), bottom);
        start = std::max(start, shownStart - linkReach);
        end = std::min(end, std::max(shownStart, shownEnd) + linkReach);
    }
    QByteArray piece = m_textRange(start, end);
    // A piece cut out of a line begins and ends at blanks, so that no link is cut in two.
    if (start > sci(Sci::SCI_POSITIONFROMLINE, line)) {
        if (const qsizetype blank = piece.indexOf(' '); blank >= 0 && blank < linkReach) {
            piece.remove(0, blank + 1);
            start += blank + 1;
        }
    }
    if (end < sci(Sci::SCI_GETLINEENDPOSITION, line)) {
        if (const qsizetype blank = piece.lastIndexOf(' '); blank > piece.size() - linkReach) {
            piece.truncate(blank);
            end = start + blank;
        }
    }
    const QList<LinkRange> links = findLinks(piece);

    bool same = true;
    qsizetype next = 0;
    for (long position = start; position < end && same;) {
        const long runEnd = std::min(end, sci(Sci::SCI_INDICATOREND, linkLineIndicator, position));
        if (runEnd <= position)
            break;
        if (sci(Sci::SCI_INDICATORVALUEAT, linkLineIndicator, position) != 0) {
            same = next < links.size() && links[next].start == position - start
                   && links[next].length == runEnd - position;
            ++next;
        }
        position = runEnd;
    }
    if (same && next == links.size())
        return;

    for (const int indicator : {linkTextIndicator, linkLineIndicator}) {
        sci(Sci::SCI_SETINDICATORCURRENT, indicator);
        sci(Sci::SCI_INDICATORCLEARRANGE, start, end - start);
        // Neighbouring links get different values, so that each is a run of its own.
        for (qsizetype i = 0; i < links.size(); ++i) {
            sci(Sci::SCI_SETINDICATORVALUE, 1 + i % 2);
            sci(Sci::SCI_INDICATORFILLRANGE, start + links[i].start, links[i].length);
        }
    }
}

void LinkMarker::clear()
{
    for (const int indicator : {linkTextIndicator, linkLineIndicator}) {
        sci(Sci::SCI_SETINDICATORCURRENT, indicator);
        sci(Sci::SCI_INDICATORCLEARRANGE, 0, sci(Sci::SCI_GETTEXTLENGTH));
    }
}

// The position of the linked character under a point of the viewport, or -1.
long LinkMarker::linkAtPoint(const QPoint &point) const
{
    if (!m_enabled)
        return -1;
    const long position = sci(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, point.x(), point.y());
    if (position < 0 || sci(Sci::SCI_INDICATORVALUEAT, linkLineIndicator, position) == 0)
        return -1;
    return position;
}

bool LinkMarker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A double click selects rather than opens.
            m_pressed = event->type() == QEvent::MouseButtonPress
                                && mouse->button() == Qt::LeftButton
                            ? linkAtPoint(mouse->position().toPoint())
                            : -1;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const long pressed = std::exchange(m_pressed, -1);
            if (mouse->button() == Qt::LeftButton && pressed >= 0
                && linkAtPoint(mouse->position().toPoint()) == pressed) {
                const QString url = QString::fromUtf8(
                    m_textRange(sci(Sci::SCI_INDICATORSTART, linkLineIndicator, pressed),
                                sci(Sci::SCI_INDICATOREND, linkLineIndicator, pressed)));
                // After the control has taken the release: opening the link may ask the user.
                if (url.size() > 1) {
                    QMetaObject::invokeMethod(
                        this, [this, url] { emit clicked(url); }, Qt::QueuedConnection);
                }
            }
            break;
        }
        case QEvent::Resize:
            m_afterPaint = true;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
