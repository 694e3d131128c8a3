#pragma once

#include <QString>

/// The open command registered for the HTML file types (".HTM", ".HTML", ".SHTML", ".SHTM",
/// in that order) in the association store, or an empty text.
QString FindBrowserCommand();

/// The browser's program taken from that command: up to and including its last ".EXE",
/// ".BAT" or ".COM", else its first word; without quotes. Empty when there is no command.
QString GetBrowserPath();

/// Opens a link clicked in a document: in the browser, the link being its only argument;
/// without a browser, after asking, through the desktop's opener. Failures are reported to
/// the user in a box captioned "Execute file...".
void openLink(const QString &link);
