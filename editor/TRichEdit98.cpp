#include "TRichEdit98.h"

#include "editor/CaseUndo.h"
#include "editor/LineBreakSteps.h"
#include "editor/EditorClipboard.h"
#include "editor/EditorBuffer.h"
#include "editor/EditorEvents.h"
#include "editor/EditorView.h"
#include "editor/EditorLook.h"
#include "editor/HitMarker.h"
#include "editor/Indentation.h"
#include "editor/LinkMarker.h"
#include "editor/PagePrinter.h"
#include "editor/PrintWindow.h"
#include "editor/ReplaceUndo.h"
#include "editor/TRichEdit98Accessible.h"
#include "editor/TypedTextDevice.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The editing control's selection, caret and lines, in characters. How it looks, its keys and
// its events are in TRichEdit98View.cpp; the text itself is the buffer's.

namespace {

using Sci = QsciScintillaBase;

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
    m_view = new EditorView(this);
    m_editor = m_view;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);

    m_buffer = new EditorBuffer(*m_editor);
    m_view->setBuffer(m_buffer);
    m_clipboard = new EditorClipboard(*m_view, *m_buffer, this);
    m_caseUndo = new CaseUndo(*m_editor, *m_buffer);
    m_replaceUndo = new ReplaceUndo(*m_editor, *m_buffer);
    m_lineBreaks = new LineBreakSteps(*m_editor, *m_buffer);
    connect(m_lineBreaks, &LineBreakSteps::lineBreaksChanged, this,
            &TRichEdit98::lineBreaksChanged);
    connect(m_buffer, &EditorBuffer::changing, this, &TRichEdit98::bufferChanging);
    // Undo and Redo of a conversion change the text, even where no byte changes.
    connect(m_buffer, &EditorBuffer::stepReached, this, [this] { m_textChanged = true; });

    setUpView();
    m_hits = new HitMarker(m_editor, *m_look, *m_buffer);
    connect(m_buffer, &EditorBuffer::replaced, m_links, &LinkMarker::update);
    m_buffer->setText(QString());

    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, &TRichEdit98::updateUi);
    m_events = new EditorEvents(*this, *m_editor, *m_buffer, *m_clipboard, *m_indentation);
    connect(m_events, &EditorEvents::keyDown, this, &TRichEdit98::keyDown);
    connect(m_events, &EditorEvents::mouseDown, this, &TRichEdit98::mouseDown);
    connect(m_events, &EditorEvents::contextMenuRequested, this,
            &TRichEdit98::contextMenuRequested);
    connect(m_events, &EditorEvents::filesDropped, this, &TRichEdit98::filesDropped);
}

TRichEdit98::~TRichEdit98()
{
    // The primary selection and the clipboard copy what they keep while the text is still
    // there; then the editor goes, while this object can still take its signals and events.
    delete m_clipboard;
    delete m_events;
    m_editor->disconnect(this);
    delete m_editor;
}

void TRichEdit98::updateUi(int updated)
{
    if (updated & (Sci::SC_UPDATE_CONTENT | Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_H_SCROLL)) {
        m_links->update();
        m_hits->update();
    }
    // Scintilla also counts the marks of links as content: only a change of the text is one.
    const bool textChanged = (updated & Sci::SC_UPDATE_CONTENT) && std::exchange(m_textChanged, false);
    if (textChanged)
        emit changed();
    if (textChanged || (updated & Sci::SC_UPDATE_SELECTION)) {
        emit selectionChanged();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(m_editor, int(characterAt(sci(Sci::SCI_GETCURRENTPOS))));
            QAccessible::updateAccessibility(&event);
        }
    }
}

void TRichEdit98::bufferChanging(qint64 position, qint64 length, bool inserting)
{
    m_textChanged = true;
    // A rewrite of case moves no byte.
    if (m_caseUndo->isRewriting())
        return;
    m_clipboard->changing(position, length, inserting);
}

bool TRichEdit98::isModified() const { return m_buffer->isModified(); }

void TRichEdit98::setModified(bool modified) { m_buffer->setModified(modified); }

bool TRichEdit98::isReadOnly() const { return m_buffer->isReadOnly(); }

void TRichEdit98::setReadOnly(bool readOnly) { m_buffer->setReadOnly(readOnly); }

qint64 TRichEdit98::characterAt(qint64 displayPosition) const
{
    return m_buffer->characterPosition(m_buffer->textPosition(displayPosition));
}

qint64 TRichEdit98::selStart() const { return characterAt(sci(Sci::SCI_GETSELECTIONSTART)); }

void TRichEdit98::setSelStart(qint64 position)
{
    placeCaret(m_buffer->displayPosition(m_buffer->bytePosition(position)));
}

// Up and Down keep the column they were last given, so that they pass short lines: a caret
// the program puts somewhere gives them its own.
void TRichEdit98::placeCaret(qint64 displayPosition)
{
    sci(Sci::SCI_GOTOPOS, displayPosition);
    sci(Sci::SCI_CHOOSECARETX);
}

qint64 TRichEdit98::selLength() const
{
    if (!sci(Sci::SCI_SELECTIONISRECTANGLE)) {
        const qint64 start = m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONSTART));
        const qint64 end = m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONEND));
        // On one line, as every caret is, its characters are counted: no index of the lines.
        if (m_buffer->lineOfByte(start) == m_buffer->lineOfByte(end))
            return m_buffer->charactersIn(start, end);
        return m_buffer->characterPosition(end) - m_buffer->characterPosition(start);
    }
    // No line break lies inside a line's piece: Scintilla counts its characters.
    qint64 length = 0;
    for (long i = 0; i < sci(Sci::SCI_GETSELECTIONS); ++i) {
        length += m_buffer->charactersIn(m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONNSTART, i)),
                                         m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONNEND, i)));
    }
    return length;
}

void TRichEdit98::setSelLength(qint64 length)
{
    const qint64 start = sci(Sci::SCI_GETSELECTIONSTART);
    const qint64 endByte = m_buffer->bytePosition(characterAt(start) + length);
    const qint64 end = std::max(start, m_buffer->displayEnd(endByte));
    selectRange(start, end);
    sci(Sci::SCI_SCROLLRANGE, start, end);
}

// Scintilla's own ways of selecting copy the whole selection for the X11 primary selection at
// once (a large one costs seconds and twice its size in memory); this one leaves that to the
// primary selection, which reads the text when it is asked for.
void TRichEdit98::selectRange(qint64 anchor, qint64 caret)
{
    sci(Sci::SCI_SETSELECTION, caret, anchor);
    sci(Sci::SCI_SETSELECTIONNCARET, 0, caret);
    sci(Sci::SCI_CHOOSECARETX);
    if (anchor != caret)
        m_clipboard->select(std::min(anchor, caret), std::max(anchor, caret));
}

QString TRichEdit98::selText() const
{
    return QString::fromUtf8(m_buffer->displayedBytes(sci(Sci::SCI_GETSELECTIONSTART),
                                                      sci(Sci::SCI_GETSELECTIONEND)));
}

void TRichEdit98::setSelText(const QString &text)
{
    const qint64 end = m_buffer->replace(m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONSTART)),
                                         m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONEND)),
                                         m_buffer->bytesOf(text));
    placeCaret(m_buffer->displayPosition(end));
}

void TRichEdit98::convertSelectionCase(bool upper)
{
    // What is selected now is the converted text.
    if (m_caseUndo->convertSelection(upper) && !sci(Sci::SCI_SELECTIONISRECTANGLE))
        selectRange(sci(Sci::SCI_GETANCHOR), sci(Sci::SCI_GETCURRENTPOS));
}

// A command's change is an undo step of its own, also in the middle of a run of typing.
void TRichEdit98::cutToClipboard()
{
    m_buffer->undoSteps().separate();
    m_clipboard->cut();
}

void TRichEdit98::copyToClipboard() { m_clipboard->copy(); }

void TRichEdit98::pasteFromClipboard()
{
    m_buffer->undoSteps().separate();
    m_clipboard->paste(QClipboard::Clipboard);
}

void TRichEdit98::clearSelection()
{
    // Scintilla's clear deletes the character after the caret when nothing is selected.
    if (isReadOnly() || sci(Sci::SCI_GETSELECTIONEMPTY))
        return;
    m_buffer->undoSteps().separate();
    sci(Sci::SCI_CLEAR);
}

void TRichEdit98::selectAll() { selectRange(0, m_buffer->displayLength()); }

bool TRichEdit98::canUndo() const { return m_buffer->canUndo(); }

void TRichEdit98::undo()
{
    m_buffer->undo();
    m_caseUndo->applyReachedSteps();
    m_replaceUndo->applyReachedSteps();
    m_lineBreaks->applyReachedSteps();
}

bool TRichEdit98::canRedo() const { return m_buffer->canRedo(); }

void TRichEdit98::redo()
{
    m_buffer->redo();
    m_caseUndo->applyReachedSteps();
    m_replaceUndo->applyReachedSteps();
    m_lineBreaks->applyReachedSteps();
}

bool TRichEdit98::replaceAll(Replacements replacements,
                             const std::function<bool(qint64, qint64)> &between)
{
    return m_replaceUndo->replaceAll(std::move(replacements), between);
}

void TRichEdit98::markHits(const SearchRequest &request) { m_hits->mark(request); }

void TRichEdit98::clearHits() { m_hits->clear(); }

bool TRichEdit98::marksHits() const { return m_hits->isMarking(); }

bool TRichEdit98::isHitMarkedAt(qint64 position) const
{
    if (position < 0 || position >= m_buffer->length())
        return false;
    return m_hits->isMarkedAt(m_buffer->displayPosition(m_buffer->bytePosition(position)));
}

void TRichEdit98::convertLineBreaks(LineBreak from, bool fromMixed, LineBreak to)
{
    m_lineBreaks->convert(from, fromMixed, to);
}

int TRichEdit98::caretLine() const
{
    return int(m_buffer->lineOfByte(m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONSTART))));
}

void TRichEdit98::setCaretLine(int line)
{
    if (line < 0)
        return;
    const int column = caretColumn();
    moveCaret(std::min(line, int(m_buffer->byteLines()) - 1), column);
}

int TRichEdit98::caretColumn() const
{
    const qint64 position = m_buffer->textPosition(sci(Sci::SCI_GETSELECTIONSTART));
    return int(m_buffer->charactersIn(m_buffer->lineByteStart(m_buffer->lineOfByte(position)),
                                      position));
}

void TRichEdit98::setCaretColumn(int column)
{
    if (column >= 0)
        moveCaret(caretLine(), column);
}

// Caret to a column of a line, or to the line's end when it is shorter.
void TRichEdit98::moveCaret(int line, int column)
{
    const qint64 start = m_buffer->lineByteStart(line);
    const qint64 length = m_buffer->charactersIn(start, m_buffer->lineByteEnd(line));
    const qint64 target = m_buffer->characterPosition(start) + std::min<qint64>(column, length);
    placeCaret(m_buffer->displayPosition(m_buffer->bytePosition(target)));
}

int TRichEdit98::lineCount() const { return m_buffer->lineCount(); }

int TRichEdit98::displayLineCount() const
{
    // Scintilla wraps and unwraps lines in the background: the rows it has counted may be
    // those of the other mode for a while.
    if (!wordWrap())
        return lineCount();
    const qint64 last = sci(Sci::SCI_GETLINECOUNT) - 1;
    const long rows = sci(Sci::SCI_VISIBLEFROMDOCLINE, last) + sci(Sci::SCI_WRAPCOUNT, last);
    return int(rows) - (lineCount() < m_buffer->byteLines() ? 1 : 0);
}

QString TRichEdit98::line(int i) const { return m_buffer->line(i); }

qint64 TRichEdit98::lineStart(int i) const { return m_buffer->lineStart(i); }

void TRichEdit98::insertLine(int i, const QString &s)
{
    const qint64 end = m_buffer->insertLine(i, s);
    if (end >= 0)
        placeCaret(m_buffer->displayPosition(end));
}

void TRichEdit98::goToLine(int i)
{
    const qint64 line = std::clamp<qint64>(i, 0, m_buffer->byteLines() - 1);
    sci(Sci::SCI_GOTOLINE, m_buffer->positions().firstDisplayLine(line));
    sci(Sci::SCI_CHOOSECARETX);
}

bool TRichEdit98::applyEdits(const QList<TextEdit> &edits)
{
    if (!m_buffer->applyEdits(edits))
        return false;
    if (!edits.isEmpty()) {
        const TextEdit &last = edits.last();
        placeCaret(m_buffer->displayPosition(last.position + last.inserted.size()));
    }
    return true;
}

TextFormat TRichEdit98::loadFile(const QString &fileName, std::optional<TextEncoding> chosen,
                                 const std::function<bool(qint64, qint64)> &progress)
{
    return m_buffer->loadFile(fileName, chosen, progress);
}

TextFormat TRichEdit98::saveFile(const QString &fileName, const TextFormat &format)
{
    return m_buffer->saveFile(fileName, format);
}

PrintOutcome TRichEdit98::print(QPrinter &printer, const QList<PlannedJob> &jobs,
                                const PageSelection &pages,
                                const std::function<bool(const PrintProgress &)> &between)
{
    // Words go whole to the next row where they can; a word wider than the page is broken
    // between characters, so nothing is ever cut at the right edge.
    sci(Sci::SCI_SETPRINTWRAPMODE, Sci::SC_WRAP_WORD);
    sci(Sci::SCI_SETPRINTCOLOURMODE, m_look->printColourMode());
    sci(Sci::SCI_SETPRINTMAGNIFICATION, 0);
    // A line in pieces prints whole, from a window of the text.
    const qint64 length = m_buffer->displayLength();
    if (m_buffer->positions().nextSoftBreak(0, length) < length)
        m_printWindow = std::make_unique<PrintWindow>(*m_editor, *m_buffer);
    const PrintOutcome outcome = PagePrinter(*this, pages, between).print(printer, jobs);
    m_printWindow.reset();
    return outcome;
}

qint64 TRichEdit98::layOutPage(QPainter &painter, const QRect &area, qint64 from, bool draw)
{
    TypedTextDevice device(painter);
    QPainter typed(&device);
    if (m_printWindow)
        return m_printWindow->layOutPage(typed, area, from, draw);
    return m_editor->SendScintilla(Sci::SCI_FORMATRANGE, draw, &typed, area, long(from),
                                   long(m_buffer->displayLength()));
}
