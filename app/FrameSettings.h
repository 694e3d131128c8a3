#pragma once

class QMainWindow;
class FrameCommands;
class RecentFiles;
class ViewCommands;

/// What the frame keeps in the settings file: its own keys, [View], the recent files, the
/// toolbars' layout and its outer size. Finds the settings file (asking, where there is none),
/// reads it and gives the frame, its View menu and its toolbars what it says. False when the
/// user chose not to go on without a settings file.
bool loadFrameSettings(QMainWindow &frame, ViewCommands &view, FrameCommands &commands);

/// Stores the frame's keys, the toolbars' layout and the recent files in one replace of the
/// settings file, when the settings say to store them at all. A file that cannot be written
/// is reported and keeps nobody from quitting.
void writeFrameSettings(QMainWindow &frame, const RecentFiles &recentFiles);
