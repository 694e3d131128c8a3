#include "FrameSettings.h"

#include "app/FrameCommands.h"
#include "app/FramePlacement.h"
#include "app/ReopenMenu.h"
#include "app/ToolbarLayout.h"
#include "app/ViewCommands.h"
#include "platform/ErrorReport.h"
#include "platform/RecentFiles.h"
#include "platform/Settings.h"
#include "platform/ViewSettings.h"

#include <QMainWindow>

bool loadFrameSettings(QMainWindow &frame, ViewCommands &view, FrameCommands &commands)
{
    Settings &settings = appSettings();
    if (resolveSettingsFile(settings, defaultSettingsSearchPath()) == SettingsResolution::Quit)
        return false;
    loadSettings(settings);
    loadViewSettings(settings.SettingsFileName, viewSettings());
    view.checkItems();
    commands.reopenMenu()->load(settings.SettingsFileName);
    LoadToolbarLayout(frame, settings.SettingsFileName, ToolbarSectionPrefix);
    commands.checkViewToggles();
    placeFrame(frame, settings);
    return true;
}

void writeFrameSettings(QMainWindow &frame, const RecentFiles &recentFiles)
{
    if (!appSettings().AutoSaveSettings)
        return;
    // A settings file that cannot be written must never keep anyone from quitting. The
    // frame's keys, the toolbars' and the recent files go to the file in one replace.
    reportErrors([&] {
        const Settings &settings = appSettings();
        Profile::writeStrings(settings.SettingsFileName,
                              frameSettingsWrites(settings, frameGeometryOf(frame))
                                  + toolbarLayoutEntries(frame, ToolbarSectionPrefix)
                                  + recentFiles.entries());
    });
}
