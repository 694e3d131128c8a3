#include "ToolbarRows.h"

#include "app/FlowLayout.h"
#include "app/ToolWindowStyle.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

namespace {

// The size a toolbar has on its own: laid out horizontally, with its title strip.
QSize floatingSize(QToolBar *bar)
{
    if (bar->isWindow())
        return bar->sizeHint();
    const Qt::Orientation docked = bar->orientation();
    bar->setOrientation(Qt::Horizontal);
    setFloatingLook(bar, true);
    const QSize size = bar->sizeHint();
    setFloatingLook(bar, false);
    bar->setOrientation(docked);
    return size;
}

// Where a floating toolbar's first button starts: after its frame and margin.
int buttonsLeft(const QToolBar *bar)
{
    return bar->layout()->contentsMargins().left();
}

// A line between groups of buttons, drawn as the toolbar draws its own.
class RowSeparator : public QWidget
{
public:
    explicit RowSeparator(const QToolBar *bar)
        : m_extent(bar->style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, bar))
    {
    }

    QSize sizeHint() const override { return {m_extent, m_extent}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }

private:
    int m_extent;
};

const QString WrappedButtonsName = QStringLiteral("WrappedButtons");

// Qt's toolbar keeps its buttons in one line from its top left corner, and hides what does
// not fit behind an extension button. While a toolbar floats, its actions are taken out of it
// and this panel holds buttons for the same actions below the toolbar's title, in rows that
// end at its wrap width (one row without one); docking gives them back. The panel lets the
// mouse on the title through to the toolbar, which is dragged and docked from there.
class WrappedButtons : public QWidget
{
public:
    struct Button
    {
        QAction *action;
        QString name;
        QString accessibleName;
        QString toolTip;
    };

    WrappedButtons(QToolBar *bar, int wrapAt) : m_wrapAt(wrapAt)
    {
        setObjectName(WrappedButtonsName);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_rows = new FlowLayout(this);
        m_rows->setContentsMargins(0, titleHeight(bar), 0, 0);
        m_rows->setSpacing(bar->layout()->spacing());
        // The wrap width counts from the toolbar's own left edge.
        m_rows->setWrapWidth(wrapAt > 0 ? qMax(1, wrapAt - buttonsLeft(bar)) : 0);
        const QList<QAction *> actions = bar->actions();
        for (QAction *action : actions) {
            // Tests and screen readers know the buttons by the names the toolbar's ones have.
            const QWidget *own = bar->widgetForAction(action);
            const Button button{action, own->objectName(), own->accessibleName(), own->toolTip()};
            m_buttons.append(button);
            if (action->isSeparator()) {
                m_rows->addSeparator(new RowSeparator(bar));
                continue;
            }
            auto *toolButton = new QToolButton;
            toolButton->setAutoRaise(true);
            toolButton->setFocusPolicy(Qt::NoFocus);
            toolButton->setIconSize(bar->iconSize());
            toolButton->setToolButtonStyle(bar->toolButtonStyle());
            toolButton->setDefaultAction(action);
            toolButton->setObjectName(button.name);
            toolButton->setAccessibleName(button.accessibleName);
            toolButton->setToolTip(button.toolTip);
            toolButton->setFixedSize(ToolButtonSize);
            QObject::connect(toolButton, &QToolButton::triggered, bar, &QToolBar::actionTriggered);
            m_rows->addWidget(toolButton);
        }
    }

    int wrapAt() const { return m_wrapAt; }
    int rowCount() const { return m_rows->rowCount(); }
    const QList<Button> &buttons() const { return m_buttons; }

private:
    int m_wrapAt;
    FlowLayout *m_rows;
    QList<Button> m_buttons;
};

WrappedButtons *wrappedButtons(const QToolBar *bar)
{
    return dynamic_cast<WrappedButtons *>(
        bar->findChild<QWidget *>(WrappedButtonsName, Qt::FindDirectChildrenOnly));
}

void wrap(QToolBar *bar, int wrapAt)
{
    auto *panel = new WrappedButtons(bar, wrapAt);
    const QList<QAction *> actions = bar->actions();
    for (QAction *action : actions) {
        QWidget *own = bar->widgetForAction(action);
        bar->removeAction(action);
        // Qt lets go of the button only when the event loop it was dropped in ends; until then
        // it would stay in the toolbar, hidden, under the name the new one has.
        delete own;
    }
    bar->addWidget(panel);
}

void unwrap(QToolBar *bar, const WrappedButtons *panel)
{
    const QList<WrappedButtons::Button> buttons = panel->buttons();
    const QList<QAction *> held = bar->actions();
    for (QAction *holder : held) {
        if (bar->widgetForAction(holder) != panel)
            continue;
        bar->removeAction(holder);
        // The panel goes with its action, later: the event that docks the toolbar may have
        // come through it.
        holder->deleteLater();
    }
    for (const WrappedButtons::Button &button : buttons) {
        bar->addAction(button.action);
        QWidget *own = bar->widgetForAction(button.action);
        own->setObjectName(button.name);
        own->setAccessibleName(button.accessibleName);
        own->setToolTip(button.toolTip);
        if (!button.action->isSeparator())
            own->setFixedSize(ToolButtonSize);
    }
}

} // namespace

void updateWrap(QToolBar *bar)
{
    // The menu bar window is a window of its own only while it is dragged.
    const bool floating = bar->isWindow() && bar->isFloatable();
    const int wrapAt = bar->property(WrapWidthProperty).toInt();
    const WrappedButtons *panel = wrappedButtons(bar);
    if (panel && (!floating || panel->wrapAt() != wrapAt)) {
        unwrap(bar, panel);
        panel = nullptr;
    }
    if (floating && !panel)
        wrap(bar, wrapAt);
    // A floating toolbar is a window of its own: nothing else sizes it to its rows and its
    // title. Its minimum size, kept from before, would stop it from getting narrower.
    if (bar->isWindow()) {
        bar->layout()->activate();
        bar->resize(bar->sizeHint());
    }
}

QSize wrappedFloatingSize(QToolBar *bar)
{
    if (!wrappedButtons(bar))
        wrap(bar, bar->property(WrapWidthProperty).toInt());
    return floatingSize(bar);
}

int rowsWrapWidth(const QToolBar *bar)
{
    // Buttons that take one row after all keep no wrap width.
    const WrappedButtons *wrapped = wrappedButtons(bar);
    return wrapped && wrapped->rowCount() > 1 ? wrapped->wrapAt() : 0;
}
