#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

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

/// The most text encodeTextInPieces takes for one piece (a character is never split).
constexpr qsizetype encodePieceSize = 1024 * 1024;

/// The same encoding handed to `sink` a piece at a time, so that no copy of a whole large
/// file is built; UTF-8 with LF line breaks goes to the sink as it is, in one piece. Which
/// format is used is settled before the first piece, and `written` receives it then.
/// Returns false as soon as the sink does, true once the sink has taken every piece.
bool encodeTextInPieces(QByteArrayView utf8, const TextFormat &format,
                        const std::function<bool(QByteArrayView)> &sink,
                        TextFormat *written = nullptr);
