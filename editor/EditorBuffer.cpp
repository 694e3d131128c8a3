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
    : QObject(&editor), m_editor(editor), m_positions(editor), m_undoSteps(editor)
{
    m_undoSteps.floorRaised = [this](qint64 floor) { emit undoFloorRaised(floor); };
    // QScintilla's handling of insert and delete notifications counts characters from the
    // start of the document on every edit; with them masked an edit costs the same in a
    // small and a huge document. Only the notices before a change, which QScintilla passes
    // on as they are, are ever let through (see watchChanges).
    sci(Sci::SCI_SETMODEVENTMASK, 0);
    connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int,
                   int token, int) { noticeChange(position, type, length, token); });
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

bool EditorBuffer::applyEdits(const QList<TextEdit> &edits)
{
    qint64 length = byteLength();
    for (const TextEdit &edit : edits) {
        if (edit.position < 0 || edit.position > length || edit.removed < 0
            || edit.removed > length - edit.position
            || (!literalBreaks() && edit.inserted.contains('\r')))
            return false;
        length += edit.inserted.size() - edit.removed;
    }
    flushEdits();
    m_undoSteps.separate();
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    m_replaying = true;
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    for (const TextEdit &edit : edits) {
        const qint64 start = displayPosition(edit.position);
        const qint64 end = edit.removed == 0 ? start : displayEnd(edit.position + edit.removed);
        SoftBreakCutter(m_editor, *this).replace(start, end, edit.inserted);
    }
    sci(Sci::SCI_SETUNDOCOLLECTION, 1);
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    m_undoSteps.clear();
    m_replaying = false;
    setReadOnly(readOnly);
    setModified(true);
    return true;
}

void EditorBuffer::flushEdits()
{
    if (m_unreported.length <= 0)
        return;
    const Range inserted = std::exchange(m_unreported, Range());
    const qint64 length = std::min<qint64>(inserted.length, displayLength() - inserted.start);
    const QByteArray bytes =
        length > 0 ? displayedBytes(inserted.start, inserted.start + length) : QByteArray();
    if (!bytes.isEmpty())
        emit textEdited({textPosition(inserted.start), 0, bytes});
}

void EditorBuffer::noticeChange(int position, int type, int length, int token)
{
    flushEdits();
    const bool inserting = type & Sci::SC_MOD_BEFOREINSERT;
    const bool deleting = type & Sci::SC_MOD_BEFOREDELETE;
    // What goes, as the text counts it: no soft break.
    const qint64 textStart = deleting ? textPosition(position) : 0;
    const qint64 textLength = deleting ? length - m_positions.softBreaksIn(position, position + length) : 0;
    if (inserting || deleting)
        m_gathered = QByteArray();
    m_positions.indexPendingInsertion();
    if (inserting)
        m_positions.inserting(position, length);
    if (deleting)
        m_positions.deleting(position, length);
    if ((inserting || deleting) && (type & Sci::SC_PERFORMED_USER) && !m_replaying
        && sci(Sci::SCI_GETUNDOCOLLECTION))
        m_undoSteps.recording();
    if (inserting || deleting)
        emit changing(position, length, inserting);
    if (type & Sci::SC_MOD_CONTAINER)
        emit stepReached(token, (type & Sci::SC_PERFORMED_UNDO) != 0);
    if (m_replaying || length <= 0)
        return;
    if (inserting) {
        m_unreported = {position, length};
        QMetaObject::invokeMethod(this, &EditorBuffer::flushEdits, Qt::QueuedConnection);
    } else if (deleting && textLength > 0) {
        emit textEdited({textStart, textLength, {}});
    }
}

void EditorBuffer::watchChanges() const
{
    sci(Sci::SCI_SETMODEVENTMASK,
        Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_CONTAINER);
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
