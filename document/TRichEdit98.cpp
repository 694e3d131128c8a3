#include "TRichEdit98.h"

#include "document/LinkDetector.h"
#include "document/TextSearch.h"
#include "platform/HugePages.h"
#include "platform/Printing.h"
#include "platform/SafeSave.h"
#include "platform/Errors.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

constexpr int selectionBarMargin = 1;
constexpr int selectionBarWidth = 16;
constexpr int marginCount = 5;
constexpr int fontPixelSize = 13;
// Scintilla and QString positions are 32-bit here; the file is refused before reading.
constexpr qint64 maxFileSize = 0x7FFFFFFF;
// Scintilla fills the whole buffer at once, so the room is resident from the start: small,
// yet far more than a stretch of typing.
constexpr qsizetype typingRoom = 64 * 1024;
constexpr int utf32Index = Sci::SC_LINECHARACTERINDEX_UTF32;

// Links are drawn in blue and underlined by two indicators over the same ranges. The underline
// looks different under the mouse, which is what makes Scintilla show the hand pointer there.
constexpr int linkTextIndicator = Sci::INDIC_CONTAINER;
constexpr int linkLineIndicator = Sci::INDIC_CONTAINER + 1;
constexpr long linkColour = 0xFF0000; // blue, as Scintilla reads colours (BGR)
constexpr long hoveredLinkColour = 0x800000;
// Lines above and below the screen examined as well, so that scrolling a line shows its links.
constexpr long linkMarginLines = 2;
// Of a line longer than this only what is on the screen is examined, give or take the length
// of a long link.
constexpr long longLine = 16 * 1024;
constexpr long linkReach = 2 * 1024;

// Keys of QScintilla's own commands that the program's menus use or may use: Ctrl or Alt with a
// letter, except the plain editing ones (cut, copy, paste, select all, undo, redo), and Ctrl
// with Delete, which is the menus' Delete rather than deleting words.
bool isMenuKey(int key)
{
    const int letter = key & ~int(Qt::KeyboardModifierMask);
    const int modifiers = key & int(Qt::KeyboardModifierMask);
    if (letter == Qt::Key_Delete && (modifiers & Qt::CTRL))
        return true;
    if (letter < Qt::Key_A || letter > Qt::Key_Z || !(modifiers & (Qt::CTRL | Qt::ALT)))
        return false;
    static const int editingKeys[] = {
        QKeyCombination(Qt::CTRL, Qt::Key_X).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_C).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_V).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_A).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_Z).toCombined(),
        QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_Y).toCombined(),
    };
    return std::find(std::begin(editingKeys), std::end(editingKeys), key)
           == std::end(editingKeys);
}

QString tooLargeMessage(const QString &fileName)
{
    return QString("The file \"%1\" is too large to open.").arg(fileName);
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

int eolMode(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return Sci::SC_EOL_CRLF;
    case LineBreak::Cr:
        return Sci::SC_EOL_CR;
    case LineBreak::Lf:
        break;
    }
    return Sci::SC_EOL_LF;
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
    // What a file that grew meanwhile, or one that tells no size (a pipe, /proc), holds besides.
    if (const QByteArray rest = file.readAll(); !rest.isEmpty())
        bytes += rest;
    return bytes;
}

QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    default:
        return QTextBoundaryFinder::Sentence;
    }
}

// The piece of a line around a position: a character, word or sentence.
QString segmentAt(const QString &line, int position, QTextBoundaryFinder::BoundaryType type,
                  int *start, int *end)
{
    const auto itemEdge = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    QTextBoundaryFinder finder(type, line);
    finder.setPosition(position);
    while (!(finder.boundaryReasons() & itemEdge) && finder.toPreviousBoundary() > 0) {
    }
    *start = int(finder.position());
    while (finder.toNextBoundary() >= 0 && finder.position() < line.size()
           && !(finder.boundaryReasons() & itemEdge)) {
    }
    *end = finder.position() < 0 ? int(line.size()) : int(finder.position());
    return line.mid(*start, *end - *start);
}

} // namespace

// What assistive technology reads of the text. QScintilla's own interface is created even
// with no screen reader running and then counts the characters from the start of the
// document on every caret move; this one works within a line, like the control itself.
class TRichEdit98Accessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TRichEdit98Accessible(QsciScintilla *editor, TRichEdit98 *edit)
        : QAccessibleWidget(editor, QAccessible::EditableText), m_edit(edit)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = m_edit->isReadOnly();
        state.editable = !state.readOnly;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && m_edit->selLength() > 0) {
            *startOffset = int(m_edit->selStart());
            *endOffset = *startOffset + int(m_edit->selLength());
        }
    }

    int selectionCount() const override { return m_edit->selLength() > 0 ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            m_edit->setSelStart(m_edit->selStart());
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0) {
            m_edit->setSelStart(startOffset);
            m_edit->setSelLength(endOffset - startOffset);
        }
    }

    int cursorPosition() const override
    {
        return int(m_edit->characterPosition(m_edit->sci(Sci::SCI_GETCURRENTPOS)));
    }

    void setCursorPosition(int position) override { m_edit->setSelStart(position); }

    QString text(int startOffset, int endOffset) const override
    {
        return QString::fromUtf8(m_edit->textRange(m_edit->bytePosition(startOffset),
                                                   m_edit->bytePosition(endOffset)));
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        textAtOffset(offset, boundaryType, startOffset, endOffset);
        if (*startOffset <= 0) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return textAtOffset(*startOffset - 1, boundaryType, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        textAtOffset(offset, boundaryType, startOffset, endOffset);
        if (*endOffset < 0 || *endOffset >= characterCount()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return textAtOffset(*endOffset, boundaryType, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        const int count = characterCount();
        if (offset == -1)
            offset = count;
        if (offset < 0 || offset > count)
            return QString();
        if (boundaryType == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = count;
            return text(0, count);
        }
        const long line = m_edit->lineFromCharacter(offset);
        const int lineStart = int(m_edit->lineCharacterStart(line));
        const int lineEnd = line + 1 < m_edit->sci(Sci::SCI_GETLINECOUNT)
            ? int(m_edit->lineCharacterStart(line + 1))
            : count;
        const QString lineText = text(lineStart, lineEnd);
        if (boundaryType == QAccessible::LineBoundary
            || boundaryType == QAccessible::ParagraphBoundary) {
            *startOffset = lineStart;
            *endOffset = lineEnd;
            return lineText;
        }
        const QString segment = segmentAt(lineText, offset - lineStart,
                                          finderType(boundaryType), startOffset, endOffset);
        *startOffset += lineStart;
        *endOffset += lineStart;
        return segment;
    }

    int characterCount() const override { return m_edit->length(); }

    QRect characterRect(int offset) const override
    {
        const long position = long(m_edit->bytePosition(offset));
        const long next = m_edit->sci(Sci::SCI_POSITIONAFTER, position);
        const int x = int(m_edit->sci(Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(m_edit->sci(Sci::SCI_POINTYFROMPOSITION, 0, position));
        const int width = int(m_edit->sci(Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
        const int height = int(m_edit->sci(
            Sci::SCI_TEXTHEIGHT, m_edit->sci(Sci::SCI_LINEFROMPOSITION, position)));
        const QPoint topLeft = m_edit->m_editor->viewport()->mapToGlobal(QPoint(x, y));
        return QRect(topLeft, QSize(std::max(width, 1), height));
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = m_edit->m_editor->viewport()->mapFromGlobal(point);
        const long position = m_edit->sci(Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
        return position < 0 ? -1 : int(m_edit->characterPosition(position));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        m_edit->sci(Sci::SCI_SCROLLRANGE, m_edit->bytePosition(endIndex),
                    m_edit->bytePosition(startIndex));
    }

    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    TRichEdit98 *m_edit;
};

namespace {

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    auto *editor = qobject_cast<QsciScintilla *>(object);
    auto *edit = editor ? qobject_cast<TRichEdit98 *>(editor->parentWidget()) : nullptr;
    return edit ? new TRichEdit98Accessible(editor, edit) : nullptr;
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
    // Consulted before QScintilla's factory: the walk up the class tree meets
    // "QsciScintilla" before "QsciScintillaBase".
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        QAccessible::installFactory(accessibleFactory);
        factoryInstalled = true;
    }
    m_editor = new QsciScintilla(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);

    // QScintilla's handling of insert and delete notifications counts characters from the
    // start of the document on every edit; with them masked an edit costs the same in a
    // small and a huge document. The signals come from SCN_UPDATEUI instead; only the
    // notices before a change, which QScintilla passes on as they are, are ever let through
    // (see hasCharacterIndex).
    sci(Sci::SCI_SETMODEVENTMASK, 0);

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Scintilla takes sizes in points.
    font.setPointSizeF(fontPixelSize * 72.0 / m_editor->logicalDpiY());
    font.setBold(true);
    m_editor->setFont(font);

    // A command bound in the control takes its key before the menus see it: line cut, case
    // change, transposing lines and the like go, so that the menu commands get their keys.
    for (QsciCommand *command : m_editor->standardCommands()->commands()) {
        if (isMenuKey(command->key()))
            command->setKey(0);
        if (isMenuKey(command->alternateKey()))
            command->setAlternateKey(0);
    }

    sci(Sci::SCI_SETPASTECONVERTENDINGS, 1);
    sci(Sci::SCI_SETSCROLLWIDTH, 1);
    sci(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    sci(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_NONE);
    for (int margin = 0; margin < marginCount; ++margin)
        sci(Sci::SCI_SETMARGINWIDTHN, margin, 0);
    // A margin that is not click-sensitive selects whole lines when clicked.
    sci(Sci::SCI_SETMARGINTYPEN, selectionBarMargin, Sci::SC_MARGIN_BACK);
    sci(Sci::SCI_SETMARGINMASKN, selectionBarMargin, 0);
    sci(Sci::SCI_SETMARGINSENSITIVEN, selectionBarMargin, 0);
    setShowSelectionBar(true);
    setScrollBars(true);
    sci(Sci::SCI_INDICSETSTYLE, linkTextIndicator, Sci::INDIC_TEXTFORE);
    sci(Sci::SCI_INDICSETFORE, linkTextIndicator, linkColour);
    sci(Sci::SCI_INDICSETSTYLE, linkLineIndicator, Sci::INDIC_PLAIN);
    sci(Sci::SCI_INDICSETFORE, linkLineIndicator, linkColour);
    sci(Sci::SCI_INDICSETHOVERSTYLE, linkLineIndicator, Sci::INDIC_PLAIN);
    sci(Sci::SCI_INDICSETHOVERFORE, linkLineIndicator, hoveredLinkColour);
    setDocumentText(QByteArray(), m_format);

    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) {
                // The insertion before this change is still where it went in.
                if (!hasCharacterIndex() && (type & Sci::SC_MOD_BEFOREINSERT))
                    m_unchecked = {position, length};
                if (m_format.mixedBreaks && (type & Sci::SC_MOD_BEFOREINSERT))
                    m_crLfPairs.inserting(position, length);
                if (m_format.mixedBreaks && (type & Sci::SC_MOD_BEFOREDELETE))
                    m_crLfPairs.deleting(position, length);
            });
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_H_SCROLL))
            updateLinks();
        if (updated & Sci::SC_UPDATE_CONTENT)
            emit changed();
        if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_SELECTION)) {
            emit selectionChanged();
            if (QAccessible::isActive()) {
                QAccessibleTextCursorEvent event(
                    m_editor, int(characterPosition(sci(Sci::SCI_GETCURRENTPOS))));
                QAccessible::updateAccessibility(&event);
            }
        }
    });
    connect(m_editor, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (std::exchange(m_linksAfterPaint, false))
            updateLinks();
    });
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
}

TRichEdit98::~TRichEdit98()
{
    // The editor goes first, while this object can still take its signals and events.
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

bool TRichEdit98::wordWrap() const
{
    return sci(Sci::SCI_GETWRAPMODE) != Sci::SC_WRAP_NONE;
}

void TRichEdit98::setWordWrap(bool wrap)
{
    sci(Sci::SCI_SETWRAPMODE, wrap ? Sci::SC_WRAP_WORD : Sci::SC_WRAP_NONE);
    applyScrollBarPolicy();
    // Other lines come into view without a scroll, known once the lines are (un)wrapped.
    m_linksAfterPaint = true;
}

void TRichEdit98::setScrollBars(bool both)
{
    m_scrollBars = both;
    sci(Sci::SCI_SETHSCROLLBAR, both ? 1 : 0);
    sci(Sci::SCI_SETVSCROLLBAR, both ? 1 : 0);
    applyScrollBarPolicy();
}

// Scintilla shows its bars only as needed (and hides the horizontal one while wrapping)
// whenever the wrap mode or the bars change; they are to stay.
void TRichEdit98::applyScrollBarPolicy()
{
    const Qt::ScrollBarPolicy policy = m_scrollBars ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff;
    m_editor->setHorizontalScrollBarPolicy(policy);
    m_editor->setVerticalScrollBarPolicy(policy);
}

bool TRichEdit98::showSelectionBar() const
{
    return sci(Sci::SCI_GETMARGINWIDTHN, selectionBarMargin) > 0;
}

void TRichEdit98::setShowSelectionBar(bool show)
{
    sci(Sci::SCI_SETMARGINWIDTHN, selectionBarMargin, show ? selectionBarWidth : 0);
}

bool TRichEdit98::autoUrlDetect() const
{
    return m_autoUrlDetect;
}

void TRichEdit98::setAutoUrlDetect(bool detect)
{
    if (detect == m_autoUrlDetect)
        return;
    m_autoUrlDetect = detect;
    if (detect)
        updateLinks();
    else
        clearLinks();
}

bool TRichEdit98::isLinkAt(qint64 position) const
{
    if (position < 0 || position >= length())
        return false;
    return sci(Sci::SCI_INDICATORVALUEAT, linkLineIndicator, bytePosition(position)) != 0;
}

// Marks the links of the lines on the screen and a few around them; the rest of the text is
// left alone, so that its size costs nothing.
void TRichEdit98::updateLinks()
{
    if (!m_autoUrlDetect)
        return;
    const long lastLine = sci(Sci::SCI_GETLINECOUNT) - 1;
    const long firstRow = sci(Sci::SCI_GETFIRSTVISIBLELINE);
    const long rows = sci(Sci::SCI_LINESONSCREEN);
    const long first = std::max(0L, sci(Sci::SCI_DOCLINEFROMVISIBLE, firstRow) - linkMarginLines);
    const long last = std::min(
        lastLine, sci(Sci::SCI_DOCLINEFROMVISIBLE, firstRow + rows) + linkMarginLines);
    for (long line = first; line <= last; ++line)
        markLinks(line);
}

// Sets the link indicators of a line anew, unless they are right already: changing them costs
// a repaint.
void TRichEdit98::markLinks(long line)
{
    long start = sci(Sci::SCI_POSITIONFROMLINE, line);
    long end = sci(Sci::SCI_GETLINEENDPOSITION, line);
    if (end - start > longLine) {
        // The part of the line on the screen, in rows when wrapped.
        const QWidget *viewport = m_editor->viewport();
        const long left = sci(Sci::SCI_GETMARGINLEFT)
                          + sci(Sci::SCI_GETMARGINWIDTHN, selectionBarMargin);
        const long top = std::max(0L, sci(Sci::SCI_POINTYFROMPOSITION, 0, start));
        const long bottom = std::min(long(viewport->height()) - 1,
                                     sci(Sci::SCI_POINTYFROMPOSITION, 0, end));
        const long shownStart = sci(Sci::SCI_POSITIONFROMPOINT, left, top);
        const long shownEnd = sci(Sci::SCI_POSITIONFROMPOINT, viewport->width(), bottom);
        start = std::max(start, shownStart - linkReach);
        end = std::min(end, std::max(shownStart, shownEnd) + linkReach);
    }
    QByteArray piece = textRange(start, end);
    // A piece cut out of a line begins and ends at blanks, so that no link is cut in two.
    if (start > sci(Sci::SCI_POSITIONFROMLINE, line)) {
        if (const qsizetype blank = piece.indexOf(' '); blank >= 0 && blank < linkReach) {
            piece.remove(0, blank + 1);
            start += blank + 1;
        }
    }
    if (end < sci(Sci::SCI_GETLINEENDPOSITION, line)) {
        if (const qsizetype blank = piece.lastIndexOf(' '); blank > piece.size() - linkReach) {
            piece.truncate(blank);
            end = start + blank;
        }
    }
    const QList<LinkRange> links = findLinks(piece);

    bool same = true;
    qsizetype next = 0;
    for (long position = start; position < end && same;) {
        const long runEnd = std::min(end, sci(Sci::SCI_INDICATOREND, linkLineIndicator, position));
        if (runEnd <= position)
            break;
        if (sci(Sci::SCI_INDICATORVALUEAT, linkLineIndicator, position) != 0) {
            same = next < links.size() && links[next].start == position - start
                   && links[next].length == runEnd - position;
            ++next;
        }
        position = runEnd;
    }
    if (same && next == links.size())
        return;

    for (const int indicator : {linkTextIndicator, linkLineIndicator}) {
        sci(Sci::SCI_SETINDICATORCURRENT, indicator);
        sci(Sci::SCI_INDICATORCLEARRANGE, start, end - start);
        // Neighbouring links get different values, so that each is a run of its own.
        for (qsizetype i = 0; i < links.size(); ++i) {
            sci(Sci::SCI_SETINDICATORVALUE, 1 + i % 2);
            sci(Sci::SCI_INDICATORFILLRANGE, start + links[i].start, links[i].length);
        }
    }
}

void TRichEdit98::clearLinks()
{
    for (const int indicator : {linkTextIndicator, linkLineIndicator}) {
        sci(Sci::SCI_SETINDICATORCURRENT, indicator);
        sci(Sci::SCI_INDICATORCLEARRANGE, 0, sci(Sci::SCI_GETTEXTLENGTH));
    }
}

// The position of the linked character under a point of the viewport, or -1.
long TRichEdit98::linkAtPoint(const QPoint &point) const
{
    if (!m_autoUrlDetect)
        return -1;
    const long position = sci(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, point.x(), point.y());
    if (position < 0 || sci(Sci::SCI_INDICATORVALUEAT, linkLineIndicator, position) == 0)
        return -1;
    return position;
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
    return characterPosition(sci(Sci::SCI_GETSELECTIONEND)) - selStart();
}

void TRichEdit98::setSelLength(qint64 length)
{
    const long start = sci(Sci::SCI_GETSELECTIONSTART);
    const long end = bytePosition(characterPosition(start) + length);
    sci(Sci::SCI_SETSEL, start, end);
    sci(Sci::SCI_SCROLLRANGE, start, end);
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
    sci(Sci::SCI_SELECTALL);
}

bool TRichEdit98::canUndo() const
{
    return sci(Sci::SCI_CANUNDO) != 0;
}

void TRichEdit98::undo()
{
    sci(Sci::SCI_UNDO);
}

bool TRichEdit98::canRedo() const
{
    return sci(Sci::SCI_CANREDO) != 0;
}

void TRichEdit98::redo()
{
    sci(Sci::SCI_REDO);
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
    return int(sci(Sci::SCI_COUNTCHARACTERS, sci(Sci::SCI_POSITIONFROMLINE, line), position));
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
    const long length = sci(Sci::SCI_COUNTCHARACTERS, start, end);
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

void TRichEdit98::insertLine(int i, const QString &s)
{
    const QByteArray bytes = editorBytes(s);
    const QByteArray lineBreak =
        lineBreakBytes(m_format.mixedBreaks ? m_format.lineBreak : LineBreak::Lf).toByteArray();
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
    return QString::fromUtf8(m_format.mixedBreaks ? foldedBreaks(rawText()) : rawText());
}

void TRichEdit98::setText(const QString &text)
{
    TextFormat format = m_format;
    format.mixedBreaks = false;
    setDocumentText(foldedBreaks(text.toUtf8()), format);
}

int TRichEdit98::length() const
{
    return int(characterPosition(sci(Sci::SCI_GETTEXTLENGTH)));
}

void TRichEdit98::loadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw QuillnoteError(QString("Cannot open file %1").arg(fileName));
    if (file.size() > maxFileSize)
        throw QuillnoteError(tooLargeMessage(fileName));
    try {
        QByteArray bytes = readWhole(file);
        if (file.error() != QFileDevice::NoError)
            throw QuillnoteError(QString("Cannot open file %1").arg(fileName));
        const DecodedText decoded = decodeText(std::move(bytes));
        // A single-byte file can grow up to three times when decoded.
        if (decoded.utf8.size() > maxFileSize)
            throw QuillnoteError(tooLargeMessage(fileName));
        setDocumentText(decoded.utf8, decoded.format);
    } catch (const std::bad_alloc &) {
        throw QuillnoteError(tooLargeMessage(fileName));
    }
}

void TRichEdit98::print(QPrinter &printer, const QString &title)
{
    printBackend().printJob(printer, title, [this](QPainter &painter, const QRect &pageArea,
                                                   const std::function<bool()> &newPage) {
        // Words go whole to the next row where they can; a word wider than the page is
        // broken between characters, so nothing is ever cut at the right edge.
        sci(Sci::SCI_SETPRINTWRAPMODE, Sci::SC_WRAP_WORD);
        sci(Sci::SCI_SETPRINTCOLOURMODE, Sci::SC_PRINT_COLOURONWHITE);
        sci(Sci::SCI_SETPRINTMAGNIFICATION, 0);
        const long end = sci(Sci::SCI_GETLENGTH);
        long position = 0;
        do {
            if (position > 0 && !newPage())
                return;
            const long next = m_editor->SendScintilla(Sci::SCI_FORMATRANGE, true, &painter,
                                                      pageArea, position, end);
            // A page that takes nothing (an area too small for one row) would repeat forever.
            if (next <= position)
                return;
            position = next;
        } while (position < end);
    });
}

void TRichEdit98::saveFile(const QString &fileName)
{
    // Encoded piece by piece as it is written: a large document is never held twice.
    const QByteArrayView text = textView();
    TextFormat written = m_format;
    const QString failure =
        saveFileSafely(fileName, [&](const AtomicFile::ContentSink &sink) {
            return encodeTextInPieces(text, m_format, sink, &written);
        });
    if (!failure.isEmpty())
        throw QuillnoteError(failure);
    m_format = written;
    setModified(false);
}

QByteArray TRichEdit98::fileContent() const
{
    QByteArray content = encodeText(rawText(), m_format);
    // The text may come back as it is: it must not point into the editor's buffer.
    content.detach();
    return content;
}

void TRichEdit98::takeFocus()
{
    m_editor->setFocus();
}

void TRichEdit98::repaintNow()
{
    m_editor->viewport()->repaint();
}

bool TRichEdit98::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu
        && (watched == m_editor || watched == m_editor->viewport())) {
        emit contextMenuRequested(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        emit keyDown(static_cast<QKeyEvent *>(event));
    } else if (watched == m_editor->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A double click selects rather than opens.
            m_linkPress = event->type() == QEvent::MouseButtonPress
                                  && mouse->button() == Qt::LeftButton
                              ? linkAtPoint(mouse->position().toPoint())
                              : -1;
            emit mouseDown(mouse);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const long pressed = std::exchange(m_linkPress, -1);
            if (mouse->button() == Qt::LeftButton && pressed >= 0
                && linkAtPoint(mouse->position().toPoint()) == pressed) {
                const QString url = QString::fromUtf8(
                    textRange(sci(Sci::SCI_INDICATORSTART, linkLineIndicator, pressed),
                              sci(Sci::SCI_INDICATOREND, linkLineIndicator, pressed)));
                // After the control has taken the release: opening the link may ask the user.
                if (url.size() > 1) {
                    QMetaObject::invokeMethod(
                        this, [this, url] { emit urlClicked(url); }, Qt::QueuedConnection);
                }
            }
            break;
        }
        case QEvent::Resize:
            m_linksAfterPaint = true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    return lineCharacterStart(line)
           + sci(Sci::SCI_COUNTCHARACTERS, sci(Sci::SCI_POSITIONFROMLINE, line), bytePosition);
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
    const auto indexed = [this] {
        return (sci(Sci::SCI_GETLINECHARACTERINDEX) & utf32Index) != 0;
    };
    if (needed && !indexed())
        sci(Sci::SCI_ALLOCATELINECHARACTERINDEX, utf32Index);
    // Mixed line breaks are followed through every change as well.
    sci(Sci::SCI_SETMODEVENTMASK, indexed() && !m_format.mixedBreaks
                                      ? 0
                                      : Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
}

long TRichEdit98::lineFromCharacter(qint64 characterPosition) const
{
    const long line = hasCharacterIndex()
        ? sci(Sci::SCI_LINEFROMINDEXPOSITION, characterPosition, utf32Index)
        : sci(Sci::SCI_LINEFROMPOSITION, characterPosition);
    if (!m_format.mixedBreaks)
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
    if (!m_format.mixedBreaks)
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
    return m_format.mixedBreaks ? foldedBreaks(std::move(bytes)) : bytes;
}

// Text as it goes into this document: a break of its own is kept where the document keeps
// its breaks as they are, and becomes "\n" otherwise.
QByteArray TRichEdit98::editorBytes(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    return m_format.mixedBreaks ? bytes : foldedBreaks(bytes);
}

// The program's own edits: they work on a read-only text and cannot be undone; the undo
// history goes, since its steps would no longer apply at the right positions.
void TRichEdit98::replaceRange(long start, long end, const QByteArray &bytes)
{
    if (start == end && bytes.isEmpty())
        return;
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    sci(Sci::SCI_SETTARGETRANGE, start, end);
    m_editor->SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    sci(Sci::SCI_SETUNDOCOLLECTION, 1);
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    setReadOnly(readOnly);
    // Emptying the undo history puts Scintilla at its save point.
    m_modified = true;
    sci(Sci::SCI_GOTOPOS, sci(Sci::SCI_GETTARGETEND));
}

// A new document with the text, in one piece and without styles: the fast way to hold a
// large file. The old document stays intact if the new one cannot be built.
void TRichEdit98::setDocumentText(const QByteArray &utf8, const TextFormat &format)
{
    const bool readOnly = sci(Sci::SCI_GETREADONLY) != 0;
    const TextFormat previous = m_format;
    // Settles the last insertion into the old text, which stays should the new one fail.
    hasCharacterIndex();
    sci(Sci::SCI_SETMODEVENTMASK, 0);
    void *old = m_editor->SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
    m_editor->SendScintilla(Sci::SCI_ADDREFDOCUMENT, 0UL, old);
    try {
        // Room to type in from the start: otherwise one of the first keystrokes moves the
        // whole text to a larger buffer.
        const qsizetype room = std::min<qsizetype>(utf8.size(), typingRoom);
        void *document = reinterpret_cast<void *>(
            sci(Sci::SCI_CREATEDOCUMENT, utf8.size() + room, Sci::SC_DOCUMENTOPTION_STYLES_NONE));
        if (!document)
            throw std::bad_alloc();
        m_editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
        m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document);
        // These belong to the document, not to the view.
        sci(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
        // Typed and pasted breaks: "\n", or the file's first kind among mixed ones.
        sci(Sci::SCI_SETEOLMODE, eolMode(format.mixedBreaks ? format.lineBreak : LineBreak::Lf));
        sci(Sci::SCI_SETUSETABS, 1);
        // Without undo collection: it would keep a second copy of the whole text.
        sci(Sci::SCI_SETUNDOCOLLECTION, 0);
        m_editor->SendScintilla(Sci::SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.constData());
        sci(Sci::SCI_SETUNDOCOLLECTION, 1);
        if (sci(Sci::SCI_GETTEXTLENGTH) != utf8.size())
            throw std::bad_alloc();
        const TextTraits traits = textTraits(utf8);
        m_format = format;
        m_crLfPairs.reset(utf8.size());
        m_looksBinary = traits.nul;
        // Built in one pass over the text: cheaper than keeping it up to date while appending.
        indexCharactersIf(!traits.ascii);
    } catch (const std::bad_alloc &) {
        m_editor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, old);
        m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, old);
        m_format = previous;
        m_crLfPairs.reset(sci(Sci::SCI_GETTEXTLENGTH));
        indexCharactersIf(false);
        throw;
    }
    m_editor->SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, old);
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    sci(Sci::SCI_SETSAVEPOINT);
    m_modified = false;
    setReadOnly(readOnly);
    updateLinks();
}

QByteArrayView TRichEdit98::textView() const { return rawText(); }

qint64 TRichEdit98::findText(const QString &text, qint64 from, bool matchCase) const
{
    const QByteArrayView whole = textView();
    const qint64 start = bytePosition(from);
    if (start < 0 || start > whole.size())
        return -1;
    const qsizetype hit = findBytes(whole.sliced(start), text.toUtf8(), matchCase);
    return hit < 0 ? -1 : characterPosition(start + hit);
}
