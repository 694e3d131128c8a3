#include "DocumentWindowAccessible.h"

#include "document/MainChildForm.h"

#include <QAccessibleWidget>
#include <QMdiSubWindow>

namespace {

class DocumentWindowAccessible : public QAccessibleWidget
{
public:
    explicit DocumentWindowAccessible(QMdiSubWindow *window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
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
