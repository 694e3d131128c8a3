#pragma once

#include <QProxyStyle>
#include <QSize>

class QToolBar;

/// The size of a toolbar button: the designed rows of buttons fit the designed frame.
inline constexpr QSize ToolButtonSize(23, 22);

/// How the frame's tool windows measure and look. Docked, a toolbar has a handle, a narrow
/// frame and its buttons side by side without gaps, so that the designed rows fit the
/// designed frame. Floating, it has no handle at its side but a title strip with its
/// caption across its top, which is then its handle: a drag there moves it, a double-click
/// docks it again. A toolbar that stays where it is (the tab band) is a plain band.
class ToolWindowStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

/// The height of a floating toolbar's title strip.
int titleHeight(const QToolBar *bar);

/// Gives a toolbar its floating look (title strip, no side handle) or its docked one; a
/// floating toolbar always has the floating look, one that cannot float never has it. Its
/// size hint follows at once. The room below the title is left by its buttons (see
/// ToolbarRows).
void setFloatingLook(QToolBar *bar, bool floating);
