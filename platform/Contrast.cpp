/*
 * Measures how far two colours stand apart and shifts a colour until it stands out enough.
 * contrastRatio turns each colour into a luminance, for which channel undoes the sRGB curve, and
 * readableColour calls it for one shade after another. The functions keep no state.
 */
#include "Contrast.h"

#include <QtMath>

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : qPow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF())
        + 0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableColour(const QColor &colour, const QColor &background, double ratio)
{
    ratio += 0.5;
    if (contrastRatio(colour, background) >= ratio)
        return colour;
    const bool darker =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    const QColor hsl = colour.toHsl();
    // Lightness is stepped finely enough that the first shade that does is barely beyond it.
    constexpr int steps = 255;
    const int from = hsl.lightness();
    for (int step = 1; step <= steps; ++step) {
        // Going darker from 100, step 51 gives 100 - 5100 / 255 = 80; step 255 reaches 0, or 255
        // on the way up.
        const int lightness = darker ? from - (from * step) / steps
                                     : from + ((255 - from) * step) / steps;
        const QColor shade = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness,
                                             colour.alpha());
        if (contrastRatio(shade, background) >= ratio)
            return shade.toRgb();
    }
    QColor end = darker ? QColor(Qt::black) : QColor(Qt::white);
    end.setAlpha(colour.alpha());
    return end;
}

// The result is opaque, as the alpha of neither colour is carried over.
QColor blend(const QColor &from, const QColor &to, qreal share)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * share,
                            from.greenF() + (to.greenF() - from.greenF()) * share,
                            from.blueF() + (to.blueF() - from.blueF()) * share);
}
