#include "MenuBarWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

// A menu of the menu bar as a button of its own, for the column of a side dock.
class MenuTitleButton : public QToolButton
{
public:
    explicit MenuTitleButton(QMenu *menu)
    {
        // The title keeps its access key: Alt and the letter open the menu.
        setText(menu->title());
        setMenu(menu);
        setPopupMode(QToolButton::InstantPopup);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // A title, as in the menu bar: no arrow beside it.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

} // namespace

MenuBarWindow::MenuBarWindow(QWidget *parent, QStyle *style)
    : QToolBar(QStringLiteral("Menu Bar"), parent)
{
    setObjectName(QStringLiteral("MainMenu981"));
    setStyle(style);
    setFloatable(false);
    // The menu bar lives in this tool window, not in the frame's menu slot.
    m_menuBar = new QMenuBar;
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    m_menuBar->setNativeMenuBar(false);
    m_barAction = addWidget(m_menuBar);
    connect(this, &QToolBar::orientationChanged, this, &MenuBarWindow::updateColumn);
}

void MenuBarWindow::showMenus(const QList<QMenu *> &menus)
{
    m_menuBar->clear();
    for (QMenu *menu : menus)
        m_menuBar->addMenu(menu);
    updateColumn();
}

void MenuBarWindow::updateColumn()
{
    const bool column = orientation() == Qt::Vertical;
    m_barAction->setVisible(!column);
    // Later: a command of one of these menus may be what changed the menus.
    for (QAction *holder : std::as_const(m_column)) {
        removeAction(holder);
        holder->deleteLater();
    }
    m_column.clear();
    if (!column)
        return;
    const QList<QAction *> titles = m_menuBar->actions();
    for (QAction *title : titles) {
        if (!title->menu())
            continue;
        QAction *holder = addWidget(new MenuTitleButton(title->menu()));
        holder->setVisible(title->isVisible());
        // The Window menu comes and goes with the documents.
        connect(title, &QAction::changed, holder,
                [holder, title] { holder->setVisible(title->isVisible()); });
        m_column.append(holder);
    }
}
