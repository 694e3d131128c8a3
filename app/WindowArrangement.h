#pragma once

#include <Qt>

class QMdiArea;

/// Lays the document windows that are neither minimised nor hidden out without overlap over
/// the whole area: bands one above the other (Qt::Vertical), or side by side.
void tileSubWindows(QMdiArea &area, Qt::Orientation bands);
/// Lines the minimised document windows up along the bottom of the area, left to right, in
/// as many rows as they need.
void arrangeIcons(QMdiArea &area);
