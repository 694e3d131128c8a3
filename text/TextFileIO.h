#pragma once

#include "text/TextFile.h"
#include "text/TextStream.h"

#include <QFile>
#include <QString>

#include <optional>

/// A line longer than this is refused in a text with mixed line breaks, which the editing
/// control shows with its lines whole: it lays a line out whole, at about eight times its
/// length in memory (and in as many seconds as it has megabytes, for each change of it).
constexpr qint64 longestTextLine = 16 * 1024 * 1024;
/// A file is read this much at a time: few calls, and little memory besides the text (its
/// buffer and the piece decoded from it are resident only as far as a piece fills them).
constexpr qsizetype textPieceSize = 512 * 1024;

/// A file to be read as text: a regular file, not too large to hold. A UTF-16 file is read
/// and decoded whole when it is opened; any other is decoded as it is read.
class TextFileReader
{
public:
    /// Opens the file, to be read in the encoding found for it or in the one `chosen`.
    /// Throws QuillnoteError "Cannot open file <name>" when it cannot be read, and one with
    /// its own message when it is no regular file, too large to hold, or (UTF-16) no text of
    /// the encoding chosen.
    explicit TextFileReader(const QString &fileName,
                            std::optional<TextEncoding> chosen = std::nullopt);

    /// About the size of the text it holds, in bytes of UTF-8.
    qsizetype sizeHint() const;
    /// Decodes the whole file into `sink` and returns its format. Throws as the constructor
    /// does when the text turns out too large, the file is no text of the encoding chosen, or
    /// reading fails.
    TextFormat read(const TextStreamSink &sink);
    /// What the user is told when the text does not fit into memory.
    QString tooLargeMessage() const;
    /// What the user is told when a line is longer than longestTextLine where it must not be.
    QString lineTooLongMessage() const;

private:
    void decodeWhole(std::optional<TextEncoding> chosen);
    QString notInEncodingMessage() const;

    QString m_fileName;
    std::optional<TextEncoding> m_chosen;
    QFile m_file;
    // The text of a UTF-16 file, decoded when it was opened.
    bool m_decodedWhole = false;
    DecodedText m_decoded;
};

/// Writes text (UTF-8, breaks as `format` says) to the file in `format`, so that the old
/// content is never lost, and returns the format written: UTF-8 where the format's encoding
/// cannot hold a character. Encoded piece by piece as it is written, so that a large text is
/// never held twice. Throws QuillnoteError with a sentence for the user on failure.
TextFormat writeTextFile(const QString &fileName, QByteArrayView text, const TextFormat &format);
