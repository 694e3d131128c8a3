#pragma once

#include <QHash>
#include <QString>

#include <initializer_list>

class QAction;
class QMenu;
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

/// A menu: its object name, caption, hint and items.
struct MenuSpec
{
    const char *name;
    const char *caption;
    const char *hint;
    std::initializer_list<MenuItemSpec> items;
};

/// Builds the menu with one action per item, both owned by `owner`; each action is entered
/// in `actions` under its object name.
QMenu *buildMenu(const MenuSpec &declared, QWidget *owner, QHash<QString, QAction *> &actions);

/// Puts `submenu` into `menu` right after the item `after`, or at the end when it is not
/// there.
void insertMenuAfter(QMenu *menu, QAction *after, QMenu *submenu);
