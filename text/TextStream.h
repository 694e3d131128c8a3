#pragma once

#include "text/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>

class LegacyDecoder;

/// Decodes a file a piece at a time into exactly the text decodeText makes of it whole, so
/// that a large file is never held twice. The pieces are decoded on what the bytes so far
/// say (UTF-8, one kind of line break); when a later byte says otherwise (a byte that is not
/// UTF-8, a line break of another kind, a byte that is no text of the encoding found), what
/// was decoded is void and the file is read again from its start the other way. A UTF-16
/// file is not taken: it is decoded whole (decodedWhole).
class TextStreamDecoder
{
public:
    /// What the decoding assumes.
    struct Mode
    {
        /// UTF-8 (after a byte-order mark or not) until the bytes say otherwise; then
        /// Windows-1252 (a byte is a character) or a legacy encoding.
        TextEncoding encoding = TextEncoding::Utf8;
        bool literalBreaks = false; ///< the breaks are mixed: kept as they are
    };

    TextStreamDecoder() : TextStreamDecoder(Mode()) {}
    explicit TextStreamDecoder(Mode mode);
    ~TextStreamDecoder();

    /// The next piece of the file; the text it completes goes to `text`, which is cleared
    /// first. False when the file needs another mode: start again with mode(), and with the
    /// encoding found from notUtf8At() or another where notInEncoding().
    bool decode(QByteArrayView piece, QByteArray &text);
    /// The end of the file, after the last piece; the rest of the text goes to `text`.
    bool finish(QByteArray &text);
    Mode mode() const { return m_mode; }
    /// Where in the file the first character that is no UTF-8 starts, or -1.
    qint64 notUtf8At() const { return m_notUtf8At; }
    /// The bytes are no text of the mode's legacy encoding.
    bool notInEncoding() const { return m_notInEncoding; }
    /// The file's format, once finished.
    TextFormat format() const;

private:
    bool decodeBody(QByteArrayView body, QByteArray &text);
    bool decodeLegacyBody(QByteArrayView body, bool fold, QByteArray &text);
    bool settleBreaks(QByteArrayView body);
    void learnFirstBreak(QByteArrayView body);

    Mode m_mode{};
    std::unique_ptr<LegacyDecoder> m_legacy;
    // Bytes held back for the next piece: the start of a character, or a CR that a LF may
    // follow.
    QByteArray m_held;
    // A legacy body with its breaks folded, for the converter.
    QByteArray m_folded;
    qint64 m_read = 0;
    qint64 m_notUtf8At = -1;
    bool m_notInEncoding = false;
    bool m_bom = false;
    bool m_anyBreak = false;
    LineBreak m_firstBreak = TextFormat().lineBreak;
};

/// Where the decoded text goes: appended piece by piece; `startOver` drops all of it.
struct TextStreamSink
{
    std::function<void(QByteArrayView)> append;
    std::function<void()> startOver;
};

enum class StreamDecoding {
    Decoded,
    ReadFailed,
    /// The bytes are no text of the encoding chosen.
    NotInEncoding,
};

/// Reads a file through `read` (bytes into a buffer, 0 at its end, -1 on a failure) a piece
/// of `pieceSize` at a time and decodes it into `sink`; `rewind` goes back to its start. The
/// encoding is found as decodeText finds it, or is the one `chosen` (not UTF-16), in which
/// the file must be text. `format` receives the file's format.
StreamDecoding decodeTextStream(const std::function<qint64(char *, qint64)> &read,
                                const std::function<bool()> &rewind, const TextStreamSink &sink,
                                qsizetype pieceSize, TextFormat *format,
                                std::optional<TextEncoding> chosen = std::nullopt);

/// Follows the length of the lines of a text given a piece at a time, each piece at most
/// `longest` bytes: the editing control lays a line out whole, at several times its size in
/// memory and in time, so a file whose line is too long is refused before it is shown.
class LineLengthWatch
{
public:
    explicit LineLengthWatch(qint64 longest) : m_longest(longest) {}
    /// The next piece; false once a line is longer than allowed.
    bool fits(QByteArrayView piece);

private:
    qint64 m_longest;
    // The bytes of the line the last piece ended in.
    qint64 m_current = 0;
};
