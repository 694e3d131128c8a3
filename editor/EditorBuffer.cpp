/*
 * Presents the Scintilla document as a text with real lines and byte positions, handing the work
 * to its parts: TextPositions maps positions, DisplayBytes reads, EditReport watches changes, and
 * UndoSteps and SavePoint keep the history. Reads go from byte positions through the mapping to
 * the document; the program's own edits go through replace, which maps the range and lets
 * SoftBreakCutter write it. Notices of a change come back through EditReport and are passed on as
 * this class's signals.
 */
#include "EditorBuffer.h"

#include "editor/SoftBreakCutter.h"
#include "platform/FileContent.h"

#include <Qsci/qsciscintillabase.h>

#include <utility>

// The text and its positions. Filling it anew, loading and saving are in EditorBufferFill.cpp.

namespace {

using Sci = QsciScintillaBase;

} // namespace

EditorBuffer::EditorBuffer(QsciScintillaBase &editor)
    : QObject(&editor),
      m_editor(editor),
      m_positions(editor),
      m_undoSteps(editor),
      m_savePoint(editor, m_undoSteps),
      m_typedBreaks(editor, m_positions),
      m_display(editor, m_positions),
      m_report(editor, *this, m_positions)
{
    m_undoSteps.floorRaised = [this](qint64 floor) { emit undoFloorRaised(floor); };
    m_savePoint.changed = [this](bool modified) { emit modifiedChanged(modified); };
    connect(&m_report, &EditReport::changing, this, [this](qint64 position, qint64 length,
                                                           bool inserting) {
        // Dropped before the signal is passed on. It has to become null, not just empty, since
        // textView gathers the text again only when isNull holds.
        m_gathered = QByteArray();
        emit changing(position, length, inserting);
    });
    connect(&m_report, &EditReport::stepReached, this, &EditorBuffer::stepReached);
    connect(&m_report, &EditReport::textEdited, this, &EditorBuffer::textEdited);
    connect(&editor, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this](int position) { styleSegments(position); });
    connect(&editor, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, &EditorBuffer::tellModified);
    connect(&editor, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this,
            &EditorBuffer::tellModified);
}

long EditorBuffer::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

QString EditorBuffer::text() const
{
    const QByteArrayView text = textView();
    return QString::fromUtf8(literalBreaks()
                                 ? withLfBreaks(QByteArray::fromRawData(text.data(), text.size()))
                                 : text);
}

QByteArrayView EditorBuffer::textView() const
{
    const qint64 length = displayLength();
    // No soft break up to the end means that the document's bytes are the text itself, so no copy
    // is needed.
    if (m_positions.nextSoftBreak(0, length) == length)
        return m_display.rawText();
    if (m_gathered.isNull())
        m_gathered = bytes(0, byteLength());
    return m_gathered;
}

qint64 EditorBuffer::length() const { return characterPosition(byteLength()); }

qint64 EditorBuffer::byteLength() const { return m_positions.textLength(); }

bool EditorBuffer::isReadOnly() const { return sci(Sci::SCI_GETREADONLY) != 0; }

void EditorBuffer::setReadOnly(bool readOnly) { sci(Sci::SCI_SETREADONLY, readOnly ? 1 : 0); }

bool EditorBuffer::lastLineEmpty() const
{
    return lineByteStart(byteLines() - 1) == byteLength();
}

int EditorBuffer::lineCount() const
{
    // "a\nb\n" has three byte lines, the last starting at 4, the text's length, so two are
    // counted; "a\nb" gives two as well, and an empty text none.
    return int(byteLines()) - (lastLineEmpty() ? 1 : 0);
}

QString EditorBuffer::line(int i) const
{
    if (i < 0 || i >= byteLines())
        return QString();
    return QString::fromUtf8(foldedBytes(lineByteStart(i), lineByteEnd(i)));
}

qint64 EditorBuffer::lineStart(int i) const
{
    if (i < 0 || i >= byteLines())
        return -1;
    return m_positions.lineCharacterStart(i);
}

qint64 EditorBuffer::insertLine(int i, const QString &s)
{
    const QByteArray bytes = bytesOf(s);
    // The kind typed breaks get: "\n", or the file's first kind among literal ones.
    const QByteArray lineBreak = m_typedBreaks.typedBreak();
    if (i >= 0 && i < byteLines()) {
        const qint64 start = lineByteStart(i);
        return replace(start, start, bytes + lineBreak);
    }
    // Reached only when the text doesn't end in a break: inserting at 1 in "a" adds the break
    // first and then the line.
    if (i == lineCount()) {
        // The last line has no line break yet: the new line goes after one.
        const qint64 end = byteLength();
        return replace(end, end, lineBreak + bytes);
    }
    return -1;
}

// The program's own edits: they work on a read-only text too, and are one undo step each.
qint64 EditorBuffer::replace(qint64 start, qint64 end, const QByteArray &bytes)
{
    if (start == end && bytes.isEmpty())
        return end;
    // A text of "\n" breaks holds no CR of its own: its CRs are soft breaks.
    const QByteArray held = literalBreaks() ? bytes : withLfBreaks(bytes);
    const qint64 displayStart = displayPosition(start);
    // An empty range uses the start for both ends, since displayEnd may lie before a soft break
    // that displayPosition has passed.
    const qint64 displayStop = start == end ? displayStart : displayEnd(end);
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    // Separated here and again after the edit, so that it merges with neither the typing before it
    // nor the typing after; the undo action between them joins all that the cutter does.
    m_undoSteps.separate();
    sci(Sci::SCI_BEGINUNDOACTION);
    SoftBreakCutter(m_editor, *this).replace(displayStart, displayStop, held);
    sci(Sci::SCI_ENDUNDOACTION);
    m_undoSteps.separate();
    setReadOnly(readOnly);
    // Counts the bytes as held, without soft breaks: "a\r\nb" put in at 10 of a text with "\n"
    // breaks is held as three bytes and gives 13.
    return start + held.size();
}

TextFormat EditorBuffer::heldFormat(const TextFormat &format) const
{
    TextFormat held = format;
    // The text decides here, not the format passed in: literal breaks must be written as they
    // stand.
    held.mixedBreaks = literalBreaks();
    return held;
}

bool EditorBuffer::isContentOf(const QString &fileName, const TextFormat &format) const
{
    return fileHolds(fileName, [&](const AtomicFile::ContentSink &sink) {
        return encodeTextInPieces(textView(), heldFormat(format), sink);
    });
}

