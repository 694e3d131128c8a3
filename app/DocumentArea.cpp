/*
 * Keeps the document windows as sub-windows of an MDI area and finds, orders and activates them.
 * No list of documents is stored: the queries read Qt's sub-window list in the order they need and
 * pass over windows without a document or with a closed one. Bringing a document forward ends in
 * setActiveSubWindow, whose subWindowActivated signal DocumentWindows follows. The one state held
 * here is the list of Window menu entries, which listIn deletes and builds anew.
 */
#include "DocumentArea.h"

#include "document/MainChildForm.h"
#include "app/WindowList.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace {

// A closed document can still sit in its sub-window, so it is passed over here; the order of
// `windows` is kept.
QList<TMainChildForm *> openDocuments(const QList<QMdiSubWindow *> &windows)
{
    QList<TMainChildForm *> result;
    for (QMdiSubWindow *window : windows) {
        TMainChildForm *document = DocumentArea::documentIn(window);
        if (document && !document->isClosed())
            result.append(document);
    }
    return result;
}

} // namespace

DocumentArea::DocumentArea() { setObjectName(QStringLiteral("MdiArea")); }

// Null for a null window, an empty one, and one that holds some other widget.
TMainChildForm *DocumentArea::documentIn(const QMdiSubWindow *window)
{
    return window ? qobject_cast<TMainChildForm *>(window->widget()) : nullptr;
}

QList<TMainChildForm *> DocumentArea::documents() const
{
    return openDocuments(subWindowList(QMdiArea::CreationOrder));
}

bool DocumentArea::anyBusy() const
{
    const QList<TMainChildForm *> all = documents();
    return std::any_of(all.begin(), all.end(),
                       [](const TMainChildForm *document) { return document->isBusy(); });
}

QList<TMainChildForm *> DocumentArea::documentsByActivation() const
{
    QList<TMainChildForm *> byActivation =
        openDocuments(subWindowList(QMdiArea::ActivationHistoryOrder));
    // Qt gives the history with the latest activation last, so it is turned round.
    std::reverse(byActivation.begin(), byActivation.end());
    return byActivation;
}

TMainChildForm *DocumentArea::activeDocument() const { return documentIn(activeSubWindow()); }

bool DocumentArea::isCurrent(const TMainChildForm *document) const
{
    const QMdiSubWindow *current = currentSubWindow();
    return current && current->widget() == document;
}

QMdiSubWindow *DocumentArea::add(TMainChildForm *document, const QList<QAction *> &commands)
{
    QMdiSubWindow *window = addSubWindow(document);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The sub-window's own menu binds keys of the platform's (Ctrl+W and Ctrl+F4 close it on
    // Linux); a key bound to both does neither, so the menus' commands keep theirs.
    QSet<QKeySequence> taken;
    // The document's own actions are gathered at any depth below it, so they have to exist by now:
    // a key given to an action later is not taken from the sub-window's menu.
    for (const QAction *command : commands + document->findChildren<QAction *>()) {
        for (const QKeySequence &key : command->shortcuts())
            taken.insert(key);
    }
    for (QAction *item : window->systemMenu()->actions()) {
        QList<QKeySequence> keys = item->shortcuts();
        // Just the clashing keys go: an item with Ctrl+W and Ctrl+F4 keeps Ctrl+F4 when only
        // Ctrl+W is taken. An item without a clash is not written to.
        if (keys.removeIf([&taken](const QKeySequence &key) { return taken.contains(key); }) > 0)
            item->setShortcuts(keys);
    }
    return window;
}

void DocumentArea::activate(TMainChildForm *document)
{
    // addSubWindow made the sub-window the document's parent, so the parent is the window to
    // activate.
    setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parentWidget()));
}

void DocumentArea::activateTag(int tag)
{
    for (QMdiSubWindow *window : subWindowList(QMdiArea::CreationOrder)) {
        const TMainChildForm *document = documentIn(window);
        if (document && document->tag() == tag)
            setActiveSubWindow(window);
    }
}

void DocumentArea::activateNextInStack()
{
    // Front to back; the area keeps its windows from the back to the front.
    QList<QMdiSubWindow *> stack = subWindowList(QMdiArea::StackingOrder);
    std::reverse(stack.begin(), stack.end());
    if (stack.size() < 2)
        return;
    // While no window is active, the topmost one stands in for it.
    QMdiSubWindow *front = activeSubWindow() ? activeSubWindow() : stack.first();
    // With A, B, C from front to back and A active, B is activated and A then lowered, which
    // leaves B, C, A. The remainder leads from the last place back to the first.
    setActiveSubWindow(stack.at((stack.indexOf(front) + 1) % stack.size()));
    front->lower();
}

void DocumentArea::activatePreviousInStack()
{
    const QList<QMdiSubWindow *> stack = subWindowList(QMdiArea::StackingOrder);
    // The list runs from back to front, so its first window is the rearmost. Activating it raises
    // it, which undoes one step of activateNextInStack.
    if (stack.size() >= 2)
        setActiveSubWindow(stack.first());
}

void DocumentArea::listIn(QMenu &windowMenu)
{
    // The separator and the More Windows entry are in the list too, so the menu is back to its own
    // items after this loop, also when no document is open.
    for (QAction *entry : std::as_const(m_listEntries)) {
        windowMenu.removeAction(entry);
        delete entry;
    }
    m_listEntries.clear();
    const QList<TMainChildForm *> open = documents();
    if (open.isEmpty())
        return;
    m_listEntries.append(windowMenu.addSeparator());
    const TMainChildForm *active = activeDocument();
    // Places count from 0 in creation order; the active place is passed as -1 when no document is
    // active.
    for (const qsizetype place : windowListPlaces(open.size(), open.indexOf(active))) {
        TMainChildForm *document = open.at(place);
        QAction *entry = windowMenu.addAction(windowListCaption(place, document->caption()));
        entry->setCheckable(true);
        entry->setChecked(document == active);
        // The pointer is looked up among the open documents before it is used, so an entry that
        // outlives its document does nothing.
        connect(entry, &QAction::triggered, this, [this, document] {
            if (documents().contains(document))
                activate(document);
        });
        m_listEntries.append(entry);
    }
    if (open.size() > WindowListLength) {
        QAction *more = windowMenu.addAction(QStringLiteral("&More Windows..."));
        more->setObjectName(QStringLiteral("MainMenu_Fenster_WeitereFenster"));
        more->setStatusTip(QStringLiteral("List all windows"));
        connect(more, &QAction::triggered, this, &DocumentArea::chooseWindow);
        m_listEntries.append(more);
    }
}

void DocumentArea::chooseWindow()
{
    // The number chosen below counts in this copy, not in the documents open once the dialog is
    // gone.
    const QList<TMainChildForm *> open = documents();
    QStringList entries;
    for (qsizetype place = 0; place < open.size(); ++place)
        entries.append(windowChoiceEntry(place, open.at(place)->caption()));
    const std::optional<int> chosen = prompter().choice(
        {QStringLiteral("Select Window"), QStringLiteral("&Select a window:"), entries,
         int(open.indexOf(activeDocument()))});
    // The documents may have changed while the dialog was up.
    if (chosen && *chosen >= 0 && *chosen < open.size() && documents().contains(open.at(*chosen)))
        activate(open.at(*chosen));
}
