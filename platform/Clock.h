#pragma once

#include <QDateTime>

/// The current local date and time; tests set a fixed one.
QDateTime currentDateTime();
/// Fixes the clock at `moment`; an invalid QDateTime goes back to the real clock.
void setFixedDateTime(const QDateTime &moment);
