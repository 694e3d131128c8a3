#include "FramePlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QRect availableArea(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void applyStoredSize(QWidget &frame, const Settings &settings)
{
    // The stored values are the outer size; the window frame is taken off once it is known.
    const QSize decoration = frame.frameGeometry().size() - frame.size();
    QSize outer = frame.size() + decoration;
    if (settings.MainWindowWidth > 0)
        outer.setWidth(settings.MainWindowWidth);
    if (settings.MainWindowHeight > 0)
        outer.setHeight(settings.MainWindowHeight);
    // A size stored on a larger screen would put the title bar, the menus and the toolbars
    // out of reach on this one.
    const QRect area = availableArea(frame);
    if (area.isValid())
        outer = outer.boundedTo(area.size());
    frame.resize(outer - decoration);
}

void centerOnScreen(QWidget &frame)
{
    const QRect area = availableArea(frame);
    if (!area.isValid())
        return;
    QRect outer = frame.frameGeometry();
    outer.moveCenter(area.center());
    // A frame larger than the area all the same (its least size) keeps its top left corner,
    // and with it the title bar, on the screen.
    outer.moveTopLeft(QPoint(qMax(area.left(), outer.left()), qMax(area.top(), outer.top())));
    frame.move(outer.topLeft());
}

FrameState frameStateOf(const QWidget &window)
{
    if (window.isMinimized())
        return FrameState::Minimized;
    if (window.isMaximized())
        return FrameState::Maximized;
    return FrameState::Normal;
}

} // namespace

void placeFrame(QWidget &frame, const Settings &settings)
{
    applyStoredSize(frame, settings);
    centerOnScreen(frame);
}

void showStoredState(QWidget &frame, FrameState state)
{
    switch (state) {
    case FrameState::Maximized: frame.showMaximized(); break;
    case FrameState::Minimized: frame.showMinimized(); break;
    case FrameState::Normal: break;
    }
}

FrameGeometry frameGeometryOf(const QWidget &frame)
{
    const QSize outer = frame.frameGeometry().size();
    return {outer.width(), outer.height(), frameStateOf(frame)};
}

void bringToFront(QWidget &frame, const QString &activationToken)
{
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (frame.isMinimized())
        frame.setWindowState(frame.windowState() & ~Qt::WindowMinimized);
    frame.raise();
    frame.activateWindow();
    // A token is good for one activation, and none of the programs we start may take it.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}
