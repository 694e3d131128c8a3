#include "TRichEdit98.h"

#include "editor/CaseUndo.h"
#include "editor/LineBreakSteps.h"
#include "editor/EditorClipboard.h"
#include "editor/EditorBuffer.h"
#include "editor/EditorEvents.h"
#include "editor/EditorSelection.h"
#include "editor/EditorView.h"
#include "editor/EditorLook.h"
#include "editor/EditorPrinting.h"
#include "editor/HitMarker.h"
#include "editor/Indentation.h"
#include "editor/LinkMarker.h"
#include "editor/ReplaceUndo.h"
#include "editor/TRichEdit98Accessible.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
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
    m_selection = std::make_unique<EditorSelection>(*m_editor, *m_buffer, *m_clipboard);
    m_caseUndo = new CaseUndo(*m_editor, *m_buffer);
    m_replaceUndo = new ReplaceUndo(*m_editor, *m_buffer);
    m_lineBreaks = new LineBreakSteps(*m_editor, *m_buffer);
    connect(m_lineBreaks, &LineBreakSteps::lineBreaksChanged, this,
            &TRichEdit98::lineBreaksChanged);
    connect(m_buffer, &EditorBuffer::changing, this, &TRichEdit98::bufferChanging);
    // Undo and Redo of a conversion change the text, even where no byte changes.
    connect(m_buffer, &EditorBuffer::stepReached, this, [this] { m_textChanged = true; });

    setUpView();
    m_printing = std::make_unique<EditorPrinting>(*m_editor, *m_buffer, *m_look);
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
            const qint64 caret = m_selection->characterAt(sci(Sci::SCI_GETCURRENTPOS));
            QAccessibleTextCursorEvent event(m_editor, int(caret));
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

void TRichEdit98::convertSelectionCase(bool upper)
{
    // What is selected now is the converted text.
    if (m_caseUndo->convertSelection(upper) && !sci(Sci::SCI_SELECTIONISRECTANGLE))
        m_selection->selectRange(sci(Sci::SCI_GETANCHOR), sci(Sci::SCI_GETCURRENTPOS));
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
    return m_printing->print(*this, printer, jobs, pages, between);
}
