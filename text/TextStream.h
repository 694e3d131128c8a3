#pragma once

#include "text/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

/// Decodes a file a piece at a time into exactly the text decodeText makes of it whole, so
/// that a large file is never held twice. The pieces are decoded on what the bytes so far
/// say (UTF-8, one kind of line break); when a later byte says otherwise (a byte that is not
/// UTF-8, a line break of another kind), what was decoded is void and the file is read
/// again from its start the other way. A file with a UTF-16 byte-order mark is not taken:
/// it is decoded whole.
class TextStreamDecoder
{
public:
    /// What the decoding assumes.
    struct Mode
    {
        bool windows1252 = false;   ///< not UTF-8: a byte is a character
        bool literalBreaks = false; ///< the breaks are mixed: kept as they are
    };

    TextStreamDecoder() = default;
    explicit TextStreamDecoder(Mode mode) : m_mode(mode) {}

    /// The next piece of the file; the text it completes goes to `text`, which is cleared
    /// first. False when the file needs another mode: start again with mode().
    bool decode(QByteArrayView piece, QByteArray &text);
    /// The end of the file, after the last piece; the rest of the text goes to `text`.
    bool finish(QByteArray &text);
    Mode mode() const { return m_mode; }
    /// The file's format, once finished.
    TextFormat format() const;

private:
    bool decodeBody(QByteArrayView body, QByteArray &text);
    bool settleBreaks(QByteArrayView body);

    Mode m_mode{};
    // Bytes held back for the next piece: the start of a character, or a CR that a LF may
    // follow.
    QByteArray m_held;
    qint64 m_read = 0;
    bool m_bom = false;
    bool m_anyBreak = false;
    LineBreak m_firstBreak = LineBreak::CrLf;
};

/// Where the decoded text goes: appended piece by piece; `startOver` drops all of it.
struct TextStreamSink
{
    std::function<void(QByteArrayView)> append;
    std::function<void()> startOver;
};

/// Reads a file through `read` (bytes into a buffer, 0 at its end, -1 on a failure) a piece
/// of `pieceSize` at a time and decodes it into `sink`; `rewind` goes back to its start.
/// Returns false when reading fails; `format` receives the file's format.
bool decodeTextStream(const std::function<qint64(char *, qint64)> &read,
                      const std::function<bool()> &rewind, const TextStreamSink &sink,
                      qsizetype pieceSize, TextFormat *format);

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

/// True when the bytes begin with a UTF-16 byte-order mark: such a file is decoded whole.
bool startsAsUtf16(QByteArrayView bytes);
