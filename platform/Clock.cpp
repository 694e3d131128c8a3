/*
 * Returns the real local time unless a valid fixed moment is set.
 */
#include "Clock.h"

namespace {
QDateTime fixedMoment;
}

QDateTime currentDateTime()
{
    return fixedMoment.isValid() ? fixedMoment : QDateTime::currentDateTime();
}

void setFixedDateTime(const QDateTime &moment) { fixedMoment = moment; }
