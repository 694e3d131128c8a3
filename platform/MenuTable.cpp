/*
 * Turns declared menu items into Qt menus and actions. newMenu makes the empty menu and
 * addMenuItem fills it row by row, while insertMenuAfter places a submenu in a finished one. With
 * tracing switched on by an environment variable, addMenuItem also reports the action and its
 * later runs.
 */
#include "MenuTable.h"

#include <QAction>
#include <QMenu>

#include <cstdio>

namespace {

// For the end-to-end tests, which walk the menus' keys: every item as it is built, and every
// command as it runs, one line each on stderr.
bool traceCommands()
{
    // Read once, at the first call; later changes to the variable have no effect.
    static const bool on = qEnvironmentVariableIsSet("QUILLNOTE_TRACE_COMMANDS");
    return on;
}

void trace(const QStringList &fields)
{
    std::fprintf(stderr, "%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
    std::fflush(stderr);
}

void traceItem(const QMenu &menu, QAction &action)
{
    trace({QStringLiteral("menu-item"), menu.objectName(), menu.title().remove(QLatin1Char('&')),
           action.objectName(), action.text().remove(QLatin1Char('&')),
           QKeySequence::listToString(action.shortcuts(), QKeySequence::PortableText)});
    // The action is also the connection's context, so the reference the lambda holds cannot
    // outlive it.
    QObject::connect(&action, &QAction::triggered, &action, [&action] {
        trace({QStringLiteral("command"), action.objectName()});
    });
}

} // namespace

QMenu *newMenu(const char *name, const char *caption, const char *hint, QWidget *owner)
{
    auto *menu = new QMenu(QString::fromUtf8(caption), owner);
    menu->setObjectName(QString::fromUtf8(name));
    menu->menuAction()->setObjectName(menu->objectName());
    menu->menuAction()->setStatusTip(QString::fromUtf8(hint));
    return menu;
}

QAction *addMenuItem(QMenu &menu, const MenuItemSpec &item, QObject *owner)
{
    if (!item.name) {
        menu.addSeparator();
        return nullptr;
    }
    auto *action = new QAction(QString::fromUtf8(item.caption), owner);
    action->setObjectName(QString::fromUtf8(item.name));
    action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(item.shortcut)));
    action->setStatusTip(QString::fromUtf8(item.hint));
    action->setCheckable(item.checkable);
    action->setEnabled(item.enabled);
    menu.addAction(action);
    if (traceCommands())
        traceItem(menu, *action);
    return action;
}

void insertMenuAfter(QMenu *menu, QAction *after, QMenu *submenu)
{
    const QList<QAction *> items = menu->actions();
    const qsizetype at = items.indexOf(after);
    // A null position appends. With three items, `after` at index 1 inserts before index 2; at
    // index 2, or not found, the submenu goes last.
    menu->insertMenu(at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr, submenu);
}
