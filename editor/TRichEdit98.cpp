#include "TRichEdit98.h"

#include "editor/LinkMarker.h"
#include "editor/PrimarySelection.h"
#include "editor/TRichEdit98Accessible.h"
#include "text/TextSearch.h"
#include "platform/Errors.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

constexpr int utf32Index = Sci::SC_LINECHARACTERINDEX_UTF32;
// A search shows its progress and sees Cancel between pieces of this size: a few
// milliseconds of work each.
constexpr qsizetype searchPiece = 4 * 1024 * 1024;

// Every CR LF and lone CR as "\n".
QByteArray foldedBreaks(QByteArray bytes)
{
    if (bytes.contains('\r')) {
        bytes.replace("\r\n", "\n");
        bytes.replace('\r', '\n');
    }
    return bytes;
}

// Scintilla's end-of-line modes: the break that Enter and pasted text put in.
constexpr std::pair<LineBreak, int> eolModes[] = {
    {LineBreak::CrLf, Sci::SC_EOL_CRLF},
    {LineBreak::Lf, Sci::SC_EOL_LF},
    {LineBreak::Cr, Sci::SC_EOL_CR},
};

int eolMode(LineBreak lineBreak)
{
    const auto *found = std::find_if(std::begin(eolModes), std::end(eolModes),
                                     [&](const auto &entry) { return entry.first == lineBreak; });
    return found->second;
}

LineBreak lineBreakOfEolMode(long mode)
{
    const auto *found = std::find_if(std::begin(eolModes), std::end(eolModes),
                                     [&](const auto &entry) { return entry.second == mode; });
    return found == std::end(eolModes) ? LineBreak::Lf : found->first;
}

} // namespace

long TRichEdit98::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor->SendScintilla(message, static_cast<unsigned long>(wParam),
                                   static_cast<long>(lParam));
}

TRichEdit98::TRichEdit98(QWidget *parent)
    : QWidget(parent)
{
    installRichEditAccessibility();
    m_editor = new QsciScintilla(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);

    // QScintilla's handling of insert and delete notifications counts characters from the
    // start of the document on every edit; with them masked an edit costs the same in a
    // small and a huge document. The signals come from SCN_UPDATEUI instead; only the
    // notices before a change, which QScintilla passes on as they are, are ever let through
    // (see noticeChange).
    sci(Sci::SCI_SETMODEVENTMASK, 0);
    m_primary = new PrimarySelection(
        [this](qint64 start, qint64 end) { return rawRange(long(start), long(end)); }, this);

    setUpView();
    setDocumentText(QByteArray(), TextFormat());

    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int,
                   int token, int) { noticeChange(position, type, length, token); });
    connect(m_editor, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this](int position) { styleSegments(position); });
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_H_SCROLL))
            m_links->update();
        // Scintilla also counts the marks of links as content: only a change of the text is
        // one.
        const bool textChanged = (updated & Sci::SC_UPDATE_CONTENT)
                                 && std::exchange(m_textChanged, false);
        if (textChanged)
            emit changed();
        if (textChanged || (updated & Sci::SC_UPDATE_SELECTION)) {
            emit selectionChanged();
            if (QAccessible::isActive()) {
                QAccessibleTextCursorEvent event(
                    m_editor, int(characterPosition(sci(Sci::SCI_GETCURRENTPOS))));
                QAccessible::updateAccessibility(&event);
            }
        }
    });
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
}

TRichEdit98::~TRichEdit98()
{
    // The primary selection copies what it can keep while the text is still there; then the
    // editor goes, while this object can still take its signals and events.
    delete m_primary;
    m_editor->disconnect(this);
    m_editor->removeEventFilter(this);
    m_editor->viewport()->removeEventFilter(this);
    delete m_editor;
}

bool TRichEdit98::isModified() const
{
    return m_modified || sci(Sci::SCI_GETMODIFY) != 0;
}

void TRichEdit98::setModified(bool modified)
{
    m_modified = modified;
    if (!modified)
        sci(Sci::SCI_SETSAVEPOINT);
}

bool TRichEdit98::isReadOnly() const
{
    return sci(Sci::SCI_GETREADONLY) != 0;
}

void TRichEdit98::setReadOnly(bool readOnly)
{
    sci(Sci::SCI_SETREADONLY, readOnly ? 1 : 0);
}

qint64 TRichEdit98::selStart() const
{
    return characterPosition(sci(Sci::SCI_GETSELECTIONSTART));
}

void TRichEdit98::setSelStart(qint64 position)
{
    sci(Sci::SCI_GOTOPOS, bytePosition(position));
}

qint64 TRichEdit98::selLength() const
{
    if (!sci(Sci::SCI_SELECTIONISRECTANGLE))
        return characterPosition(sci(Sci::SCI_GETSELECTIONEND)) - selStart();
    // No line break lies inside a line's piece: Scintilla counts its characters.
    qint64 length = 0;
    for (long i = 0; i < sci(Sci::SCI_GETSELECTIONS); ++i) {
        length += charactersIn(sci(Sci::SCI_GETSELECTIONNSTART, i),
                               sci(Sci::SCI_GETSELECTIONNEND, i));
    }
    return length;
}

void TRichEdit98::setSelLength(qint64 length)
{
    const long start = sci(Sci::SCI_GETSELECTIONSTART);
    const long end = bytePosition(characterPosition(start) + length);
    selectRange(start, end);
    sci(Sci::SCI_SCROLLRANGE, start, end);
}

// Scintilla's own ways of selecting copy the whole selection for the X11 primary selection at
// once (a large one costs seconds and twice its size in memory); this one leaves that to the
// primary selection, which reads the text when it is asked for.
void TRichEdit98::selectRange(long anchor, long caret)
{
    sci(Sci::SCI_SETSELECTION, caret, anchor);
    sci(Sci::SCI_SETSELECTIONNCARET, 0, caret);
    if (anchor != caret)
        m_primary->offer(std::min(anchor, caret), std::max(anchor, caret));
}

QString TRichEdit98::selText() const
{
    return QString::fromUtf8(rawRange(sci(Sci::SCI_GETSELECTIONSTART),
                                      sci(Sci::SCI_GETSELECTIONEND)));
}

void TRichEdit98::setSelText(const QString &text)
{
    replaceRange(sci(Sci::SCI_GETSELECTIONSTART), sci(Sci::SCI_GETSELECTIONEND),
                 editorBytes(text));
}

void TRichEdit98::cutToClipboard()
{
    sci(Sci::SCI_CUT);
}

void TRichEdit98::copyToClipboard()
{
    sci(Sci::SCI_COPY);
}

void TRichEdit98::pasteFromClipboard()
{
    sci(Sci::SCI_PASTE);
}

void TRichEdit98::clearSelection()
{
    // Scintilla's clear deletes the character after the caret when nothing is selected.
    if (!sci(Sci::SCI_GETSELECTIONEMPTY))
        sci(Sci::SCI_CLEAR);
}

void TRichEdit98::selectAll()
{
    selectRange(0, sci(Sci::SCI_GETTEXTLENGTH));
}

bool TRichEdit98::canUndo() const
{
    return sci(Sci::SCI_CANUNDO) != 0;
}

void TRichEdit98::undo()
{
    sci(Sci::SCI_UNDO);
    applyReachedCaseSteps();
}

bool TRichEdit98::canRedo() const
{
    return sci(Sci::SCI_CANREDO) != 0;
}

void TRichEdit98::redo()
{
    sci(Sci::SCI_REDO);
    applyReachedCaseSteps();
}

int TRichEdit98::caretLine() const
{
    return int(sci(Sci::SCI_LINEFROMPOSITION, sci(Sci::SCI_GETSELECTIONSTART)));
}

void TRichEdit98::setCaretLine(int line)
{
    if (line < 0)
        return;
    const int column = caretColumn();
    moveCaret(std::min(line, int(sci(Sci::SCI_GETLINECOUNT)) - 1), column);
}

int TRichEdit98::caretColumn() const
{
    const long position = sci(Sci::SCI_GETSELECTIONSTART);
    const long line = sci(Sci::SCI_LINEFROMPOSITION, position);
    return int(charactersIn(sci(Sci::SCI_POSITIONFROMLINE, line), position));
}

void TRichEdit98::setCaretColumn(int column)
{
    if (column >= 0)
        moveCaret(caretLine(), column);
}

// Caret to a column of a line, or to the line's end when it is shorter.
void TRichEdit98::moveCaret(int line, int column)
{
    const long start = sci(Sci::SCI_POSITIONFROMLINE, line);
    const long end = sci(Sci::SCI_GETLINEENDPOSITION, line);
    const qint64 length = charactersIn(start, end);
    sci(Sci::SCI_GOTOPOS,
        sci(Sci::SCI_POSITIONRELATIVE, start, std::min<qint64>(column, length)));
}

bool TRichEdit98::lastLineEmpty() const
{
    const long last = sci(Sci::SCI_GETLINECOUNT) - 1;
    return sci(Sci::SCI_POSITIONFROMLINE, last) == sci(Sci::SCI_GETTEXTLENGTH);
}

int TRichEdit98::lineCount() const
{
    return int(sci(Sci::SCI_GETLINECOUNT)) - (lastLineEmpty() ? 1 : 0);
}

int TRichEdit98::displayLineCount() const
{
    // Scintilla wraps and unwraps lines in the background: the rows it has counted may be
    // those of the other mode for a while.
    if (!wordWrap())
        return lineCount();
    const long last = sci(Sci::SCI_GETLINECOUNT) - 1;
    const long rows = sci(Sci::SCI_VISIBLEFROMDOCLINE, last) + sci(Sci::SCI_WRAPCOUNT, last);
    return int(rows) - (lastLineEmpty() ? 1 : 0);
}

QString TRichEdit98::line(int i) const
{
    if (i < 0 || i >= sci(Sci::SCI_GETLINECOUNT))
        return QString();
    return QString::fromUtf8(textRange(sci(Sci::SCI_POSITIONFROMLINE, i),
                                       sci(Sci::SCI_GETLINEENDPOSITION, i)));
}

qint64 TRichEdit98::lineStart(int i) const
{
    if (i < 0 || i >= sci(Sci::SCI_GETLINECOUNT))
        return -1;
    return lineCharacterStart(i);
}

void TRichEdit98::goToLine(int i)
{
    const long line = std::clamp<long>(i, 0, sci(Sci::SCI_GETLINECOUNT) - 1);
    sci(Sci::SCI_GOTOLINE, line);
}

void TRichEdit98::insertLine(int i, const QString &s)
{
    const QByteArray bytes = editorBytes(s);
    // The kind typed breaks get: "\n", or the file's first kind among literal ones.
    const QByteArray lineBreak =
        lineBreakBytes(lineBreakOfEolMode(sci(Sci::SCI_GETEOLMODE))).toByteArray();
    if (i >= 0 && i < sci(Sci::SCI_GETLINECOUNT)) {
        const long start = sci(Sci::SCI_POSITIONFROMLINE, i);
        replaceRange(start, start, bytes + lineBreak);
    } else if (i == lineCount()) {
        // The last line has no line break yet: the new line goes after one.
        const long end = sci(Sci::SCI_GETTEXTLENGTH);
        replaceRange(end, end, lineBreak + bytes);
    }
}

QString TRichEdit98::text() const
{
    return QString::fromUtf8(m_literalBreaks ? foldedBreaks(rawText()) : rawText());
}

void TRichEdit98::setText(const QString &text)
{
    setDocumentText(foldedBreaks(text.toUtf8()), TextFormat());
}

int TRichEdit98::length() const
{
    return int(characterPosition(sci(Sci::SCI_GETTEXTLENGTH)));
}

bool TRichEdit98::applyEdits(const QList<TextEdit> &edits)
{
    qint64 length = sci(Sci::SCI_GETTEXTLENGTH);
    for (const TextEdit &edit : edits) {
        if (edit.position < 0 || edit.position > length || edit.removed < 0
            || edit.removed > length - edit.position)
            return false;
        length += edit.inserted.size() - edit.removed;
    }
    flushEdits();
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    m_replaying = true;
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    for (const TextEdit &edit : edits) {
        sci(Sci::SCI_SETTARGETRANGE, edit.position, edit.position + edit.removed);
        m_editor->SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(edit.inserted.size()),
                                edit.inserted.constData());
    }
    sci(Sci::SCI_SETUNDOCOLLECTION, 1);
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    m_replaying = false;
    setReadOnly(readOnly);
    m_modified = true;
    if (!edits.isEmpty())
        sci(Sci::SCI_GOTOPOS, edits.last().position + edits.last().inserted.size());
    return true;
}

void TRichEdit98::flushEdits()
{
    if (m_unreported.length <= 0)
        return;
    const Range inserted = std::exchange(m_unreported, Range());
    const qint64 length = std::min<qint64>(inserted.length,
                                           sci(Sci::SCI_GETTEXTLENGTH) - inserted.start);
    const auto *bytes = length > 0 ? reinterpret_cast<const char *>(sci(
                                         Sci::SCI_GETRANGEPOINTER, inserted.start, length))
                                   : nullptr;
    if (bytes)
        emit textEdited({inserted.start, 0, QByteArray(bytes, length)});
}

// QScintilla passes on the notice before an insertion without its bytes: they are read once
// they are in, before anything else changes.
void TRichEdit98::noticeChange(int position, int type, int length, int token)
{
    flushEdits();
    m_textChanged = true;
    const bool inserting = type & Sci::SC_MOD_BEFOREINSERT;
    const bool deleting = type & Sci::SC_MOD_BEFOREDELETE;
    // The insertion before this change is still where it went in.
    if (!hasCharacterIndex() && inserting)
        m_unchecked = {position, length};
    if (m_literalBreaks && inserting)
        m_crLfPairs.inserting(position, length);
    if (m_literalBreaks && deleting)
        m_crLfPairs.deleting(position, length);
    if (inserting && !m_rewritingCase)
        m_primary->inserting(position, length);
    if (deleting && !m_rewritingCase)
        m_primary->deleting(position, length);
    if (type & Sci::SC_MOD_CONTAINER)
        caseStepReached(token, (type & Sci::SC_PERFORMED_UNDO) != 0);
    if (m_replaying || length <= 0)
        return;
    if (inserting) {
        m_unreported = {position, length};
        QMetaObject::invokeMethod(this, &TRichEdit98::flushEdits, Qt::QueuedConnection);
    } else if (deleting) {
        emit textEdited({position, length, {}});
    }
}

qint64 TRichEdit98::bytePosition(qint64 characterPosition) const
{
    const qint64 position = std::clamp<qint64>(characterPosition, 0, length());
    const long line = lineFromCharacter(position);
    // Within a line no CR LF lies before the position: its characters are Scintilla's.
    return sci(Sci::SCI_POSITIONRELATIVE, sci(Sci::SCI_POSITIONFROMLINE, line),
               position - lineCharacterStart(line));
}

qint64 TRichEdit98::characterPosition(qint64 bytePosition) const
{
    const long line = sci(Sci::SCI_LINEFROMPOSITION, bytePosition);
    const long lineStart = sci(Sci::SCI_POSITIONFROMLINE, line);
    return lineCharacterStart(line) + charactersIn(lineStart, bytePosition);
}

// Within a line, which may be megabytes long: Scintilla counts a byte at a time.
qint64 TRichEdit98::charactersIn(long start, long end) const
{
    if (!hasCharacterIndex() || end <= start)
        return std::max<qint64>(end - start, 0);
    const QByteArrayView bytes(
        reinterpret_cast<const char *>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
        end - start);
    // Characters start at every byte but those that continue one; Scintilla counts a byte
    // that is no part of a valid character as one of its own.
    if (!bytes.isValidUtf8())
        return sci(Sci::SCI_COUNTCHARACTERS, start, end);
    return std::count_if(bytes.begin(), bytes.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Character positions come from Scintilla's index of the lines' starts in characters. Built
// over a large text it takes nearly as long as reading the file, and memory besides; yet as
// long as every character of the text is a single byte, byte and character positions are the
// same. So a text of such characters alone gets no index. Instead the control is told before
// every insertion and deletion (undo and redo included, but not what went in: QScintilla
// passes only its place) and looks at the bytes of an insertion before anything else changes
// or a position is asked for; the first character of more than one byte brings the index.
bool TRichEdit98::hasCharacterIndex() const
{
    if (m_unchecked.length > 0) {
        const Range inserted = std::exchange(m_unchecked, Range());
        const qint64 length = std::min<qint64>(inserted.length,
                                               sci(Sci::SCI_GETTEXTLENGTH) - inserted.start);
        if (length > 0) {
            const auto *bytes = reinterpret_cast<const char *>(
                sci(Sci::SCI_GETRANGEPOINTER, inserted.start, length));
            if (!bytes || !isAscii(QByteArrayView(bytes, length)))
                indexCharactersIf(true);
        }
    }
    return (sci(Sci::SCI_GETLINECHARACTERINDEX) & utf32Index) != 0;
}

// For a new text: the index at once when the text needs one, otherwise watching what goes in.
void TRichEdit98::indexCharactersIf(bool needed) const
{
    if (needed && (sci(Sci::SCI_GETLINECHARACTERINDEX) & utf32Index) == 0)
        sci(Sci::SCI_ALLOCATELINECHARACTERINDEX, utf32Index);
    watchChanges();
}

// The notices before each insertion and deletion say that the text changed, and where a
// text without a character index takes new bytes; literal line breaks and an offered primary
// selection follow them. Undo and Redo of a case conversion, an undo step of the control's
// own, are told too.
void TRichEdit98::watchChanges() const
{
    sci(Sci::SCI_SETMODEVENTMASK,
        Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_CONTAINER);
}

long TRichEdit98::lineFromCharacter(qint64 characterPosition) const
{
    const long line = hasCharacterIndex()
        ? sci(Sci::SCI_LINEFROMINDEXPOSITION, characterPosition, utf32Index)
        : sci(Sci::SCI_LINEFROMPOSITION, characterPosition);
    if (!m_literalBreaks)
        return line;
    // Each CR LF before a line moves it one position back, so it lies at or after the line
    // Scintilla counts to: the last line that starts at or before the position.
    long low = line;
    long high = sci(Sci::SCI_GETLINECOUNT) - 1;
    while (low < high) {
        const long middle = low + (high - low + 1) / 2;
        if (lineCharacterStart(middle) <= characterPosition)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

qint64 TRichEdit98::lineCharacterStart(long line) const
{
    const long start = sci(Sci::SCI_POSITIONFROMLINE, line);
    const qint64 characters = hasCharacterIndex()
        ? sci(Sci::SCI_INDEXPOSITIONFROMLINE, line, utf32Index)
        : start;
    return characters - crLfPairsBefore(start);
}

// A CR LF is two characters to Scintilla and one position to the program.
qint64 TRichEdit98::crLfPairsBefore(long bytePosition) const
{
    if (!m_literalBreaks)
        return 0;
    return m_crLfPairs.before(bytePosition, [this](qint64 start, qint64 end) {
        return QByteArrayView(reinterpret_cast<const char *>(
                                  sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
                              end - start);
    });
}

// The editor's whole text without a copy; valid until the next change.
QByteArray TRichEdit98::rawText() const
{
    const auto *data = static_cast<const char *>(
        m_editor->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArray::fromRawData(data, sci(Sci::SCI_GETTEXTLENGTH));
}

QByteArray TRichEdit98::rawRange(long start, long end) const
{
    if (end <= start)
        return QByteArray();
    QByteArray bytes(end - start + 1, Qt::Uninitialized);
    m_editor->SendScintilla(Sci::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    return bytes;
}

QByteArray TRichEdit98::textRange(long start, long end) const
{
    QByteArray bytes = rawRange(start, end);
    return m_literalBreaks ? foldedBreaks(std::move(bytes)) : bytes;
}

// Text as it goes into this document: a break of its own is kept where the text keeps its
// breaks as they are, and becomes "\n" otherwise.
QByteArray TRichEdit98::editorBytes(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    return m_literalBreaks ? bytes : foldedBreaks(bytes);
}

// The document's format for this text: its breaks are written as the text holds them,
// whatever the document was told when it was loaded or last saved.
TextFormat TRichEdit98::bufferFormat(const TextFormat &format) const
{
    TextFormat held = format;
    held.mixedBreaks = m_literalBreaks;
    return held;
}

// The break that Enter and pasted text put in.
void TRichEdit98::setTypedBreak(LineBreak lineBreak)
{
    sci(Sci::SCI_SETEOLMODE, eolMode(lineBreak));
}

// The program's own edits: they work on a read-only text too, and are one undo step each.
void TRichEdit98::replaceRange(long start, long end, const QByteArray &bytes)
{
    if (start == end && bytes.isEmpty())
        return;
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    sci(Sci::SCI_BEGINUNDOACTION);
    sci(Sci::SCI_SETTARGETRANGE, start, end);
    m_editor->SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    sci(Sci::SCI_ENDUNDOACTION);
    setReadOnly(readOnly);
    sci(Sci::SCI_GOTOPOS, sci(Sci::SCI_GETTARGETEND));
}

std::optional<qint64> TRichEdit98::findText(const QString &text, qint64 from, bool matchCase,
                                            const std::function<bool(qint64, qint64)> &between) const
{
    const qint64 start = bytePosition(from);
    const std::optional<qsizetype> hit = findBytesInPieces(
        [this] { return textView(); }, start, text.toUtf8(), matchCase, searchPiece, between);
    if (!hit)
        return std::nullopt;
    return *hit < 0 ? -1 : characterPosition(*hit);
}
