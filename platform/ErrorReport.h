#pragma once

#include <QString>

/// Shows an error nobody else handled: its text (a full stop added where it has none), the
/// application's title as caption, an error icon and OK. The program goes on afterwards.
void showErrorReport(const QString &text);
