/*
 * Places the windows of an MDI area by going through them in creation order and computing each
 * position from the viewport's size. Tiling skips minimised windows and arranging icons takes only
 * those, so the two don't move the same windows.
 */
#include "WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void tileSubWindows(QMdiArea &area, Qt::Orientation bands)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized() && !window->isHidden())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect space = area.viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        // A maximised window goes back to normal first, so that the geometry set below applies to
        // a normal window.
        if (window->isMaximized())
            window->showNormal();
        if (bands == Qt::Vertical) {
            // Taking each size as the difference of two edges spreads the rounding: a height of
            // 100 for three windows gives 33, 33 and 34, with no gap left.
            const int top = space.height() * i / count;
            window->setGeometry(0, top, space.width(), space.height() * (i + 1) / count - top);
        } else {
            const int left = space.width() * i / count;
            window->setGeometry(left, 0, space.width() * (i + 1) / count - left, space.height());
        }
    }
}

void arrangeIcons(QMdiArea &area)
{
    const QRect space = area.viewport()->rect();
    int left = 0;
    // QRect::bottom() is the last row inside the rectangle, so one more gives the edge.
    int bottom = space.bottom() + 1;
    for (QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize icon = window->size();
        // The test for left keeps an icon wider than the area from leaving an empty row below it.
        if (left > 0 && left + icon.width() > space.width()) {
            left = 0;
            bottom -= icon.height();
        }
        window->move(left, bottom - icon.height());
        left += icon.width();
    }
}
