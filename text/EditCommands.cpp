#include "EditCommands.h"

#include <QRegularExpression>

QString timeText(const QTime &time, const QLocale &locale)
{
    // The locale's long format is the one with seconds; its time zone is left out.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return locale.toString(time, format.trimmed());
}

QString dateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}
