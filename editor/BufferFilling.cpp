#include "BufferFilling.h"

#include "editor/EditorBuffer.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>
#include <new>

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

} // namespace

BufferFilling::BufferFilling(EditorBuffer &buffer, qsizetype sizeHint)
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

BufferFilling::~BufferFilling() { m_editor.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, m_old); }

void BufferFilling::createDocument()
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

TextStreamSink BufferFilling::sink()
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

void BufferFilling::finish(const TextFormat &format)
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

void BufferFilling::restore(bool literalBreaks, bool segmented, bool multiByte)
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

void BufferFilling::append(QByteArrayView piece)
{
    m_cutter.add(piece, m_out);
    const TextTraits more = textTraits(piece);
    m_traits.ascii = m_traits.ascii && more.ascii;
    m_traits.nul = m_traits.nul || more.nul;
    if (m_styled)
        m_lines.add(piece);
}

void BufferFilling::appendToDocument(QByteArrayView piece)
{
    m_editor.SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(piece.size()), piece.data());
    m_length += piece.size();
    // Scintilla reports no failure to grow: the text would be short.
    if (m_buffer.displayLength() != m_length)
        throw std::bad_alloc();
}

void BufferFilling::removeSoftBreaks()
{
    for (auto it = m_softBreaks.rbegin(); it != m_softBreaks.rend(); ++it)
        m_buffer.sci(Sci::SCI_DELETERANGE, *it, 1);
    m_length -= qsizetype(m_softBreaks.size());
    m_softBreaks.clear();
}
