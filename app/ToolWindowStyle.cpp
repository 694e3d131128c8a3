/*
 * Measures and paints toolbars according to one dynamic property on the bar and to whether the bar
 * is movable. setFloatingLook writes the property and the style's overrides read it through
 * hasFloatingLook, so the metrics, the handle's rectangle and its painting change together. Cases
 * without a branch here go to QProxyStyle. titleHeight derives the strip's height from the bar's
 * font, the same one its caption is painted in.
 */
#include "ToolWindowStyle.h"

#include "platform/Contrast.h"

#include <QLayout>
#include <QPainter>
#include <QStyleOption>
#include <QToolBar>

namespace {

const char *const FloatingLookProperty = "floatingLook";

const QToolBar *toolBarOf(const QWidget *widget)
{
    return qobject_cast<const QToolBar *>(widget);
}

bool hasFloatingLook(const QToolBar *bar)
{
    // A null bar, or one whose property was never set, counts as docked.
    return bar && bar->property(FloatingLookProperty).toBool();
}

} // namespace

int ToolWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                 const QWidget *widget) const
{
    const QToolBar *bar = toolBarOf(widget);
    switch (metric) {
    case PM_ToolBarHandleExtent:
        // The floating handle takes no room at the side because subElementRect lays it across the
        // top instead.
        return hasFloatingLook(bar) ? 0 : 9;
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemMargin:
        // A toolbar that stays where it is (the tab band) has no frame around its contents.
        return bar && !bar->isMovable() ? 0 : 1;
    case PM_ToolBarItemSpacing:
        return 0;
    case PM_ToolBarSeparatorExtent:
        return 6;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ToolWindowStyle::subElementRect(SubElement element, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const QToolBar *bar = toolBarOf(widget);
    // The strip starts at the top left corner and spans the full width. With a font 16 pixels high
    // it is 16 + 4 = 20 pixels tall.
    if (element == SE_ToolBarHandle && hasFloatingLook(bar))
        return QRect(0, 0, option->rect.width(), titleHeight(bar));
    return QProxyStyle::subElementRect(element, option, widget);
}

void ToolWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const
{
    const QToolBar *bar = toolBarOf(widget);
    if (element != PE_IndicatorToolBarHandle || !hasFloatingLook(bar)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The title strip, in the colours of a selection, its caption standing out from it.
    const QColor strip = option->palette.color(QPalette::Highlight);
    painter->save();
    painter->fillRect(option->rect, strip);
    painter->setPen(readableColour(option->palette.color(QPalette::HighlightedText), strip,
                                   TextContrast));
    painter->setFont(bar->font());
    // Four pixels stay free at each end: a strip 100 wide leaves 92 for the caption, and a longer
    // one is elided.
    const QRect text = option->rect.adjusted(4, 0, -4, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(bar->windowTitle(), Qt::ElideRight,
                                                        text.width()));
    painter->restore();
}

void ToolWindowStyle::drawControl(ControlElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const QToolBar *bar = toolBarOf(widget);
    if (element == CE_ToolBar && bar && !bar->isMovable()) {
        painter->fillRect(option->rect, option->palette.window());
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int titleHeight(const QToolBar *bar)
{
    return bar->fontMetrics().height() + 4;
}

void setFloatingLook(QToolBar *bar, bool floating)
{
    // The menu bar window never floats: while it is dragged it keeps its docked look.
    bar->setProperty(FloatingLookProperty, (floating || bar->isWindow()) && bar->isFloatable());
    // The layout caches its size hint, so it must be invalidated before updateGeometry has the
    // bar's surroundings ask for the hint again.
    bar->layout()->invalidate();
    bar->updateGeometry();
}
