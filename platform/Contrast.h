#pragma once

#include <QColor>

/// The least contrast ratio of text against its background that keeps it readable, and of a
/// picture's lines against theirs (WCAG 2, success criteria 1.4.3 and 1.4.11).
inline constexpr double TextContrast = 4.5;
inline constexpr double PictureContrast = 3.0;

/// The contrast ratio of two colours as WCAG 2 defines it: from 1 (none) to 21 (black on
/// white), the same either way round. Alpha is not looked at.
double contrastRatio(const QColor &a, const QColor &b);

/// `colour` where it stands out from `background` by `ratio` with half a point to spare;
/// otherwise the same hue made darker or lighter (whichever way gets further from the
/// background) just that much, or black or white where no shade of it will do. The room is
/// for the smoothed edges of thin letters and lines, which never reach the full colour.
QColor readableColour(const QColor &colour, const QColor &background, double ratio);

/// The colour `share` of the way from `from` to `to` (0: from, 1: to), channel by channel.
QColor blend(const QColor &from, const QColor &to, qreal share);
