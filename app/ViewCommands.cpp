/*
 * Changes the one settings object behind viewSettings(), passes it on to the open documents and,
 * for the font and the check marks, writes the changed entries last, when the documents have
 * already been given them. The menu handlers of TMainForm at the end only forward to m_view, which
 * therefore has to exist before a View item fires. A check mark is identified by the address of
 * its handler, which ViewMarks ties to a settings field.
 */
#include "ViewCommands.h"

#include "app/FrameCommands.h"
#include "document/MainChildForm.h"
#include "editor/EditorLook.h"
#include "platform/Profile.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"

#include <QAction>
#include <QFontInfo>

namespace {

using Frame = TMainForm;

// The View menu's check marks and what each one switches.
const struct
{
    // The handler serves as the key here, both for finding the row and for getting the menu item
    // from FrameCommands. A further check mark needs a row in this table and a handler that passes
    // its own address to toggle().
    TMainForm::Handler item;
    bool ViewSettings::*mark;
} ViewMarks[] = {
    {&Frame::MainMenu_Optionen_LineNumbers_OnClick, &ViewSettings::lineNumbers},
    {&Frame::MainMenu_Optionen_ShowWhitespace_OnClick, &ViewSettings::showWhitespace},
    {&Frame::MainMenu_Optionen_HighlightCurrentLine_OnClick, &ViewSettings::highlightCurrentLine},
};

} // namespace

ViewCommands::ViewCommands(TMainForm &frame, FrameCommands &commands)
    : m_frame(frame), m_commands(commands)
{
}

void ViewCommands::chooseFont()
{
    ViewSettings &settings = viewSettings();
    const std::optional<QFont> chosen =
        prompter().font({QStringLiteral("Font"), textFont(settings, m_frame)});
    // Without a chosen font, the settings, the documents and the file stay as they are.
    if (!chosen)
        return;
    // Qt reports a point size of -1 for a font set in pixels, hence the test for a positive one
    // below.
    settings.fontFamily = chosen->family();
    // A size the dialog gives in pixels is stored as the points it comes to here.
    settings.fontSize = chosen->pointSize() > 0 ? chosen->pointSize() : QFontInfo(*chosen).pointSize();
    settings.fontWeight = chosen->weight();
    applyToDocuments();
    Profile::writeStrings(appSettings().SettingsFileName, fontEntries(settings));
}

void ViewCommands::zoomBy(int steps)
{
    ViewSettings &settings = viewSettings();
    const int zoom = zoomedBy(settings.zoom, steps);
    // If zoomedBy gives back the present zoom, the documents need no update.
    if (zoom == settings.zoom)
        return;
    settings.zoom = zoom;
    applyToDocuments();
}

void ViewCommands::resetZoom()
{
    viewSettings().zoom = 0;
    applyToDocuments();
}

// An item without a row in ViewMarks changes nothing.
void ViewCommands::toggle(TMainForm::Handler item)
{
    ViewSettings &settings = viewSettings();
    for (const auto &[handler, mark] : ViewMarks) {
        if (handler != item)
            continue;
        settings.*mark = !(settings.*mark);
        // The mark is set from the field just switched, so the menu and the setting agree whatever
        // the item showed before.
        m_commands.itemOf(item)->setChecked(settings.*mark);
        applyToDocuments();
        Profile::writeStrings(appSettings().SettingsFileName, {toggleEntry(settings, mark)});
    }
}

void ViewCommands::checkItems()
{
    // Brings only the menu into line with the settings; no document is updated and nothing is
    // written.
    for (const auto &[handler, mark] : ViewMarks)
        m_commands.itemOf(handler)->setChecked(viewSettings().*mark);
}

void ViewCommands::applyToDocuments()
{
    for (TMainChildForm *document : m_frame.documents())
        applyTo(*document);
}

void ViewCommands::applyTo(TMainChildForm &document)
{
    document.applyViewSettings(viewSettings());
}

void TMainForm::MainMenu_Optionen_Font_OnClick() { m_view->chooseFont(); }

void TMainForm::MainMenu_Optionen_ZoomIn_OnClick() { m_view->zoomBy(1); }

void TMainForm::MainMenu_Optionen_ZoomOut_OnClick() { m_view->zoomBy(-1); }

void TMainForm::MainMenu_Optionen_ResetZoom_OnClick() { m_view->resetZoom(); }

void TMainForm::MainMenu_Optionen_LineNumbers_OnClick()
{
    m_view->toggle(&TMainForm::MainMenu_Optionen_LineNumbers_OnClick);
}

void TMainForm::MainMenu_Optionen_ShowWhitespace_OnClick()
{
    m_view->toggle(&TMainForm::MainMenu_Optionen_ShowWhitespace_OnClick);
}

void TMainForm::MainMenu_Optionen_HighlightCurrentLine_OnClick()
{
    m_view->toggle(&TMainForm::MainMenu_Optionen_HighlightCurrentLine_OnClick);
}
