/*
 * Puts the application's open pop-up menus among the children of its accessible object. The
 * overrides share one numbering: indexes below Qt's own child count go to the base class, and the
 * rest count through the open menus. That list is gathered afresh at each call, so an index holds
 * only until a window or menu opens or closes. The factory makes the object for the application
 * alone.
 */
#include "ApplicationAccessible.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// A menu that a menu bar or another menu leads to is read below the item that opens it.
bool isLedTo(const QMenu *menu)
{
    QObjectList leading = menu->menuAction()->associatedObjects();
    // The parent counts as well as the widgets that show the menu's action; a null parent fails
    // both casts.
    leading.append(menu->parent());
    return std::any_of(leading.cbegin(), leading.cend(), [](const QObject *object) {
        return qobject_cast<const QMenu *>(object) || qobject_cast<const QMenuBar *>(object);
    });
}

QList<QMenu *> openPopupMenus()
{
    QList<QMenu *> menus;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (menu && menu->isVisible() && !isLedTo(menu))
            menus.append(menu);
    }
    return menus;
}

// Qt's windows of the application, then the open pop-up menus.
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(openPopupMenus().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        // With 2 windows and 1 open menu, index 2 gives menus.at(0) and index 3 gives null.
        const QList<QMenu *> menus = openPopupMenus();
        return index - windows < menus.size()
                   ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        // A null child leaves here, before its object is read below.
        if (window >= 0 || !child)
            return window;
        const int menu = int(openPopupMenus().indexOf(qobject_cast<QMenu *>(child->object())));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    // Null sends Qt on to its other factories.
    return object && object == qApp ? new ApplicationAccessible : nullptr;
}

} // namespace

void installApplicationAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFactory);
        installed = true;
    }
}
