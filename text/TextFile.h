#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

/// How a file's characters are stored. Encodings.h names them and tells which of them go
/// through a converter of ICU.
enum class TextEncoding {
    Utf8,           ///< valid UTF-8 without a byte-order mark
    Utf8WithBom,    ///< valid UTF-8 after a byte-order mark
    Windows1252,    ///< one byte per character, every byte one: what nothing else fits
    Utf16LeWithBom, ///< UTF-16, low byte first, after a byte-order mark
    Utf16BeWithBom, ///< UTF-16, high byte first, after a byte-order mark
    Utf16Le,        ///< UTF-16, low byte first, without a byte-order mark
    Utf16Be,        ///< UTF-16, high byte first, without a byte-order mark
    // The legacy encodings of other languages and scripts.
    Iso8859_1,
    Iso8859_15,
    Windows1250,
    Iso8859_2,
    Windows1251,
    Koi8R,
    Koi8U,
    Iso8859_5,
    Windows1253,
    Iso8859_7,
    Windows1254,
    Iso8859_9,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows874,
    ShiftJis,
    EucJp,
    Iso2022Jp,
    Gb18030,
    Big5,
    EucKr,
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
    LineBreak lineBreak = LineBreak::Lf;
    /// The file's line breaks are not all alike. The text then holds each as it is in the
    /// file (CR LF, LF or CR), and they are saved as they are; otherwise the text holds "\n"
    /// for every break.
    bool mixedBreaks = false;
    /// A text that does not end in a line break gets one when it is written (new documents,
    /// as the preference says); a file read keeps its end as it is.
    bool finalBreak = false;
    bool operator==(const TextFormat &) const = default;
};

/// A file's bytes made ready for the editor: UTF-8, with line breaks as the format says.
struct DecodedText
{
    QByteArray utf8;
    TextFormat format;
};

/// Decodes a file's bytes. Nothing is lost, whatever the bytes: encodeText(decodeText(b))
/// gives b back. UTF-16 is taken as such after its byte-order mark, or without one where its
/// NULs say so (utf16WithoutBom), and only where it comes back byte for byte (an even length,
/// no unpaired surrogate). Bytes that are no UTF-8 go to the detector, and are read in the
/// encoding it finds where that gives them back byte for byte; else one byte is one
/// character of Windows-1252.
DecodedText decodeText(const QByteArray &fileBytes);
/// The same, reusing the bytes' own buffer for the text where it can (UTF-8: line breaks are
/// folded in place), so that a large file is not held twice; the bytes are used up.
DecodedText decodeText(QByteArray &&fileBytes);
/// Decodes the bytes in the encoding the user chose: UTF-8 and UTF-16 after their own
/// byte-order mark or without; nothing when they are no text of it, or would not come back
/// byte for byte.
std::optional<DecodedText> decodeTextAs(const QByteArray &fileBytes, TextEncoding encoding);
/// Whether a file beginning with these bytes (the first detectionSampleSize of them, or all)
/// is UTF-16, which is decoded whole rather than streamed.
bool decodedWhole(QByteArrayView start);

/// A character the encoding cannot hold, and where it lies among the bytes of the text.
struct Unencodable
{
    qsizetype offset;
    char32_t character;
};
/// The first character of the UTF-8 text that the encoding cannot hold, if any.
std::optional<Unencodable> firstUnencodable(QByteArrayView utf8, TextEncoding encoding);

/// Encodes editor text (UTF-8, line breaks as the format says) for a file of the given
/// format, with a final break where the format asks for one and the text has none. A
/// character that the format's encoding cannot hold makes the whole text UTF-8 instead, so
/// no character is ever lost (the document asks the user before, see firstUnencodable);
/// `written`, when given, receives the format actually used. Any bytes are taken: what is
/// not UTF-8 is written as UTF-8, as it is.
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
