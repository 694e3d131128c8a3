#pragma once

#include "platform/Profile.h"

#include <QString>

class QMainWindow;
class QToolBar;

/// The section names of the tool windows are this prefix followed by their object names.
inline const QString ToolbarSectionPrefix = QStringLiteral("ToolbarPosition");

/// The object name of the band that holds the tab strip: a toolbar fixed to the top dock's
/// last row, which the layout keeps there and never reads, writes or moves.
inline const QString TabBandName = QStringLiteral("PagePanel");

/// The frame's tool windows in the order their sections are written and read.
inline constexpr const char *ToolWindowNames[] = {
    "Toolbar_File",    "Toolbar_Edit",    "Toolbar_Selection", "Toolbar_Search",
    "Toolbar_Options", "Toolbar_Windows", "MainMenu981",
};

/// Restores visibility, dock, row, offset along the row, floating place and wrap width of
/// the frame's tool windows from their sections of the settings file. A section whose Rev is
/// not 2 or 3 is left alone.
void LoadToolbarLayout(QMainWindow &frame, const QString &fileName, const QString &prefix);

/// Every key of every tool window's section, in the order they are written.
QList<Profile::Entry> toolbarLayoutEntries(QMainWindow &frame, const QString &prefix);

/// Writes toolbarLayoutEntries in one replace of the file; a refused write throws.
void SaveToolbarLayout(QMainWindow &frame, const QString &fileName, const QString &prefix);

/// Lets every tool window dock in all four docks and float or dock again on a double-click
/// on its handle or an empty part of it; keeps track of the dock each one floated from and
/// of the row a hidden or floating one stood in. A floating toolbar is titled with its
/// caption, never takes the keyboard focus, and with a wrap width lays its buttons out in
/// rows that end there; docked, it has them in one line again. Whatever is dropped below or
/// beside the tab band goes above it.
void setUpToolWindows(QMainWindow &frame);

/// A docked toolbar floats where it is; a floating one docks in its last dock, or at the left
/// end of the top dock's first row when it has none. The menu bar window never floats.
void toggleFloating(QMainWindow &frame, QToolBar *bar);
