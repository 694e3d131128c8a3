#pragma once

#include "text/TextFile.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

/// What the program knows of an encoding.
struct EncodingInfo
{
    TextEncoding encoding;
    /// As the user sees it: "Shift-JIS".
    const char *name;
    /// The languages or scripts it is for, empty for the Unicode ones.
    const char *region;
    /// ICU's converter for it, or null for those the program converts itself (UTF-8, UTF-16
    /// and Windows-1252).
    const char *converter;
    /// A name without blanks, for object names: "ShiftJis".
    const char *key;
};

/// Every encoding, in the order menus list them.
const QList<EncodingInfo> &encodings();
const EncodingInfo &encodingInfo(TextEncoding encoding);
/// "UTF-8", "UTF-16 LE with BOM", "Windows-1252".
QString encodingName(TextEncoding encoding);
/// The name with its languages: "Windows-1251 (Cyrillic)".
QString encodingCaption(TextEncoding encoding);

/// The encoding a file is read in: its byte-order mark, if any, is the file's own, so UTF-8
/// and UTF-16 are each one encoding to read in, with or without it.
TextEncoding readingEncoding(TextEncoding encoding);
/// The encodings a file can be read in (Reopen with Encoding), and written in (Save with
/// Encoding, where a byte-order mark is a choice).
QList<TextEncoding> readableEncodings();
QList<TextEncoding> writableEncodings();

bool isUtf16(TextEncoding encoding);
bool isBigEndian(TextEncoding encoding);
/// Converted by ICU: none of UTF-8, UTF-16 and Windows-1252.
bool isLegacy(TextEncoding encoding);

/// The encoding a name of the detector (uchardet) stands for, where the program has it; the
/// web's rule reads ISO-8859-1 as Windows-1252, which holds it.
std::optional<TextEncoding> encodingOfDetectorName(QByteArrayView name);

/// "LF", "CR LF", "CR".
QString lineBreakName(LineBreak lineBreak);
/// The kind a name stands for: "LF", "CR LF" or "CRLF", "CR", in any case.
std::optional<LineBreak> lineBreakOfName(QStringView name);
