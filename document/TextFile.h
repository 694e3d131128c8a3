#pragma once

#include <QByteArray>

/// How a text file's characters are stored.
enum class TextEncoding {
    Utf8,        ///< valid UTF-8 without a byte-order mark
    Utf8WithBom, ///< valid UTF-8 after a byte-order mark
    Windows1252, ///< anything else: one byte per character
};

/// The line break a file uses, taken from its first one.
enum class LineBreak { CrLf, Lf, Cr };

struct TextFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    LineBreak lineBreak = LineBreak::CrLf;
    bool operator==(const TextFormat &) const = default;
};

/// A file's bytes made ready for the editor: UTF-8 with "\n" for every line break.
struct DecodedText
{
    QByteArray utf8;
    TextFormat format;
};

/// Decodes a file's bytes. Nothing is lost: encodeText(decodeText(b)) gives b back for any
/// bytes whose line breaks are all alike.
DecodedText decodeText(const QByteArray &fileBytes);
/// The same, reusing the bytes' own buffer for the text where it can (UTF-8: line breaks are
/// folded in place), so that a large file is not held twice; the bytes are used up.
DecodedText decodeText(QByteArray &&fileBytes);

/// Encodes editor text ("\n" line breaks, UTF-8) for a file of the given format. A
/// character that the format's encoding cannot hold makes the whole text UTF-8 instead, so
/// no character is ever lost; `written`, when given, receives the format actually used.
QByteArray encodeText(const QByteArray &utf8, const TextFormat &format,
                      TextFormat *written = nullptr);
