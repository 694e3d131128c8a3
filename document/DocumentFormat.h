#pragma once

#include "text/TextFile.h"

#include <QString>

struct Settings;

/// The format a new document is saved in: UTF-8, the line breaks the preferences name, and
/// a line break at the end of its text where they ask for one.
TextFormat newDocumentFormat(const Settings &settings);

/// The line breaks as the user sees them: "LF", "CR LF", "CR", or "Mixed" for a file with
/// breaks of more than one kind.
QString lineBreaksText(const TextFormat &format);
/// The status bar's fifth panel: "UTF-8 · LF".
QString formatPanelText(const TextFormat &format);

/// The question before a save in an encoding that cannot hold the text: the document's
/// name, the encoding, the first character it cannot hold and its line (from 1).
QString unencodableQuestion(const QString &name, TextEncoding encoding, char32_t character,
                            qint64 line);
