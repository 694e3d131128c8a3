#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

/// A time with hours, minutes and seconds in the locale's own order and clock, without a
/// time zone.
QString timeText(const QTime &time, const QLocale &locale);
/// A date in the locale's short format.
QString dateText(const QDate &date, const QLocale &locale);
