/*
 * Carries page margins between the settings file, a page layout and a printer. One table of keys
 * serves both reading and writing, so the two cannot drift apart. What is read or written is the
 * wish as it stands; only withPrintMargins fits it to the paper and the printer.
 */
#include "PrintMargins.h"

#include "Profile.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

const QString PrintSection = QStringLiteral("Print");

struct MarginKey
{
    const char *key;
    int PrintMargins::*margin;
};

const MarginKey marginKeys[] = {
    {"LeftMargin", &PrintMargins::left},
    {"TopMargin", &PrintMargins::top},
    {"RightMargin", &PrintMargins::right},
    {"BottomMargin", &PrintMargins::bottom},
};

} // namespace

PrintMargins readPrintMargins(const QString &settingsFile)
{
    PrintMargins margins;
    for (const MarginKey &entry : marginKeys) {
        // -1 can't be a margin, so it marks a missing value: the default of 20 then stays, while a
        // stored 0 is taken.
        const int value = Profile::readInteger(settingsFile, PrintSection,
                                               QString::fromLatin1(entry.key), -1);
        if (value >= 0)
            margins.*entry.margin = value;
    }
    return margins;
}

void writePrintMargins(const QString &settingsFile, const PrintMargins &margins)
{
    QList<Profile::Entry> entries;
    for (const MarginKey &entry : marginKeys)
        entries.append({PrintSection, QString::fromLatin1(entry.key),
                        QString::number(margins.*entry.margin)});
    Profile::writeStrings(settingsFile, entries);
}

QPageLayout withPrintMargins(QPageLayout layout, const PrintMargins &margins)
{
    // Must come first, as the minimum margins, the paper's rectangle and setMargins all use the
    // layout's units.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    const QRectF paper = layout.fullRect();
    // A margin takes at most a third of the room the printer can print on, so that a third
    // is left for the text whatever both sides ask.
    const qreal across = std::max(0.0, paper.width() - least.left() - least.right()) / 3;
    // Kept from going negative, since std::clamp needs its lower bound not to exceed the upper.
    const qreal down = std::max(0.0, paper.height() - least.top() - least.bottom()) / 3;
    // On paper 210 mm wide with 5 mm unprintable on both sides, the room is 200 / 3, about 66.7: a
    // wish of 0 becomes 5, 20 stays, and 100 becomes about 71.7.
    const auto within = [](int wanted, qreal low, qreal room) {
        return std::clamp(qreal(wanted), low, low + room);
    };
    layout.setMargins({within(margins.left, least.left(), across),
                       within(margins.top, least.top(), down),
                       within(margins.right, least.right(), across),
                       within(margins.bottom, least.bottom(), down)});
    return layout;
}

PrintMargins printMarginsOf(const QPageLayout &layout)
{
    // A margin of 12.7 mm comes out as 13.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    return {int(std::lround(margins.left())), int(std::lround(margins.top())),
            int(std::lround(margins.right())), int(std::lround(margins.bottom()))};
}

void applyPrintMargins(QPrinter &printer, const PrintMargins &margins)
{
    printer.setPageLayout(withPrintMargins(printer.pageLayout(), margins));
}
