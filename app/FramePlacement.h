#pragma once

#include "platform/Settings.h"

class QString;
class QWidget;

/// Gives the frame the outer size stored in the settings, within the screen's free area, and
/// centres it there. Called again once the window manager's frame is known, so that the
/// stored outer size is met exactly.
void placeFrame(QWidget &frame, const Settings &settings);

/// Maximises or minimises the frame as the settings say; Normal leaves it as it is.
void showStoredState(QWidget &frame, FrameState state);

/// The frame's outer size and state as they would be stored now.
FrameGeometry frameGeometryOf(const QWidget &frame);

/// Brings the frame to the front and gives it the keyboard, out of its minimised state; on
/// Wayland with the desktop's `activationToken`, without which a window may not take the
/// focus from another.
void bringToFront(QWidget &frame, const QString &activationToken);
