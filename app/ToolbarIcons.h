#pragma once

#include <QIcon>
#include <QString>

/// The icon theme's picture for a freedesktop icon name, or where the desktop has no theme or
/// the theme lacks it, a picture of our own (a neutral square for a name we do not draw).
QIcon toolbarIcon(const QString &themeName);
