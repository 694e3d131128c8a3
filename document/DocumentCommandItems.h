#pragma once

#include "document/MainChildForm.h"
#include "text/CommandState.h"

#include <QList>
#include <QMap>

#include <utility>
#include <vector>

class QAction;
class QMenu;

/// The menus and the pop-up menu of a document window, built from rows that carry the
/// window's handlers: each item runs its handler through the window, and the items whose
/// state follows a command take the states the command rules set.
class DocumentCommandItems
{
public:
    /// Builds them into `window`, File > Reopen being `reopenMenu`.
    DocumentCommandItems(TMainChildForm &window, QMenu *reopenMenu);

    /// File, Edit, Search, Selection, Insert.
    QList<QMenu *> menus() const { return m_menus; }
    QMenu *popupMenu() const { return m_popupMenu; }
    /// The menu item that runs the handler.
    QAction *itemOf(TMainChildForm::Handler handler) const;
    /// The menu item whose state follows the command, or null.
    QAction *item(Command command) const { return m_commandItems.value(command); }
    /// Gives the menu and pop-up items the states the updates set.
    void apply(const QList<CommandUpdate> &updates);

private:
    QList<QMenu *> m_menus;
    QMenu *m_popupMenu = nullptr;
    std::vector<std::pair<TMainChildForm::Handler, QAction *>> m_items;
    QMap<Command, QAction *> m_commandItems;
    QMap<Command, QAction *> m_commandPopupItems;
};
