#pragma once

#include <QList>
#include <QToolBar>

class QMenu;
class QMenuBar;

/// The menu bar as a dockable tool window, `MainMenu981`: movable to any dock, never
/// floating. In a side dock it holds a button per menu, one below the other, in place of the
/// menu bar, which lays its titles out side by side only.
class MenuBarWindow : public QToolBar
{
    Q_OBJECT

public:
    MenuBarWindow(QWidget *parent, QStyle *style);

    QMenuBar *menuBar() const { return m_menuBar; }
    /// The menus the bar holds from now on, in order.
    void showMenus(const QList<QMenu *> &menus);

private:
    void updateColumn();

    QMenuBar *m_menuBar;
    QAction *m_barAction;
    QList<QAction *> m_column;
};
