#pragma once

#include <QSize>

class QToolBar;

/// The property that holds the x at which a floating toolbar's buttons wrap to a further
/// row; 0 for one row.
inline constexpr char WrapWidthProperty[] = "floatWrapWidth";

/// A floating toolbar shows its buttons below its title, in rows where it has a wrap width; a
/// docked one in its line. A floating toolbar is sized to them.
void updateWrap(QToolBar *bar);

/// The size of a toolbar about to float, its title and rows made first, so that its window
/// opens in its final shape: a window manager may keep the first size of a window it has
/// taken on.
QSize wrappedFloatingSize(QToolBar *bar);

/// The wrap width of a floating toolbar whose buttons take more than one row; else 0.
int rowsWrapWidth(const QToolBar *bar);
