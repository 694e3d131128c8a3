#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

/// How a file's characters are stored.
enum class TextEncoding {
    Utf8,           ///< valid UTF-8 without a byte-order mark
    Utf8WithBom,    ///< valid UTF-8 after a byte-order mark
    Windows1252,    ///< anything else: one byte per character
    Utf16LeWithBom, ///< UTF-16, low byte first, after a byte-order mark
    Utf16BeWithBom, ///< UTF-16, high byte first, after a byte-order mark
};

/// A kind of line break.
enum class LineBreak { CrLf, Lf, Cr };

/// The bytes of a line break of that kind.
QByteArrayView lineBreakBytes(LineBreak lineBreak);

struct TextFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    /// The file's first line break: the one every break is saved as, and the one new lines
    /// get when the breaks are mixed.
    LineBreak lineBreak = LineBreak::CrLf;
    /// The file's line breaks are not all alike. The text then holds each as it is in the
    /// file (CR LF, LF or CR), and they are saved as they are; otherwise the text holds "\n"
    /// for every break.
    bool mixedBreaks = false;
    bool operator==(const TextFormat &) const = default;
};

/// A file's bytes made ready for the editor: UTF-8, with line breaks as the format says.
struct DecodedText
{
    QByteArray utf8;
    TextFormat format;
};

/// Decodes a file's bytes. Nothing is lost, whatever the bytes: encodeText(decodeText(b))
/// gives b back. UTF-16 is taken as such only after its byte-order mark and where it comes
/// back byte for byte (an even length, no unpaired surrogate).
DecodedText decodeText(const QByteArray &fileBytes);
/// The same, reusing the bytes' own buffer for the text where it can (UTF-8: line breaks are
/// folded in place), so that a large file is not held twice; the bytes are used up.
DecodedText decodeText(QByteArray &&fileBytes);

/// Encodes editor text (UTF-8, line breaks as the format says) for a file of the given
/// format. A character that the format's encoding cannot hold makes the whole text UTF-8
/// instead, so no character is ever lost; `written`, when given, receives the format
/// actually used. Any bytes are taken: what is not UTF-8 is written as UTF-8, as it is.
QByteArray encodeText(QByteArrayView utf8, const TextFormat &format,
                      TextFormat *written = nullptr);

/// The most text encodeTextInPieces takes for one piece, give or take the rest of a
/// character.
constexpr qsizetype encodePieceSize = 1024 * 1024;

/// The same encoding handed to `sink` a piece at a time, so that no copy of a whole large
/// file is built; text that needs no change goes to the sink as it is, in one piece. Which
/// format is used is settled before the first piece, and `written` receives it then.
/// Returns false as soon as the sink does, true once the sink has taken every piece.
bool encodeTextInPieces(QByteArrayView utf8, const TextFormat &format,
                        const std::function<bool(QByteArrayView)> &sink,
                        TextFormat *written = nullptr);

/// The characters of Windows-1252 bytes in UTF-8, appended to `utf8`; every byte is one.
void appendWindows1252(QByteArrayView bytes, QByteArray &utf8);

/// True when every byte is below 0x80, each of them a character of its own.
bool isAscii(QByteArrayView bytes);

/// What one look at a text finds: whether it is ASCII throughout, and whether it holds a
/// NUL character (as binary files do and text files do not).
struct TextTraits
{
    bool ascii = true;
    bool nul = false;
};
TextTraits textTraits(QByteArrayView utf8);

/// The bytes with every CR LF and every lone CR as "\n".
QByteArray withLfBreaks(QByteArray bytes);
