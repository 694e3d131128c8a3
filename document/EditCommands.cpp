/*
 * Helpers that work on their arguments alone: they change the case of ASCII letters and write a
 * time or date as a locale does.
 */
#include "EditCommands.h"

#include <QRegularExpression>

QString convertAsciiCase(const QString &text, bool upper)
{
    QString result = text;
    const char16_t from = upper ? u'a' : u'A';
    const int shift = upper ? -32 : 32;
    for (QChar &c : result) {
        // Only the 26 ASCII letters change: "a" (97) becomes "A" (65), while "ä" stays.
        if (c.unicode() >= from && c.unicode() <= from + 25)
            c = QChar(char16_t(c.unicode() + shift));
    }
    return result;
}

QString timeText(const QTime &time, const QLocale &locale)
{
    // The locale's long format is the one with seconds; its time zone is left out.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    // A blank keeps the parts on both sides of the zone apart; one left at an end is trimmed.
    format.replace(zone, QStringLiteral(" "));
    return locale.toString(time, format.trimmed());
}

QString dateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}
