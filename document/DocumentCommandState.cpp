/*
 * Translates events in a document and its editor into enabled states for commands. The event
 * methods collect inputs and hand them with a trigger to apply, which gets the updates from
 * commandUpdates, sets this window's items and, for the current document, signals them to the
 * frame. The modified state takes another path, through show and the save switch shared with other
 * documents.
 */
#include "DocumentCommandState.h"

#include "document/DocumentCommandItems.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/SaveSwitch.h"
#include "document/TextDocument.h"
#include "editor/TRichEdit98.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

DocumentCommandState::DocumentCommandState(TMainChildForm &window, TextDocument &document,
                                           TRichEdit98 &edit, DocumentCommandItems &items,
                                           DocumentStatusBar &statusBar, SaveSwitch &saveSwitch)
    : m_window(window),
      m_document(document),
      m_edit(edit),
      m_items(items),
      m_statusBar(statusBar),
      m_saveSwitch(saveSwitch)
{
}

// False also when the window has no parent or its parent is not a subwindow in an MDI area, since
// qobject_cast then yields null or mdiArea() does.
bool DocumentCommandState::isCurrent() const
{
    const auto *window = qobject_cast<const QMdiSubWindow *>(m_window.parentWidget());
    return window && window->mdiArea() && window->mdiArea()->currentSubWindow() == window;
}

void DocumentCommandState::show(int state)
{
    switch (state) {
    // The order of the || operands matters: for a document in the background flip() is not called,
    // so the shared switch keeps the current document's state.
    case StateModified:
    case StateUnchanged:
        // The switch is the current document's: a document behind it keeps its own state.
        // The current document's Save item and panel change only when the switch flips.
        if (!isCurrent() || m_saveSwitch.flip(state == StateModified))
            showSaveState(state == StateModified);
        break;
    case StateReadOnly:
        apply(CommandTrigger::ReadOnlyOn, {});
        break;
    default:
        break;
    }
}

// Needs the File table to keep its row with Command::Save, as the item is used without a null
// check.
void DocumentCommandState::showSaveState(bool modified)
{
    m_items.item(Command::Save)->setEnabled(modified);
    m_statusBar.showModified(modified);
}

void DocumentCommandState::showModified()
{
    show(m_document.isModified() ? StateModified : StateUnchanged);
}

void DocumentCommandState::apply(CommandTrigger trigger, const CommandInputs &inputs)
{
    const QList<CommandUpdate> updates = commandUpdates(trigger, inputs);
    // Done for background documents too, so their own menus are up to date when they come to the
    // front.
    m_items.apply(updates);
    // Only the current document drives the frame's buttons.
    if (isCurrent())
        emit updated(updates);
}

void DocumentCommandState::textChanged()
{
    CommandInputs inputs;
    inputs.readOnly = m_document.isReadOnly();
    // For a read-only document the editor is not asked, and both undo inputs keep their defaults.
    if (!inputs.readOnly) {
        inputs.canUndo = m_edit.canUndo();
        inputs.canRedo = m_edit.canRedo();
    }
    apply(CommandTrigger::TextChange, inputs);
}

void DocumentCommandState::selectionChanged()
{
    CommandInputs inputs;
    inputs.readOnly = m_document.isReadOnly();
    // A bare caret has length 0 and counts as no selection; one selected character is enough.
    inputs.selection = m_edit.selLength() > 0;
    apply(CommandTrigger::SelectionChange, inputs);
}

void DocumentCommandState::readOnlyOff() { apply(CommandTrigger::ReadOnlyOff, {}); }

void DocumentCommandState::popupClosed()
{
    CommandInputs inputs;
    inputs.selection = m_edit.selLength() > 0;
    inputs.canUndo = m_edit.canUndo();
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    // Missing clipboard data counts as no text, as does content without a text form, such as a
    // plain image.
    inputs.clipboardHasText = clipboard && clipboard->hasText();
    apply(CommandTrigger::PopupClosed, inputs);
}
