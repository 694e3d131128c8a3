#include "TRichEdit98.h"

#include "document/LineSegments.h"

#include "document/LinkMarker.h"
#include "document/PrimarySelection.h"
#include "document/TRichEdit98Accessible.h"
#include "document/TextSearch.h"
#include "document/TextStream.h"
#include "platform/Errors.h"
#include "platform/HugePages.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

// Scintilla and QString positions are 32-bit here; the file is refused before reading.
constexpr qint64 maxFileSize = 0x7FFFFFFF;
// Scintilla fills the whole buffer at once, so the room is resident from the start: small,
// yet far more than a stretch of typing.
constexpr qsizetype typingRoom = 64 * 1024;
constexpr int utf32Index = Sci::SC_LINECHARACTERINDEX_UTF32;
// A search shows its progress and sees Cancel between pieces of this size: a few
// milliseconds of work each.
constexpr qsizetype searchPiece = 4 * 1024 * 1024;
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

void TRichEdit98::setDocumentText(const QByteArray &utf8, const TextFormat &format)
{
    fillDocument(utf8.size(), [&](const TextStreamSink &sink) {
        sink.append(utf8);
        return format;
    });
}

// A new document, without styles (the fast way to hold a large file), filled by `fill`
// through the sink it is given and in the format it returns; `sizeHint` is about the size of
// the text. The old document stays intact if the new one cannot be built.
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
        sci(Sci::SCI_SETEOLMODE, eolMode(format.mixedBreaks ? format.lineBreak : LineBreak::Lf));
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
