/*
 * Tooltip timing is set in two places: the delay before a tip comes from a wrapped application
 * style, and the time it stays from an event filter that shows the tip itself. The constructor
 * replaces the style of the whole application.
 */
#include "ToolTipTimings.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace {

// Qt takes the resting time from the style, so the application's style is wrapped.
class WakeUpStyle : public QProxyStyle
{
public:
    explicit WakeUpStyle(int wakeUpMs) : m_wakeUpMs(wakeUpMs) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return m_wakeUpMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int m_wakeUpMs;
};

} // namespace

ToolTipTimings::ToolTipTimings(int wakeUpMs, int displayMs, QObject *parent)
    : QObject(parent), m_displayMs(displayMs)
{
    // QApplication takes ownership of the style, so the delay stays in force after this object is
    // gone.
    QApplication::setStyle(new WakeUpStyle(wakeUpMs));
}

bool ToolTipTimings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Returning false leaves the event to Qt's usual handling.
    if (!widget || widget->toolTip().isEmpty())
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, m_displayMs);
    return true;
}
