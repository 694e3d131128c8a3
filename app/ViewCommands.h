#pragma once

#include "app/MainForm.h"
#include "platform/ViewSettings.h"

class FrameCommands;
class TMainChildForm;

/// The View menu's commands on how the documents show their text: the font, the zoom and
/// the three check marks. They change viewSettings() and every open document at once; the
/// font and the check marks go to [View] of the settings file at once, the zoom lasts for
/// the run.
class ViewCommands
{
public:
    ViewCommands(TMainForm &frame, FrameCommands &commands);

    /// Asks for a font, starting with the one the text has now.
    void chooseFont();
    void zoomBy(int steps);
    void resetZoom();
    /// Switches the check mark of a View item and what it stands for.
    void toggle(TMainForm::Handler item);
    /// The check marks from viewSettings(), as read at start.
    void checkItems();
    /// Every open document takes viewSettings().
    void applyToDocuments();
    void applyTo(TMainChildForm &document);

private:
    TMainForm &m_frame;
    FrameCommands &m_commands;
};
