#include "EditorBuffer.h"

#include "editor/BufferFilling.h"

#include "platform/Errors.h"
#include "text/LineSegments.h"
#include "text/TextFileIO.h"
#include "text/TextStream.h"

#include <Qsci/qsciscintillabase.h>

#include <QScopeGuard>

#include <algorithm>
#include <cstdint>
#include <new>

// The buffer's whole text at once: filled anew (from a file, or set), and written back.

namespace {

using Sci = QsciScintillaBase;

// Scintilla's store of measured pieces: room for those of a line of a few megabytes in a
// styled text, otherwise its own default.
constexpr int segmentedPositionCache = 1 << 16;
constexpr int defaultPositionCache = 1024;

} // namespace

void EditorBuffer::fill(qsizetype sizeHint, const Filler &fill)
{
    const bool readOnly = isReadOnly();
    const bool literalBefore = literalBreaks();
    const bool segmentedBefore = m_segmented;
    const bool multiByteBefore = m_positions.multiByte();
    // Settles the last insertion into the old text, which stays should the new one fail.
    m_positions.indexPendingInsertion();
    flushEdits();
    m_undoSteps.separate();
    emit replacing();
    sci(Sci::SCI_SETMODEVENTMASK, 0);
    // A fill may let the program repaint between its pieces (see loadFile): the text shown
    // and the positions known are not one another's until it ends.
    const bool updates = m_editor.updatesEnabled();
    m_editor.setUpdatesEnabled(false);
    const auto shown = qScopeGuard([&] { m_editor.setUpdatesEnabled(updates); });
    {
        BufferFilling filling(*this, sizeHint);
        try {
            filling.createDocument();
            filling.finish(fill(filling.sink()));
        } catch (...) {
            filling.restore(literalBefore, segmentedBefore, multiByteBefore);
            throw;
        }
    }
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    m_undoSteps.clear();
    setModified(false);
    setReadOnly(readOnly);
    emit replaced();
}

void EditorBuffer::setText(const QString &text)
{
    const QByteArray folded = withLfBreaks(text.toUtf8());
    fill(folded.size(), [&](const TextStreamSink &sink) {
        sink.append(folded);
        return TextFormat();
    });
}

TextFormat EditorBuffer::loadFile(const QString &fileName, std::optional<TextEncoding> chosen,
                                  const LoadProgress &progress)
{
    TextFileReader file(fileName, chosen);
    TextFormat format;
    try {
        fill(file.sizeHint(), [&](const TextStreamSink &sink) {
            // A text with mixed breaks is shown uncut: its lines have a limit.
            LineLengthWatch lines(longestTextLine);
            bool tooLong = false;
            qint64 done = 0;
            const TextStreamSink watched{[&](QByteArrayView piece) {
                                             tooLong = !lines.fits(piece) || tooLong;
                                             sink.append(piece);
                                             done += piece.size();
                                             if (progress && !progress(done, file.sizeHint()))
                                                 throw OperationCancelled();
                                         },
                                         [&] {
                                             lines = LineLengthWatch(longestTextLine);
                                             tooLong = false;
                                             done = 0;
                                             sink.startOver();
                                         }};
            format = file.read(watched);
            if (format.mixedBreaks && tooLong)
                throw QuillnoteError(file.lineTooLongMessage());
            return format;
        });
    } catch (const std::bad_alloc &) {
        throw QuillnoteError(file.tooLargeMessage());
    }
    return format;
}

TextFormat EditorBuffer::saveFile(const QString &fileName, const TextFormat &format)
{
    const TextFormat written = writeTextFile(fileName, textView(), heldFormat(format));
    setModified(false);
    return written;
}

QByteArray EditorBuffer::fileContent(const TextFormat &format) const
{
    QByteArray content = encodeText(textView(), heldFormat(format));
    // The text may come back as it is: it must not point into the editor's buffer.
    content.detach();
    return content;
}

// A styled text is styled by this buffer (see LineSegments), with room to keep the
// measurements of a long line's pieces.
void EditorBuffer::useStyles()
{
    sci(Sci::SCI_SETLEXER, m_segmented ? Sci::SCLEX_CONTAINER : Sci::SCLEX_NULL);
    sci(Sci::SCI_SETPOSITIONCACHE, m_segmented ? segmentedPositionCache : defaultPositionCache);
}

// Asked for by Scintilla, in a styled text, before it lays out what it is to show.
void EditorBuffer::styleSegments(long position)
{
    const qint64 end = std::min<qint64>(position, displayLength());
    const qint64 styled = sci(Sci::SCI_GETENDSTYLED);
    if (styled >= end)
        return;
    const qint64 lineStart = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_LINEFROMPOSITION, styled));
    const QByteArrayView line = displayView(lineStart, end);
    const qsizetype start = LineSegments::runStart(line, styled - lineStart);
    QByteArray styles(line.size() - start, Qt::Uninitialized);
    LineSegments::styleRuns(line.sliced(start), styles.data());
    sci(Sci::SCI_STARTSTYLING, lineStart + start);
    m_editor.SendScintilla(Sci::SCI_SETSTYLINGEX, uintptr_t(styles.size()), styles.constData());
}
