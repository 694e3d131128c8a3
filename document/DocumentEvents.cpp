/*
 * Ties the signals of the document, its file and its editor to the window, the status bar and the
 * command state. The editor's text, selection and key signals go to the window's handlers, not
 * straight to the methods here that update the display. A change of the read-only mode is handled
 * here, and leaving that mode runs the window's text and selection handlers again.
 */
#include "DocumentEvents.h"

#include "document/DocumentCommandItems.h"
#include "document/DocumentCommandState.h"
#include "document/DocumentFile.h"
#include "document/DocumentHost.h"
#include "document/DocumentSearch.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/TRichEdit98.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

DocumentEvents::DocumentEvents(TMainChildForm &window, DocumentHost &host,
                               TextDocument &document, DocumentFile &file, TRichEdit98 &edit,
                               DocumentStatusBar &statusBar, DocumentCommandItems &items,
                               DocumentCommandState &commandState, DocumentSearch &search)
    : m_window(window),
      m_host(host),
      m_document(document),
      m_file(file),
      m_edit(edit),
      m_statusBar(statusBar),
      m_items(items),
      m_commandState(commandState),
      m_search(search)
{
    connectFileAndText();
}

// Called once, from the constructor: a second call would double the connections, and each signal
// would then run its handler twice.
void DocumentEvents::connectFileAndText()
{
    // The lambdas below copy this pointer, since the local is gone when a signal arrives. As the
    // context object, the window also ends these connections when it is destroyed.
    TMainChildForm *window = &m_window;
    // The title is set before the signal goes out, so that a listener reading it finds the new
    // one.
    connect(&m_document, &TextDocument::pathChanged, this, [this] {
        m_window.setWindowTitle(m_document.windowTitle());
        emit m_window.captionChanged();
    });
    connect(&m_document, &TextDocument::readOnlyChanged, this, &DocumentEvents::showReadOnly);
    connect(&m_file, &DocumentFile::workStarted, &m_statusBar, &DocumentStatusBar::showSingleText);
    // DocumentFile emits workEnded from a scope guard, so the panels come back even when a load
    // throws.
    connect(&m_file, &DocumentFile::workEnded, &m_statusBar, &DocumentStatusBar::showPanels);
    connect(&m_file, &DocumentFile::reloaded, window,
            [window] { window->UpdateCommandState(StateUnchanged); });
    // The text itself is the same, but checkOnDisk has just marked the document modified. The
    // handler for changed text runs to show that, before the user is told of the loss.
    connect(&m_file, &DocumentFile::fileMissing, window, &TMainChildForm::RichEdit_OnChange);
    connect(&m_edit, &TRichEdit98::filesDropped, this,
            [this](const QStringList &paths) { m_host.openFiles(paths); });
    connect(&m_edit, &TRichEdit98::changed, window, &TMainChildForm::RichEdit_OnChange);
    connect(&m_edit, &TRichEdit98::selectionChanged, window,
            &TMainChildForm::RichEdit_OnSelectionChange);
    connect(&m_edit, &TRichEdit98::keyDown, window, [window](QKeyEvent *event) {
        window->RichEdit_OnKeyDown(event->key(), event->modifiers());
    });
    connect(&m_edit, &TRichEdit98::mouseDown, window, &TMainChildForm::RichEdit_OnMouseDown);
    connect(&m_edit, &TRichEdit98::urlClicked, window, &TMainChildForm::RichEdit_OnUrlClick);
    connect(&m_edit, &TRichEdit98::zoomRequested, window, &TMainChildForm::zoomRequested);
    connect(&m_edit, &TRichEdit98::contextMenuRequested, window,
            [window](const QPoint &globalPos) { window->popupMenu()->popup(globalPos); });
}

void DocumentEvents::textChanged()
{
    m_commandState.showModified();
    showCaret();
    m_commandState.textChanged();
}

void DocumentEvents::selectionChanged()
{
    m_statusBar.showSelectionCount(m_edit.selLength());
    showCaret();
    m_commandState.selectionChanged();
}

void DocumentEvents::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    showCaret();
    // Other modifiers are masked out, so Insert on the numeric keypad, which Qt reports with
    // KeypadModifier, counts too. Shift+Insert and Ctrl+Insert leave the mode alone.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Insert && held == Qt::NoModifier)
        m_statusBar.switchInsertMode();
}

void DocumentEvents::showCaret() { m_statusBar.showCaret(m_edit.caretColumn(), m_edit.caretLine()); }

void DocumentEvents::showReadOnly(bool readOnly)
{
    m_edit.setReadOnly(readOnly);
    m_search.setReadOnly(readOnly);
    m_items.itemOf(&TMainChildForm::MainMenu_Bearbeiten_NurLesenZulassen_OnClick)
        ->setChecked(readOnly);
    // The second panel follows the modified flag alone: the mark goes beside the format.
    m_statusBar.setFormatSuffix(readOnly ? QStringLiteral(" \u00B7 Read only") : QString());
    if (readOnly) {
        m_commandState.show(StateReadOnly);
        return;
    }
    // The read-only state replaced what the commands showed for the text and the selection, so
    // both are worked out again before the rules for leaving the mode run.
    m_window.RichEdit_OnChange();
    m_window.RichEdit_OnSelectionChange();
    m_commandState.readOnlyOff();
}
