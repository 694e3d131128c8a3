#pragma once

#include <QObject>

/// Shows tooltips after the pointer has rested for `wakeUpMs` and takes them away after
/// `displayMs`, for every widget of the application. Install it on the application object.
class ToolTipTimings : public QObject
{
public:
    ToolTipTimings(int wakeUpMs, int displayMs, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_displayMs;
};
