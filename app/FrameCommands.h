#pragma once

#include "app/MainForm.h"
#include "text/CommandState.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <utility>
#include <vector>

class QAction;
class QMenu;
class QStyle;
class QToolBar;
class MenuBarWindow;
class ReopenMenu;
class TMainChildForm;
struct ToolButtonSpec;

/// The frame's menus and toolbars, built from rows that carry the handlers they run: a menu
/// item runs the frame's handler; a toolbar button shares the item of the frame command it
/// runs, or forwards the document command it runs to the active document. The buttons whose
/// state follows the documents are known by their command.
class FrameCommands
{
public:
    /// Builds the frame's menus, File > Reopen among them, into `frame`.
    explicit FrameCommands(TMainForm &frame);

    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *windowMenu() const { return m_windowMenu; }
    ReopenMenu *reopenMenu() const { return m_reopenMenu; }
    /// The menus that stand after a document's in the menu bar: View, Window, Help.
    QList<QMenu *> laterMenus() const { return m_laterMenus; }
    /// A menu by its object name, as tests and tools name it.
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    /// The menu item that runs the handler.
    QAction *itemOf(TMainForm::Handler handler) const;
    /// The toolbar button whose state follows the command.
    QAction *button(Command command) const { return m_buttons.value(command); }
    /// Fills the menu bar with the frame's menus and, with a document active, its menus.
    void showMenusIn(MenuBarWindow &menuBar, const TMainChildForm *document);
    /// Gives the buttons the states the updates set.
    void applyToButtons(const QList<CommandUpdate> &updates);

    /// Adds the menu bar's tool window and the toolbars to the frame's top dock, in the order
    /// they are laid out there.
    void addToolbars(QStyle *style, QToolBar *menuBar);
    /// A toolbar, the menu bar's included, by its object name.
    QToolBar *toolbar(const QString &name) const { return m_toolbars.value(name); }
    QList<QToolBar *> toolbars() const { return m_toolbars.values(); }
    /// Shows or hides the toolbar of a View menu toggle, and sets its check mark.
    void toggleToolbar(TMainForm::Handler toggle);
    /// The View menu's check marks from the toolbars' visibility.
    void checkViewToggles();

private:
    void addButton(QToolBar &bar, const ToolButtonSpec &button);

    TMainForm &m_frame;
    std::vector<std::pair<TMainForm::Handler, QAction *>> m_items;
    QHash<QString, QMenu *> m_menus;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    ReopenMenu *m_reopenMenu = nullptr;
    QList<QMenu *> m_laterMenus;
    QMap<Command, QAction *> m_buttons;
    QHash<QString, QToolBar *> m_toolbars;
};
