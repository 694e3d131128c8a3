#pragma once

#include <QString>

#include <initializer_list>

class QAction;
class QMenu;
class QObject;
class QWidget;

/// One item of a menu as the program declares it; a null name is a separator.
struct MenuItemSpec
{
    const char *name;
    const char *caption;
    /// Its keys, a second one after "; " ("Alt+X; Ctrl+Q"): the menu shows the first.
    const char *shortcut;
    const char *hint;
    bool checkable = false;
    bool enabled = true;
};

inline constexpr MenuItemSpec MenuSeparator{nullptr, nullptr, nullptr, nullptr};

/// A menu as the program declares it: its object name, caption, hint and rows. Each row
/// holds its item (`item`, MenuItemSpec) and what the menu's owner needs to know of it, such
/// as the handler it runs.
template <typename Row>
struct MenuRows
{
    const char *name;
    const char *caption;
    const char *hint;
    std::initializer_list<Row> rows;
};

/// An empty menu, owned by `owner`.
QMenu *newMenu(const char *name, const char *caption, const char *hint, QWidget *owner);
/// Adds the item's action, owned by `owner`, to the menu and returns it; a separator for a
/// null name, which has no action.
QAction *addMenuItem(QMenu &menu, const MenuItemSpec &item, QObject *owner);

/// Builds the menu with one action per row; `added(row, action)` runs for each of them.
template <typename Row, typename Added>
QMenu *buildMenu(const MenuRows<Row> &declared, QWidget *owner, Added added)
{
    QMenu *menu = newMenu(declared.name, declared.caption, declared.hint, owner);
    for (const Row &row : declared.rows) {
        if (QAction *action = addMenuItem(*menu, row.item, owner))
            added(row, action);
    }
    return menu;
}

/// Puts `submenu` into `menu` right after the item `after`, or at the end when it is not
/// there.
void insertMenuAfter(QMenu *menu, QAction *after, QMenu *submenu);
