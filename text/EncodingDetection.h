#pragma once

#include "text/TextFile.h"

#include <QByteArrayView>

#include <optional>

/// How much of a file the detector is given at the most, from the first byte that is no
/// UTF-8 on (the ASCII before it says nothing).
constexpr qsizetype detectionSampleSize = 64 * 1024;

/// The encoding of a file whose bytes are no UTF-8, as far as the detector (uchardet) can
/// tell from `sample`; Windows-1252 where it is unsure: the sample holds NUL bytes (a binary
/// file), too few bytes above 0x7F to go by, nothing the program knows is found, or the
/// one found reads the sample as Windows-1252 does. Whether the whole file is text of the
/// encoding found is the decoder's to see.
TextEncoding detectLegacyEncoding(QByteArrayView sample);

/// UTF-16 without a byte-order mark, told from the start of a file: a NUL byte in every few
/// characters, all of them on one side of the pairs (the high byte of Latin, Greek, Cyrillic
/// letters, of spaces and line breaks), and nearly every character one that text holds.
std::optional<TextEncoding> utf16WithoutBom(QByteArrayView start);
