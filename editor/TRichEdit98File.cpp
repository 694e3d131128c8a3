#include "TRichEdit98.h"

#include "text/LineSegments.h"
#include "editor/LinkMarker.h"
#include "editor/PrimarySelection.h"
#include "text/TextStream.h"
#include "platform/Errors.h"
#include "platform/HugePages.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <new>


// The editing control's files: a text read from a file or set whole, into a new Scintilla
// document, and written back. Its text and positions are in TRichEdit98.cpp.

namespace {

using Sci = QsciScintillaBase;

// Scintilla and QString positions are 32-bit here; the file is refused before reading.
constexpr qint64 maxFileSize = 0x7FFFFFFF;

// Scintilla fills the whole buffer at once, so the room is resident from the start: small,
// yet far more than a stretch of typing.
constexpr qsizetype typingRoom = 64 * 1024;

// A text up to this size with a line longer than this is styled in short pieces, so that its
// long lines stay quick to edit (see LineSegments); a text up to that size keeps a byte of
// styles for each byte of text.
constexpr qsizetype segmentedTextSize = 32 * 1024 * 1024;
constexpr qsizetype segmentedLineLength = 4096;

// Scintilla's store of measured pieces: room for those of a line of a few megabytes in a
// styled text, otherwise its own default.
constexpr int segmentedPositionCache = 1 << 16;
constexpr int defaultPositionCache = 1024;

// A file is read this much at a time: few calls, and little memory besides the text.
constexpr qsizetype loadPieceSize = 1024 * 1024;

QString tooLargeMessage(const QString &fileName)
{
    return QString("The file \"%1\" is too large to open.").arg(fileName);
}

// Scintilla lays out a line whole, at about eight times its length in memory (and in as
// many seconds as it has megabytes, for each change of it): a longer line is refused.
constexpr qint64 longestLine = 16 * 1024 * 1024;

QString lineTooLongMessage(const QString &fileName)
{
    return QString("The file \"%1\" cannot be opened: a line in it is longer than 16 MB.")
        .arg(fileName);
}

// The file in one buffer of its size: a buffer grown while reading copies the text on the way
// and leaves the memory of the smaller ones behind.
QByteArray readWhole(QFile &file)
{
    QByteArray bytes(file.size(), Qt::Uninitialized);
    adviseHugePages(bytes.data(), size_t(bytes.size()));
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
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

TextFormat TRichEdit98::loadFile(const QString &fileName)
{
    QFile file;
    switch (const FileKind kind = openRegularFile(file, fileName)) {
    case FileKind::Regular:
        break;
    case FileKind::Unreadable:
        throw QuillnoteError(QString("Cannot open file %1").arg(fileName));
    default:
        throw QuillnoteError(notRegularFileMessage(fileName, kind));
    }
    if (file.size() > maxFileSize)
        throw QuillnoteError(tooLargeMessage(fileName));
    const auto cannotRead = [&] { return QuillnoteError(QString("Cannot open file %1").arg(fileName)); };
    try {
        if (startsAsUtf16(file.peek(2))) {
            QByteArray bytes = readWhole(file);
            if (file.error() != QFileDevice::NoError)
                throw cannotRead();
            const DecodedText decoded = decodeText(std::move(bytes));
            // A single-byte file can grow up to three times when decoded.
            if (decoded.utf8.size() > maxFileSize)
                throw QuillnoteError(tooLargeMessage(fileName));
            LineLengthWatch lines(longestLine);
            for (qsizetype at = 0; at < decoded.utf8.size(); at += loadPieceSize) {
                if (!lines.fits(QByteArrayView(decoded.utf8).sliced(
                        at, std::min(loadPieceSize, decoded.utf8.size() - at))))
                    throw QuillnoteError(lineTooLongMessage(fileName));
            }
            setDocumentText(decoded.utf8, decoded.format);
            return decoded.format;
        }
        // Streamed into the editor: the file is never held besides its text.
        TextFormat format;
        fillDocument(file.size(), [&](const TextStreamSink &sink) {
            LineLengthWatch lines(longestLine);
            const TextStreamSink bounded{
                [&](QByteArrayView piece) {
                    if (sci(Sci::SCI_GETTEXTLENGTH) + piece.size() > maxFileSize)
                        throw QuillnoteError(tooLargeMessage(fileName));
                    if (!lines.fits(piece))
                        throw QuillnoteError(lineTooLongMessage(fileName));
                    sink.append(piece);
                },
                [&] {
                    lines = LineLengthWatch(longestLine);
                    sink.startOver();
                }};
            const bool read = decodeTextStream(
                [&](char *buffer, qint64 size) { return file.read(buffer, size); },
                [&] { return file.seek(0); }, bounded, loadPieceSize, &format);
            if (!read || file.error() != QFileDevice::NoError)
                throw cannotRead();
            return format;
        });
        return format;
    } catch (const std::bad_alloc &) {
        throw QuillnoteError(tooLargeMessage(fileName));
    }
}

TextFormat TRichEdit98::saveFile(const QString &fileName, const TextFormat &format)
{
    // Encoded piece by piece as it is written: a large document is never held twice.
    const QByteArrayView text = textView();
    const TextFormat held = bufferFormat(format);
    TextFormat written = held;
    const QString failure =
        saveFileSafely(fileName, [&](const AtomicFile::ContentSink &sink) {
            return encodeTextInPieces(text, held, sink, &written);
        });
    if (!failure.isEmpty())
        throw QuillnoteError(failure);
    setModified(false);
    return written;
}

QByteArray TRichEdit98::fileContent(const TextFormat &format) const
{
    QByteArray content = encodeText(rawText(), bufferFormat(format));
    // The text may come back as it is: it must not point into the editor's buffer.
    content.detach();
    return content;
}

// A styled text is styled by this control (see LineSegments), with room to keep the
// measurements of a long line's pieces.
void TRichEdit98::useStyles()
{
    sci(Sci::SCI_SETLEXER, m_segmented ? Sci::SCLEX_CONTAINER : Sci::SCLEX_NULL);
    sci(Sci::SCI_SETPOSITIONCACHE, m_segmented ? segmentedPositionCache : defaultPositionCache);
}

// Asked for by Scintilla, in a styled text, before it lays out what it is to show.
void TRichEdit98::styleSegments(long position)
{
    const long end = std::min<long>(position, sci(Sci::SCI_GETTEXTLENGTH));
    const long styled = sci(Sci::SCI_GETENDSTYLED);
    if (styled >= end)
        return;
    const long lineStart = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_LINEFROMPOSITION, styled));
    const QByteArrayView line(
        reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, lineStart, end - lineStart)),
        end - lineStart);
    const qsizetype start = LineSegments::runStart(line, styled - lineStart);
    QByteArray styles(line.size() - start, Qt::Uninitialized);
    LineSegments::styleRuns(line.sliced(start), styles.data());
    sci(Sci::SCI_STARTSTYLING, lineStart + start);
    m_editor->SendScintilla(Sci::SCI_SETSTYLINGEX, uintptr_t(styles.size()), styles.constData());
}

void TRichEdit98::setDocumentText(const QByteArray &utf8, const TextFormat &format)
{
    fillDocument(utf8.size(), [&](const TextStreamSink &sink) {
        sink.append(utf8);
        return format;
    });
}

// A new document filled by `fill` through the sink it is given and in the format it returns;
// `sizeHint` is about the size of the text. A large text gets no styles (the fast way to hold
// it); a smaller one keeps them, for its long lines. The old document stays intact if the new
// one cannot be built.
void TRichEdit98::fillDocument(qsizetype sizeHint, const DocumentFiller &fill)
{
    const bool readOnly = sci(Sci::SCI_GETREADONLY) != 0;
    const bool literalBefore = m_literalBreaks;
    const bool segmentedBefore = m_segmented;
    // Settles the last insertion into the old text, which stays should the new one fail.
    hasCharacterIndex();
    flushEdits();
    // What was selected in the old text goes with it.
    m_primary->deleting(0, sci(Sci::SCI_GETTEXTLENGTH));
    sci(Sci::SCI_SETMODEVENTMASK, 0);
    void *old = m_editor->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    m_editor->SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, old);
    try {
        // Room to type in from the start: otherwise one of the first keystrokes moves the
        // whole text to a larger buffer.
        const qsizetype room = std::min<qsizetype>(sizeHint, typingRoom);
        // Scintilla's buffer is resident as soon as it is made: the whole of it only once
        // the first part of the text is in (a file may yet be refused for a long line).
        const qsizetype firstSize = std::min<qsizetype>(sizeHint, longestLine + loadPieceSize);
        const bool styled = sizeHint <= segmentedTextSize;
        const int options = styled ? 0 : Sci::SC_DOCUMENTOPTION_STYLES_NONE;
        void *document =
            reinterpret_cast<void *>(sci(Sci::SCI_CREATEDOCUMENT, firstSize + room, options));
        if (!document)
            throw std::bad_alloc();
        m_editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
        m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document);
        // These belong to the document, not to the view.
        sci(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
        sci(Sci::SCI_SETUSETABS, 1);
        // Without undo collection: it would keep a second copy of the whole text.
        sci(Sci::SCI_SETUNDOCOLLECTION, 0);
        qint64 length = 0;
        TextTraits traits;
        LineSegments::LongestLine lines;
        const TextStreamSink sink{
            [&](QByteArrayView piece) {
                if (length + piece.size() > firstSize && length <= firstSize)
                    sci(Sci::SCI_ALLOCATE, std::max(sizeHint, length + piece.size()) + room);
                m_editor->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(piece.size()),
                                        piece.data());
                length += piece.size();
                // Scintilla reports no failure to grow: the text would be short.
                if (sci(Sci::SCI_GETTEXTLENGTH) != length)
                    throw std::bad_alloc();
                const TextTraits more = textTraits(piece);
                traits.ascii = traits.ascii && more.ascii;
                traits.nul = traits.nul || more.nul;
                if (styled)
                    lines.add(piece);
            },
            [&] {
                sci(Sci::SCI_CLEARALL);
                length = 0;
                traits = TextTraits();
                lines = LineSegments::LongestLine();
            }};
        const TextFormat format = fill(sink);
        m_segmented = styled && lines.longest() > segmentedLineLength;
        useStyles();
        sci(Sci::SCI_SETUNDOCOLLECTION, 1);
        // Typed and pasted breaks: "\n", or the file's first kind among literal ones.
        setTypedBreak(format.mixedBreaks ? format.lineBreak : LineBreak::Lf);
        m_literalBreaks = format.mixedBreaks;
        m_crLfPairs.reset(length);
        m_looksBinary = traits.nul;
        // Built in one pass over the text: cheaper than keeping it up to date while appending.
        indexCharactersIf(!traits.ascii);
    } catch (...) {
        m_editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, old);
        m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, old);
        m_literalBreaks = literalBefore;
        m_segmented = segmentedBefore;
        useStyles();
        m_crLfPairs.reset(sci(Sci::SCI_GETTEXTLENGTH));
        indexCharactersIf(false);
        throw;
    }
    m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, old);
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    m_caseSteps.clear();
    m_reachedCaseSteps.clear();
    sci(Sci::SCI_SETSAVEPOINT);
    m_modified = false;
    setReadOnly(readOnly);
    m_links->update();
}

QByteArrayView TRichEdit98::textView() const { return rawText(); }
