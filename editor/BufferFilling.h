#pragma once

#include "text/LineCutter.h"
#include "text/LineSegments.h"
#include "text/TextFile.h"
#include "text/TextStream.h"

#include <vector>

class EditorBuffer;
class QsciScintillaBase;

/// One fill of the buffer: a new Scintilla document that takes the text as it comes, put in
/// place of the old one, which comes back should anything fail.
class BufferFilling
{
public:
    BufferFilling(EditorBuffer &buffer, qsizetype sizeHint);
    ~BufferFilling();
    BufferFilling(const BufferFilling &) = delete;
    BufferFilling &operator=(const BufferFilling &) = delete;

    /// An empty document with room for the text, shown in the old one's place.
    void createDocument();
    /// What takes the text's pieces as they are read.
    TextStreamSink sink();
    /// The text is in, read in `format`: the buffer holds it from now on.
    void finish(const TextFormat &format);
    /// The old document back, with what the buffer knew of it and where the view stood.
    void restore(bool literalBreaks, bool segmented, bool multiByte);

private:
    void append(QByteArrayView piece);
    void appendToDocument(QByteArrayView piece);
    void removeSoftBreaks();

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
