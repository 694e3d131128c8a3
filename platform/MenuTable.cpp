#include "MenuTable.h"

#include <QAction>
#include <QMenu>

QMenu *buildMenu(const MenuSpec &declared, QWidget *owner, QHash<QString, QAction *> &actions)
{
    auto *menu = new QMenu(QString::fromUtf8(declared.caption), owner);
    menu->setObjectName(QString::fromUtf8(declared.name));
    menu->menuAction()->setObjectName(menu->objectName());
    menu->menuAction()->setStatusTip(QString::fromUtf8(declared.hint));
    for (const MenuItemSpec &item : declared.items) {
        if (!item.name) {
            menu->addSeparator();
            continue;
        }
        auto *action = new QAction(QString::fromUtf8(item.caption), owner);
        action->setObjectName(QString::fromUtf8(item.name));
        action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
        action->setStatusTip(QString::fromUtf8(item.hint));
        action->setCheckable(item.checkable);
        action->setEnabled(item.enabled);
        menu->addAction(action);
        actions.insert(action->objectName(), action);
    }
    return menu;
}
