#include "DocumentWindowAccessible.h"

#include "document/MainChildForm.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class DocumentWindowAccessible : public QAccessibleWidget
{
public:
    explicit DocumentWindowAccessible(QMdiSubWindow *window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
        // A screen reader hears which document window became the active one.
        QObject::connect(window, &QMdiSubWindow::windowStateChanged, window,
                         [window](Qt::WindowStates before, Qt::WindowStates now) {
                             if (!((before ^ now) & Qt::WindowActive))
                                 return;
                             QAccessible::State changed;
                             changed.active = true;
                             QAccessibleStateChangeEvent event(window, changed);
                             QAccessible::updateAccessibility(&event);
                         });
    }

    // What Qt's own reading of a sub-window says (it is no top-level window, so the widget's
    // reading has no active or focused state for it), and active while it is the active
    // document window of an active frame.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto *window = static_cast<const QMdiSubWindow *>(widget());
        state.focusable = true;
        const QWidget *focus = QApplication::focusWidget();
        state.focused = focus && (focus == window || window->isAncestorOf(focus));
        state.active = window->isActiveWindow() && window->mdiArea()
                       && window->mdiArea()->activeSubWindow() == window;
        if (!window->isMaximized()) {
            state.movable = true;
            state.sizeable = true;
        }
        const QWidget *area = window->parentWidget();
        state.offscreen = area && !area->contentsRect().contains(window->geometry());
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        // The caption is the title without the escapes that keep Qt's placeholder out.
        const auto *window = static_cast<const QMdiSubWindow *>(widget());
        const auto *document = qobject_cast<const TMainChildForm *>(window->widget());
        if (type == QAccessible::Name && document)
            return document->caption();
        return QAccessibleWidget::text(type);
    }
};

// Asked once per window, maybe before the window holds its document.
QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    auto *window = qobject_cast<QMdiSubWindow *>(object);
    return window ? new DocumentWindowAccessible(window) : nullptr;
}

} // namespace

void installDocumentWindowAccessibility()
{
    // Consulted before Qt's own factory, which was installed first.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(accessibleFactory);
        installed = true;
    }
}
