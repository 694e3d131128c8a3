#include "EditorBuffer.h"

#include "editor/SoftBreakCutter.h"
#include "platform/FileContent.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

// The text and its positions. Filling it anew, loading and saving are in EditorBufferFill.cpp.

namespace {

using Sci = QsciScintillaBase;

// Scintilla's end-of-line modes: the break that Enter and pasted text put in.
constexpr std::pair<LineBreak, int> eolModes[] = {
    {LineBreak::CrLf, Sci::SC_EOL_CRLF},
    {LineBreak::Lf, Sci::SC_EOL_LF},
    {LineBreak::Cr, Sci::SC_EOL_CR},
};

LineBreak lineBreakOfEolMode(long mode)
{
    const auto *found = std::find_if(std::begin(eolModes), std::end(eolModes),
                                     [&](const auto &entry) { return entry.second == mode; });
    return found == std::end(eolModes) ? LineBreak::Lf : found->first;
}

} // namespace

EditorBuffer::EditorBuffer(QsciScintillaBase &editor)
    : QObject(&editor),
      m_editor(editor),
      m_positions(editor),
      m_undoSteps(editor),
      m_report(editor, *this, m_positions)
{
    m_undoSteps.floorRaised = [this](qint64 floor) { emit undoFloorRaised(floor); };
    connect(&m_report, &EditReport::changing, this, [this](qint64 position, qint64 length,
                                                           bool inserting) {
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
    if (m_positions.nextSoftBreak(0, length) == length)
        return rawText();
    if (m_gathered.isNull())
        m_gathered = bytes(0, byteLength());
    return m_gathered;
}

bool EditorBuffer::pieces(qint64 start, qint64 end,
                          const std::function<bool(QByteArrayView)> &read) const
{
    const qint64 stop = displayEnd(end);
    for (qint64 at = displayPosition(start); at < stop;) {
        const qint64 cut = m_positions.nextSoftBreak(at, stop);
        if (cut > at && !read(displayView(at, cut)))
            return false;
        at = cut + 1;
    }
    return true;
}

qint64 EditorBuffer::length() const { return characterPosition(byteLength()); }

qint64 EditorBuffer::byteLength() const { return m_positions.textLength(); }

qint64 EditorBuffer::displayLength() const { return sci(Sci::SCI_GETTEXTLENGTH); }

bool EditorBuffer::isModified() const
{
    return m_markedModified || sci(Sci::SCI_GETMODIFY) != 0;
}

void EditorBuffer::setModified(bool modified)
{
    // The save point lies between two steps.
    m_undoSteps.separate();
    m_markedModified = modified;
    if (!modified)
        sci(Sci::SCI_SETSAVEPOINT);
    tellModified();
}

void EditorBuffer::tellModified()
{
    const bool modified = isModified();
    if (std::exchange(m_toldModified, modified) != modified)
        emit modifiedChanged(modified);
}

bool EditorBuffer::isReadOnly() const { return sci(Sci::SCI_GETREADONLY) != 0; }

void EditorBuffer::setReadOnly(bool readOnly) { sci(Sci::SCI_SETREADONLY, readOnly ? 1 : 0); }

bool EditorBuffer::canUndo() const
{
    return m_undoSteps.canUndo() && sci(Sci::SCI_CANUNDO) != 0;
}

void EditorBuffer::undo()
{
    m_undoSteps.separate();
    if (!canUndo())
        return;
    sci(Sci::SCI_UNDO);
    m_undoSteps.undone();
}

bool EditorBuffer::canRedo() const { return sci(Sci::SCI_CANREDO) != 0; }

void EditorBuffer::redo()
{
    m_undoSteps.separate();
    if (!canRedo())
        return;
    sci(Sci::SCI_REDO);
    m_undoSteps.redone();
}

bool EditorBuffer::lastLineEmpty() const
{
    return lineByteStart(byteLines() - 1) == byteLength();
}

int EditorBuffer::lineCount() const
{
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
    const QByteArray lineBreak =
        lineBreakBytes(lineBreakOfEolMode(sci(Sci::SCI_GETEOLMODE))).toByteArray();
    if (i >= 0 && i < byteLines()) {
        const qint64 start = lineByteStart(i);
        return replace(start, start, bytes + lineBreak);
    }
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
    const qint64 displayStop = start == end ? displayStart : displayEnd(end);
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    m_undoSteps.separate();
    sci(Sci::SCI_BEGINUNDOACTION);
    SoftBreakCutter(m_editor, *this).replace(displayStart, displayStop, held);
    sci(Sci::SCI_ENDUNDOACTION);
    m_undoSteps.separate();
    setReadOnly(readOnly);
    return start + held.size();
}

QByteArray EditorBuffer::bytesOf(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    return literalBreaks() ? bytes : withLfBreaks(bytes);
}

QByteArray EditorBuffer::pastable(const QByteArray &text) const
{
    const QByteArray folded = withLfBreaks(text);
    const LineBreak typed = lineBreakOfEolMode(sci(Sci::SCI_GETEOLMODE));
    return typed == LineBreak::Lf
        ? folded
        : QByteArray(folded).replace('\n', lineBreakBytes(typed).toByteArray());
}

qint64 EditorBuffer::byteLines() const { return m_positions.lineCount(); }

qint64 EditorBuffer::lineOfByte(qint64 bytePosition) const
{
    return m_positions.lineOfByte(bytePosition);
}

qint64 EditorBuffer::lineByteStart(qint64 line) const { return m_positions.lineByteStart(line); }

qint64 EditorBuffer::lineByteEnd(qint64 line) const { return m_positions.lineByteEnd(line); }

// The whole document without a copy; valid until the next change.
QByteArray EditorBuffer::rawText() const
{
    const auto *data =
        static_cast<const char *>(m_editor.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray::fromRawData(data, displayLength());
}

QByteArrayView EditorBuffer::displayView(qint64 start, qint64 end) const
{
    return QByteArrayView(
        reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
        end - start);
}

qint64 EditorBuffer::longestDisplayLine() const
{
    qint64 longest = 0;
    for (qint64 line = 0; line < sci(Sci::SCI_GETLINECOUNT); ++line)
        longest = std::max<qint64>(longest, sci(Sci::SCI_GETLINEENDPOSITION, line)
                                                - sci(Sci::SCI_POSITIONFROMLINE, line));
    return longest;
}

QByteArray EditorBuffer::displayedBytes(qint64 start, qint64 end) const
{
    if (end <= start)
        return QByteArray();
    QByteArray bytes(end - start + 1, Qt::Uninitialized);
    m_editor.SendScintilla(Sci::SCI_GETTEXTRANGE, long(start), long(end), bytes.data());
    bytes.chop(1);
    return withoutSoftBreaks(std::move(bytes));
}

QByteArray EditorBuffer::withoutSoftBreaks(QByteArray bytes) const
{
    if (!literalBreaks())
        bytes.removeIf([](char c) { return c == '\r'; });
    return bytes;
}

QByteArray EditorBuffer::bytes(qint64 start, qint64 end) const
{
    if (end <= start)
        return QByteArray();
    return displayedBytes(displayPosition(start), displayEnd(end));
}

QByteArray EditorBuffer::foldedBytes(qint64 start, qint64 end) const
{
    QByteArray raw = bytes(start, end);
    return literalBreaks() ? withLfBreaks(std::move(raw)) : raw;
}

TextFormat EditorBuffer::heldFormat(const TextFormat &format) const
{
    TextFormat held = format;
    held.mixedBreaks = literalBreaks();
    return held;
}

bool EditorBuffer::isContentOf(const QString &fileName, const TextFormat &format) const
{
    return fileHolds(fileName, [&](const AtomicFile::ContentSink &sink) {
        return encodeTextInPieces(textView(), heldFormat(format), sink);
    });
}

void EditorBuffer::setTypedBreak(LineBreak lineBreak)
{
    const auto *found = std::find_if(std::begin(eolModes), std::end(eolModes),
                                     [&](const auto &entry) { return entry.first == lineBreak; });
    sci(Sci::SCI_SETEOLMODE, found->second);
}
