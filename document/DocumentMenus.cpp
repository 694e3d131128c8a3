/*
 * Sets up the document window's menus from two constant tables and ties each item to a method of
 * the window. createMenus builds the menu bar's menus and the context menu first, since the later
 * steps look actions up by name. A triggered action then passes through connectCommand's lambda to
 * runCommand, which drops it while the window is busy and otherwise runs the handler under
 * reportErrors. An item's name is the only link between its row in a table and its handler, so the
 * two have to be changed together.
 */
#include "MainChildForm.h"

#include "document/DocumentHost.h"
#include "platform/ErrorReport.h"
#include "platform/MenuTable.h"

#include <QAction>
#include <QMenu>

namespace {

// The File menu has to stay the first row, because createMenus puts the Reopen submenu into
// m_menus.first(). Each command row needs a matching connectCommand entry there, or choosing it
// runs no handler. The letters after & differ within a menu: in File, Close takes C, so Close All
// uses L, and a new item needs a letter still free. The rows ending in false, false are those
// whose command depends on a change, an undo step or a selection.
const MenuSpec DocumentMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New documents"},
      {"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
      {"MainMenu_Datei_Speichern", "&Save", "Ctrl+S", "Save document", false, false},
      {"MainMenu_Datei_SpeichernUnter", "Save &As..", "Shift+Ctrl+S", "Save file as..."},
      {"MainMenu_Datei_Schliessen", "&Close", "Shift+Ctrl+O", "Close document"},
      {"MainMenu_Datei_AlleSchliessen", "C&lose All", "", "Close all documents"},
      MenuSeparator,
      {"MainMenu_Datei_Statistik", "Proper&ties", "", "Document properties"},
      MenuSeparator,
      {"MainMenu_Datei_Drucken", "&Print", "", "Print document"},
      {"MainMenu_Datei_DruckerEinrichten", "Print Set&up...", "", "Printer setup"},
      MenuSeparator,
      {"MainMenu_Datei_Beenden", "E&xit", "", "Quit program"}}},
    {"MainMenu_Bearbeiten", "&Edit", "Edit menu",
     {{"MainMenu_Bearbeiten_Rueckgaengig", "&Undo", "Ctrl+Z", "Undo", false, false},
      {"MainMenu_Bearbeiten_Wiederherstellen", "&Redo", "Shift+Ctrl+Z", "Redo", false, false},
      MenuSeparator,
      {"MainMenu_Bearbeiten_Ausschneiden", "Cu&t", "Ctrl+X", "Cut to clipboard", false, false},
      {"MainMenu_Bearbeiten_Kopieren", "&Copy", "Ctrl+C", "Copy to clipboard", false, false},
      {"MainMenu_Bearbeiten_Einfuegen", "&Paste", "Ctrl+V", "Paste from clipboard"},
      {"MainMenu_Bearbeiten_Loeschen", "&Delete", "Ctrl+Del", "Delete selection", false, false},
      MenuSeparator,
      {"MainMenu_Bearbeiten_NurLesenZulassen", "Read &Only", "", "Read Only", true},
      {"MainMenu_Bearbeiten_ZeilenUmbrechen", "Word &Wrap", "Ctrl+W", "", true}}},
    {"MainMenu_Suchen", "&Search", "Search menu",
     {{"MainMenu_Suchen_Suchen", "&Find...", "Ctrl+F", "Find word in document"},
      {"MainMenu_Suchen_Weitersuchen", "&Search Again", "F3", "Search again"},
      MenuSeparator,
      {"MainMenu_Suchen_GotoLine", "&Go to Line...", "Ctrl+G", "Go to a line"}}},
    {"MainMenu_Markierung", "Se&lection", "Selection menu",
     {{"MainMenu_Markierung_InGrobuchstabenUmwandeln", "&Upper Case", "Ctrl+U",
       "Convert selection uppercase", false, false},
      {"MainMenu_Markierung_InKleinbuchstabenUmwandeln", "&Lower Case", "Ctrl+L",
       "Convert selection lowercase", false, false},
      MenuSeparator,
      {"MainMenu_Markierung_NichtsMarkieren", "U&nselect ALL", "", "Unselect all text"},
      {"MainMenu_Markierung_AllesMarkieren", "Select &All", "Ctrl+A", "Select all text"}}},
    {"Insert1", "&Insert", "",
     {{"MainMenu_Bearbeiten_DatumUhrzeitEinfuegen", "&Time", "", "Insert time"},
      {"Date1", "&Date", "", "Insert date"},
      {"MainMenu_Bearbeiten_DateinameEinfuegen", "&File Name", "", "Insert Filename"}}},
};

// These items repeat commands of the File, Edit and Selection menus under names of their own, so
// each is a second action: a change to the state of MainMenu_Bearbeiten_Kopieren leaves
// PopupMenu_Kopieren as it was, and both have to be set.
const MenuSpec PopupMenuSpec{
    "PopupMenu", "", "",
    {{"Close1", "Clos&e...", "Shift+Ctrl+O", ""},
     {"Properties1", "Proper&ties", "", "Properties"},
     MenuSeparator,
     {"PopupMenu_Rueckgaengig", "&Undo", "Ctrl+Z", "Undo", false, false},
     MenuSeparator,
     {"PopupMenu_Ausschneiden", "&Cut", "Ctrl+X", "Cut to clipboard", false, false},
     {"PopupMenu_Kopieren", "&Copy", "Ctrl+C", "Copy to clipboard", false, false},
     {"PopupMenu_Einfuegen", "&Paste", "Ctrl+V", "Paste from clipboard"},
     {"PopupMenu_Loeschen", "&Delete", "Ctrl+Del", " Delete selection", false, false},
     MenuSeparator,
     {"PopupMenu_AllesMarkieren", "Se&lect All", "Ctrl+A", "Select all text"}}};

} // namespace

void TMainChildForm::createMenus()
{
    // Both builds are given the same m_actions, so a name may occur only once across the menu bar
    // and the context menu.
    for (const MenuSpec &declared : DocumentMenus)
        m_menus.append(buildMenu(declared, this, m_actions));
    m_popupMenu = buildMenu(PopupMenuSpec, this, m_actions);
    // The submenu comes from the frame and is shared by every document window, so it is not built
    // here. The Open item must already exist, as the place to insert after.
    insertMenuAfter(m_menus.first(), action(QStringLiteral("MainMenu_Datei_Oeffnen")),
                    m_host.reopenMenu());

    connectCommand("MainMenu_Datei_Neu", &TMainChildForm::MainMenu_Datei_Neu_OnClick);
    connectCommand("MainMenu_Datei_Oeffnen", &TMainChildForm::MainMenu_Datei_Oeffnen_OnClick);
    connectCommand("MainMenu_Datei_Speichern", &TMainChildForm::MainMenu_Datei_Speichern_OnClick);
    connectCommand("MainMenu_Datei_SpeichernUnter",
                   &TMainChildForm::MainMenu_Datei_SpeichernUnter_OnClick);
    connectCommand("MainMenu_Datei_Schliessen", &TMainChildForm::MainMenu_Datei_Schliessen_OnClick);
    connectCommand("Close1", &TMainChildForm::MainMenu_Datei_Schliessen_OnClick);
    connectCommand("MainMenu_Datei_AlleSchliessen",
                   &TMainChildForm::MainMenu_Datei_AlleSchliessen_OnClick);
    connectCommand("MainMenu_Datei_Beenden", &TMainChildForm::MainMenu_Datei_Beenden_OnClick);
    // An item of the context menu is listed next to its menu bar twin with the same handler, so
    // both do the same; Properties1 pairs with MainMenu_Datei_Statistik. Despite the name, the
    // list also holds search, print and insert commands.
    const struct
    {
        const char *name;
        void (TMainChildForm::*handler)();
    } editCommands[] = {
        {"MainMenu_Bearbeiten_Rueckgaengig", &TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick},
        {"PopupMenu_Rueckgaengig", &TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick},
        {"MainMenu_Bearbeiten_Wiederherstellen",
         &TMainChildForm::MainMenu_Bearbeiten_Wiederherstellen_OnClick},
        {"MainMenu_Bearbeiten_Ausschneiden", &TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick},
        {"PopupMenu_Ausschneiden", &TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick},
        {"MainMenu_Bearbeiten_Kopieren", &TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick},
        {"PopupMenu_Kopieren", &TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick},
        {"MainMenu_Bearbeiten_Einfuegen", &TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick},
        {"PopupMenu_Einfuegen", &TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick},
        {"MainMenu_Bearbeiten_Loeschen", &TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick},
        {"PopupMenu_Loeschen", &TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick},
        {"MainMenu_Bearbeiten_NurLesenZulassen",
         &TMainChildForm::MainMenu_Bearbeiten_NurLesenZulassen_OnClick},
        {"MainMenu_Bearbeiten_ZeilenUmbrechen",
         &TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick},
        {"MainMenu_Markierung_InGrobuchstabenUmwandeln",
         &TMainChildForm::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick},
        {"MainMenu_Markierung_InKleinbuchstabenUmwandeln",
         &TMainChildForm::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick},
        {"MainMenu_Markierung_NichtsMarkieren",
         &TMainChildForm::MainMenu_Markierung_NichtsMarkieren_OnClick},
        {"MainMenu_Markierung_AllesMarkieren",
         &TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick},
        {"PopupMenu_AllesMarkieren", &TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick},
        {"MainMenu_Bearbeiten_DatumUhrzeitEinfuegen",
         &TMainChildForm::MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick},
        {"Date1", &TMainChildForm::Date1Click},
        {"MainMenu_Bearbeiten_DateinameEinfuegen",
         &TMainChildForm::MainMenu_Bearbeiten_DateinameEinfuegen_OnClick},
        {"MainMenu_Suchen_Suchen", &TMainChildForm::MainMenu_Suchen_Suchen_OnClick},
        {"MainMenu_Datei_Statistik", &TMainChildForm::MainMenu_Datei_Statistik_OnClick},
        {"Properties1", &TMainChildForm::MainMenu_Datei_Statistik_OnClick},
        {"MainMenu_Datei_Drucken", &TMainChildForm::MainMenu_Datei_Drucken_OnClick},
        {"MainMenu_Datei_DruckerEinrichten",
         &TMainChildForm::MainMenu_Datei_DruckerEinrichten_OnClick},
        {"MainMenu_Suchen_Weitersuchen", &TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick},
        {"MainMenu_Suchen_GotoLine", &TMainChildForm::MainMenu_Suchen_GotoLine_OnClick},
    };
    for (const auto &command : editCommands)
        connectCommand(command.name, command.handler);
    connect(m_popupMenu, &QMenu::aboutToHide, this, &TMainChildForm::PopupMenu_OnPopup);
}

// Looks the action up by name and connects it with this window as the context, so the connection
// ends when the window is destroyed. The lambda keeps the handler but not the name, and it drops
// the checked state that triggered carries: a handler for Read Only or Word Wrap has to get that
// state in another way. For Close1 the path is triggered, runCommand, then
// MainMenu_Datei_Schliessen_OnClick.
void TMainChildForm::connectCommand(const char *name, void (TMainChildForm::*handler)())
{
    connect(action(QString::fromUtf8(name)), &QAction::triggered, this,
            [this, handler] { runCommand(handler); });
}

// A command that arrives while isBusy() is true is dropped, not queued, so the user has to choose
// it again. The handler runs inside reportErrors because an exception must not leave a slot and
// pass through Qt's event loop.
void TMainChildForm::runCommand(void (TMainChildForm::*handler)())
{
    if (!isBusy())
        reportErrors([this, handler] { (this->*handler)(); });
}
