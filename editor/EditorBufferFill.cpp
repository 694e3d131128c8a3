#include "EditorBuffer.h"

#include "platform/Errors.h"
#include "text/LineCutter.h"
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

// Scintilla fills the whole buffer at once, so the room is resident from the start: small,
// yet far more than a stretch of typing.
constexpr qsizetype typingRoom = 64 * 1024;

// A text up to this size with a line longer than this is styled in short pieces, so that its
// long lines stay quick to edit (see LineSegments): Scintilla keeps the measurements of short
// pieces of one style, and a piece of a long line is laid out again from them. A text up to
// that size keeps a byte of styles for each byte of text.
constexpr qsizetype segmentedTextSize = 32 * 1024 * 1024;
constexpr qsizetype segmentedLineLength = 4096;

// Scintilla's store of measured pieces: room for those of a line of a few megabytes in a
// styled text, otherwise its own default.
constexpr int segmentedPositionCache = 1 << 16;
constexpr int defaultPositionCache = 1024;

} // namespace

// One fill of the buffer: a new Scintilla document that takes the text as it comes, put in
// place of the old one, which comes back should anything fail.
class EditorBuffer::Filling
{
public:
    Filling(EditorBuffer &buffer, qsizetype sizeHint)
        : m_buffer(buffer),
          m_editor(buffer.m_editor),
          m_sizeHint(sizeHint),
          // Room to type in from the start: otherwise one of the first keystrokes moves the
          // whole text to a larger buffer.
          m_room(std::min<qsizetype>(sizeHint, typingRoom)),
          // A soft break for each piece of a long line.
          m_softRoom(sizeHint / (LineCutter::pieceLength - LineCutter::blankReach) + 1),
          m_styled(sizeHint <= segmentedTextSize)
    {
        m_old = m_editor.SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
        m_editor.SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, m_old);
        // The view's own: another document puts them back at its start.
        m_anchor = m_buffer.sci(Sci::SCI_GETANCHOR);
        m_caret = m_buffer.sci(Sci::SCI_GETCURRENTPOS);
        m_firstLine = m_buffer.sci(Sci::SCI_GETFIRSTVISIBLELINE);
        m_xOffset = m_buffer.sci(Sci::SCI_GETXOFFSET);
    }

    ~Filling() { m_editor.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, m_old); }

    void createDocument()
    {
        const int options = m_styled ? 0 : Sci::SC_DOCUMENTOPTION_STYLES_NONE;
        // The whole text's room at once: Scintilla zero-fills what it allocates, and a
        // buffer grown later would touch fresh pages twice and move the text.
        void *document = reinterpret_cast<void *>(m_buffer.sci(
            Sci::SCI_CREATEDOCUMENT, m_sizeHint + m_softRoom + m_room, options));
        if (!document)
            throw std::bad_alloc();
        m_editor.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
        m_editor.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document);
        // These belong to the document, not to the view.
        m_buffer.sci(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
        m_buffer.sci(Sci::SCI_SETUSETABS, 1);
        // Without undo collection: it would keep a second copy of the whole text.
        m_buffer.sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    }

    TextStreamSink sink()
    {
        return {[this](QByteArrayView piece) { append(piece); },
                [this] {
                    m_buffer.sci(Sci::SCI_CLEARALL);
                    m_length = 0;
                    m_traits = TextTraits();
                    m_lines = LineSegments::LongestLine();
                    m_cutter = LineCutter();
                    m_softBreaks.clear();
                }};
    }

    void finish(const TextFormat &format)
    {
        EditorBuffer &b = m_buffer;
        m_cutter.finish(m_out);
        // A text with mixed breaks holds CRs of its own: its long lines are shown whole.
        if (format.mixedBreaks)
            removeSoftBreaks();
        b.m_segmented = m_styled && m_lines.longest() > segmentedLineLength;
        b.useStyles();
        b.sci(Sci::SCI_SETUNDOCOLLECTION, 1);
        // Typed and pasted breaks: "\n", or the file's first kind among literal ones.
        b.setTypedBreak(format.mixedBreaks ? format.lineBreak : LineBreak::Lf);
        b.m_positions.reset(m_length, format.mixedBreaks, !m_traits.ascii,
                            std::move(m_softBreaks));
        b.m_looksBinary = m_traits.nul;
        b.watchChanges();
    }

    void restore(bool literalBreaks, bool segmented, bool multiByte)
    {
        EditorBuffer &b = m_buffer;
        m_editor.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, m_old);
        b.m_segmented = segmented;
        b.useStyles();
        b.m_positions.reset(b.displayLength(), literalBreaks, multiByte);
        b.sci(Sci::SCI_SETSEL, m_anchor, m_caret);
        b.sci(Sci::SCI_SETFIRSTVISIBLELINE, m_firstLine);
        b.sci(Sci::SCI_SETXOFFSET, m_xOffset);
        b.watchChanges();
    }

private:
    void append(QByteArrayView piece)
    {
        m_cutter.add(piece, m_out);
        const TextTraits more = textTraits(piece);
        m_traits.ascii = m_traits.ascii && more.ascii;
        m_traits.nul = m_traits.nul || more.nul;
        if (m_styled)
            m_lines.add(piece);
    }

    void appendToDocument(QByteArrayView piece)
    {
        m_editor.SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(piece.size()), piece.data());
        m_length += piece.size();
        // Scintilla reports no failure to grow: the text would be short.
        if (m_buffer.displayLength() != m_length)
            throw std::bad_alloc();
    }

    void removeSoftBreaks()
    {
        for (auto it = m_softBreaks.rbegin(); it != m_softBreaks.rend(); ++it)
            m_buffer.sci(Sci::SCI_DELETERANGE, *it, 1);
        m_length -= qsizetype(m_softBreaks.size());
        m_softBreaks.clear();
    }

    EditorBuffer &m_buffer;
    QsciScintillaBase &m_editor;
    const qsizetype m_sizeHint;
    const qsizetype m_room;
    const qsizetype m_softRoom;
    const bool m_styled;
    void *m_old = nullptr;
    qint64 m_anchor = 0;
    qint64 m_caret = 0;
    qint64 m_firstLine = 0;
    qint64 m_xOffset = 0;
    qsizetype m_length = 0;
    TextTraits m_traits;
    LineSegments::LongestLine m_lines;
    // Long lines go into the document in pieces; the soft breaks between are noted.
    LineCutter m_cutter;
    std::vector<qint64> m_softBreaks;
    const LineCutter::Output m_out{[this](QByteArrayView piece) { appendToDocument(piece); },
                                   [this] {
                                       m_softBreaks.push_back(m_length);
                                       appendToDocument("\r");
                                   }};
};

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
        Filling filling(*this, sizeHint);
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
