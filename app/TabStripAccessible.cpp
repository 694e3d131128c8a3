/*
 * Gives assistive technology a truthful view of a tab bar's two scroll buttons. Once installed,
 * the factory picks them out by parent and object name and wraps them in an interface whose state
 * and press action follow the button's visibility.
 */
#include "TabStripAccessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QTabBar>

namespace {

class ScrollButtonAccessible : public QAccessibleWidget
{
public:
    explicit ScrollButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A hidden button is reported as disabled too, in line with actionNames(), which then
        // offers nothing.
        if (!button()->isVisible()) {
            state.invisible = true;
            state.disabled = true;
        }
        return state;
    }

    QStringList actionNames() const override
    {
        return button()->isVisible() && button()->isEnabled() ? QStringList{pressAction()}
                                                              : QStringList();
    }

    void doAction(const QString &name) override
    {
        // Checked again here, as the button may have been hidden or disabled since the client
        // asked for the actions.
        if (name == pressAction() && button()->isVisible() && button()->isEnabled())
            button()->click();
    }

private:
    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// Asked while the tab bar is being made, by the names Qt gives its buttons.
QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    if (!button || !qobject_cast<QTabBar *>(button->parentWidget())
        || (button->objectName() != QLatin1String("ScrollLeftButton")
            && button->objectName() != QLatin1String("ScrollRightButton")))
        return nullptr;
    // Null, as returned above for other objects, lets Qt ask the next factory.
    return new ScrollButtonAccessible(button);
}

} // namespace

void installTabStripAccessibility()
{
    // Consulted before Qt's own factory, which was installed first.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFactory);
        installed = true;
    }
}
