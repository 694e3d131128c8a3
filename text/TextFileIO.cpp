/*
 * Reads a file as text and writes text back, turning failures into QuillnoteError with a sentence
 * for the user. The constructor opens the file, checks its size and picks one of two paths: UTF-16
 * is read and decoded at once into m_decoded, anything else stays in m_file until read() streams
 * it through decodeTextStream. Both paths hold the text to maxFileSize a second time, because
 * decoding can make it larger than the file. read() hands the decoded text over and keeps none of
 * it, so it serves one call. Writing encodes in pieces straight into the sink of saveFileSafely.
 */
#include "TextFileIO.h"

#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/HugePages.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"
#include "text/EncodingDetection.h"
#include "text/Encodings.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Scintilla and QString positions are 32-bit here; the file is refused before reading.
constexpr qint64 maxFileSize = 0x7FFFFFFF;

QString cannotOpenMessage(const QString &fileName)
{
    return QString("Cannot open file %1").arg(shownFileName(fileName));
}

// A file of the system's that gives what happens as it happens, never an end.
QString waitingMessage(const QString &fileName)
{
    return QString("The file \"%1\" cannot be opened: reading it would wait for data that "
                   "may never come.")
        .arg(fileName);
}

QString readFailedMessage(const QFile &file, const QString &fileName)
{
    return readingWouldWait(file) ? waitingMessage(fileName) : cannotOpenMessage(fileName);
}

// The file in one buffer of its size: a buffer grown while reading copies the text on the way
// and leaves the memory of the smaller ones behind.
QByteArray readWhole(QFile &file)
{
    // The buffer starts with undefined content; only the first `got` bytes are ever filled, and
    // the truncate below drops the others when the file has shrunk meanwhile.
    QByteArray bytes(file.size(), Qt::Uninitialized);
    adviseHugePages(bytes.data(), size_t(bytes.size()));
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        // The end of the file and an error both stop the loop; decodeWhole tells them apart by
        // asking the file for its error.
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    // What a file that grew meanwhile, or one that tells no size (in /proc), holds besides.
    if (const QByteArray rest = file.readAll(); !rest.isEmpty())
        bytes += rest;
    return bytes;
}

} // namespace

TextFileReader::TextFileReader(const QString &fileName, std::optional<TextEncoding> chosen)
    : m_fileName(fileName), m_chosen(chosen)
{
    switch (const FileKind kind = openRegularFile(m_file, fileName)) {
    case FileKind::Regular:
        break;
    case FileKind::Unreadable:
        throw QuillnoteError(cannotOpenMessage(fileName));
    default:
        throw QuillnoteError(notRegularFileMessage(fileName, kind));
    }
    // A file that tells no size passes here with 0, so the text's length is checked again once it
    // is known.
    if (m_file.size() > maxFileSize)
        throw QuillnoteError(tooLargeMessage());
    // Peeking leaves the read position at the first byte, where both paths begin. With an encoding
    // chosen, the content has no say in the path.
    if (chosen ? isUtf16(*chosen) : decodedWhole(m_file.peek(detectionSampleSize)))
        decodeWhole(chosen);
}

void TextFileReader::decodeWhole(std::optional<TextEncoding> chosen)
{
    try {
        QByteArray bytes = readWhole(m_file);
        if (m_file.error() != QFileDevice::NoError)
            throw QuillnoteError(readFailedMessage(m_file, m_fileName));
        if (!chosen) {
            // Moved in, so that decodeText may reuse the buffer instead of holding the text twice.
            m_decoded = decodeText(std::move(bytes));
        } else if (std::optional<DecodedText> decoded = decodeTextAs(bytes, *chosen)) {
            m_decoded = std::move(*decoded);
        } else {
            throw QuillnoteError(notInEncodingMessage());
        }
    } catch (const std::bad_alloc &) {
        throw QuillnoteError(tooLargeMessage());
    }
    // Two bytes of UTF-16 can become three of UTF-8: a file of 1,500,000,000 bytes passes the
    // first check, yet may give 2,250,000,000 bytes, above the limit of 2,147,483,647.
    m_decodedWhole = true;
    // A single-byte file can grow up to three times when decoded.
    if (m_decoded.utf8.size() > maxFileSize)
        throw QuillnoteError(tooLargeMessage());
}

QString TextFileReader::notInEncodingMessage() const
{
    // Needs m_chosen to hold a value.
    const QString encoding = encodingName(*m_chosen);
    // Both arguments go in with one call, so a "%2" within the file name is not taken for a place
    // to fill.
    return QString("The file \"%1\" cannot be read as %2: some of its bytes are no %2 "
                   "characters, or would not be saved back as they are.")
        .arg(m_fileName, encoding);
}

qsizetype TextFileReader::sizeHint() const
{
    // After read() has handed over a text decoded whole, this gives 0.
    return m_decodedWhole ? m_decoded.utf8.size() : qsizetype(m_file.size());
}

QString TextFileReader::tooLargeMessage() const
{
    return QString("The file \"%1\" is too large to open.").arg(shownFileName(m_fileName));
}

QString TextFileReader::lineTooLongMessage() const
{
    return QString("The file \"%1\" cannot be opened: a line in it is longer than 16 MB.")
        .arg(shownFileName(m_fileName));
}

TextFormat TextFileReader::read(const TextStreamSink &sink)
{
    if (m_decodedWhole) {
        sink.append(std::exchange(m_decoded.utf8, QByteArray()));
        return m_decoded.format;
    }
    // Streamed into the sink: the file is never held besides its text.
    qint64 length = 0;
    // Counts the bytes before passing them on, so the caller's sink never gets more than
    // maxFileSize. Starting over discards what was sent, hence the count returns to 0 with it.
    const TextStreamSink bounded{
        [&](QByteArrayView piece) {
            if (length + piece.size() > maxFileSize)
                throw QuillnoteError(tooLargeMessage());
            sink.append(piece);
            length += piece.size();
        },
        [&] {
            length = 0;
            sink.startOver();
        }};
    TextFormat format;
    const StreamDecoding decoding = decodeTextStream(
        [this](char *buffer, qint64 size) { return m_file.read(buffer, size); },
        [this] { return m_file.seek(0); }, bounded, textPieceSize, &format, m_chosen);
    if (decoding == StreamDecoding::NotInEncoding)
        throw QuillnoteError(notInEncodingMessage());
    // The file's error is asked for even after a decoding that succeeded, so that a text cut short
    // by a failed read is not taken for the whole.
    if (decoding != StreamDecoding::Decoded || m_file.error() != QFileDevice::NoError)
        throw QuillnoteError(readFailedMessage(m_file, m_fileName));
    return format;
}

TextFormat writeTextFile(const QString &fileName, QByteArrayView text, const TextFormat &format)
{
    TextFormat written = format;
    const QString failure =
        saveFileSafely(fileName, [&](const AtomicFile::ContentSink &sink) {
            // Sets `written` before the first piece goes out; it is returned only when the save
            // reports no failure.
            return encodeTextInPieces(text, format, sink, &written);
        });
    if (!failure.isEmpty())
        throw QuillnoteError(failure);
    return written;
}
