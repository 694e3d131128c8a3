/*
 * Declares the document window's menus and pop-up menu as tables of rows and turns them into
 * actions. A row joins an item's texts and shortcut to a window handler and, where its enabled
 * state follows a rule, to a command. The constructor passes the tables to buildMenu, whose
 * callbacks connect each action and file it for later lookup, by handler for the menu items and by
 * command for both kinds. After that, apply reaches actions only through the command maps, so a
 * row without a command keeps the state it has whatever updates arrive.
 */
#include "DocumentCommandItems.h"

#include "platform/MenuTable.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace {

using Window = TMainChildForm;

/// An item of the document's menus or pop-up menu: what it runs, and the command whose
/// state it follows, if any.
struct DocumentItem
{
    MenuItemSpec item;
    // Null in a separator row. Menu and pop-up rows may share a handler, which makes both items
    // run the same code.
    TMainChildForm::Handler handler = nullptr;
    // Empty for items such as New, which the constructor then enters in neither command map.
    std::optional<Command> command = std::nullopt;
};

// Stands above the tables because they copy it, and static objects in one source file are
// initialised in the order of their definition.
const DocumentItem Separator{MenuSeparator};

// The order here is the order of menus(), and File has to stay first because the constructor puts
// the reopen menu into m_menus.first(). A command may appear in one row only: the map keeps one
// action per command, so a second row with Command::Copy would take the place of the first and
// leave that item without updates.
const MenuRows<DocumentItem> DocumentMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New documents"},
       &Window::MainMenu_Datei_Neu_OnClick},
      {{"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
       &Window::MainMenu_Datei_Oeffnen_OnClick},
      {{"MainMenu_Datei_Speichern", "&Save", "Ctrl+S", "Save document", false, false},
       &Window::MainMenu_Datei_Speichern_OnClick, Command::Save},
      {{"MainMenu_Datei_SpeichernUnter", "Save &As..", "Shift+Ctrl+S", "Save file as..."},
       &Window::MainMenu_Datei_SpeichernUnter_OnClick},
      {{"MainMenu_Datei_Schliessen", "&Close", "Shift+Ctrl+O", "Close document"},
       &Window::MainMenu_Datei_Schliessen_OnClick},
      {{"MainMenu_Datei_AlleSchliessen", "C&lose All", "", "Close all documents"},
       &Window::MainMenu_Datei_AlleSchliessen_OnClick},
      Separator,
      {{"MainMenu_Datei_Statistik", "Proper&ties", "", "Document properties"},
       &Window::MainMenu_Datei_Statistik_OnClick},
      Separator,
      {{"MainMenu_Datei_Drucken", "&Print", "", "Print document"},
       &Window::MainMenu_Datei_Drucken_OnClick, Command::Print},
      {{"MainMenu_Datei_DruckerEinrichten", "Print Set&up...", "", "Printer setup"},
       &Window::MainMenu_Datei_DruckerEinrichten_OnClick},
      Separator,
      {{"MainMenu_Datei_Beenden", "E&xit", "", "Quit program"},
       &Window::MainMenu_Datei_Beenden_OnClick}}},
    {"MainMenu_Bearbeiten", "&Edit", "Edit menu",
     {{{"MainMenu_Bearbeiten_Rueckgaengig", "&Undo", "Ctrl+Z", "Undo", false, false},
       &Window::MainMenu_Bearbeiten_Rueckgaengig_OnClick, Command::Undo},
      {{"MainMenu_Bearbeiten_Wiederherstellen", "&Redo", "Shift+Ctrl+Z", "Redo", false, false},
       &Window::MainMenu_Bearbeiten_Wiederherstellen_OnClick, Command::Redo},
      Separator,
      {{"MainMenu_Bearbeiten_Ausschneiden", "Cu&t", "Ctrl+X", "Cut to clipboard", false, false},
       &Window::MainMenu_Bearbeiten_Ausschneiden_OnClick, Command::Cut},
      {{"MainMenu_Bearbeiten_Kopieren", "&Copy", "Ctrl+C", "Copy to clipboard", false, false},
       &Window::MainMenu_Bearbeiten_Kopieren_OnClick, Command::Copy},
      {{"MainMenu_Bearbeiten_Einfuegen", "&Paste", "Ctrl+V", "Paste from clipboard"},
       &Window::MainMenu_Bearbeiten_Einfuegen_OnClick, Command::Paste},
      {{"MainMenu_Bearbeiten_Loeschen", "&Delete", "Ctrl+Del", "Delete selection", false, false},
       &Window::MainMenu_Bearbeiten_Loeschen_OnClick, Command::Delete},
      Separator,
      {{"MainMenu_Bearbeiten_NurLesenZulassen", "Read &Only", "", "Read Only", true},
       &Window::MainMenu_Bearbeiten_NurLesenZulassen_OnClick},
      {{"MainMenu_Bearbeiten_ZeilenUmbrechen", "Word &Wrap", "Ctrl+W", "", true},
       &Window::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick}}},
    {"MainMenu_Suchen", "&Search", "Search menu",
     {{{"MainMenu_Suchen_Suchen", "&Find...", "Ctrl+F", "Find word in document"},
       &Window::MainMenu_Suchen_Suchen_OnClick, Command::Find},
      {{"MainMenu_Suchen_Weitersuchen", "&Search Again", "F3", "Search again"},
       &Window::MainMenu_Suchen_Weitersuchen_OnClick, Command::SearchAgain},
      {{"MainMenu_Suchen_Zuruecksuchen", "Find &Previous", "Shift+F3", "Search backwards"},
       &Window::MainMenu_Suchen_Zuruecksuchen_OnClick},
      {{"MainMenu_Suchen_Ersetzen", "&Replace...", "Ctrl+H", "Replace text in document"},
       &Window::MainMenu_Suchen_Ersetzen_OnClick, Command::Replace},
      Separator,
      {{"MainMenu_Suchen_GotoLine", "&Go to Line...", "Ctrl+G", "Go to a line"},
       &Window::MainMenu_Suchen_GotoLine_OnClick}}},
    {"MainMenu_Markierung", "Se&lection", "Selection menu",
     {{{"MainMenu_Markierung_InGrobuchstabenUmwandeln", "&Upper Case", "Ctrl+U",
        "Convert selection uppercase", false, false},
       &Window::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick, Command::UpperCase},
      {{"MainMenu_Markierung_InKleinbuchstabenUmwandeln", "&Lower Case", "Ctrl+L",
        "Convert selection lowercase", false, false},
       &Window::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick, Command::LowerCase},
      Separator,
      {{"MainMenu_Markierung_NichtsMarkieren", "U&nselect ALL", "", "Unselect all text"},
       &Window::MainMenu_Markierung_NichtsMarkieren_OnClick, Command::UnselectAll},
      {{"MainMenu_Markierung_AllesMarkieren", "Select &All", "Ctrl+A", "Select all text"},
       &Window::MainMenu_Markierung_AllesMarkieren_OnClick, Command::SelectAll}}},
    {"Insert1", "&Insert", "",
     {{{"MainMenu_Bearbeiten_DatumUhrzeitEinfuegen", "&Time", "", "Insert time"},
       &Window::MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick},
      {{"Date1", "&Date", "", "Insert date"}, &Window::Date1Click},
      {{"MainMenu_Bearbeiten_DateinameEinfuegen", "&File Name", "", "Insert Filename"},
       &Window::MainMenu_Bearbeiten_DateinameEinfuegen_OnClick}}},
};

// These rows reuse the handlers of the main menus under item names of their own. Their commands go
// into a separate map, so an update can set a pop-up item and its menu counterpart differently.
// Close1 and Properties1 have no command and are left alone by apply.
const MenuRows<DocumentItem> PopupMenuRows{
    "PopupMenu", "", "",
    {{{"Close1", "Clos&e...", "Shift+Ctrl+O", ""}, &Window::MainMenu_Datei_Schliessen_OnClick},
     {{"Properties1", "Proper&ties", "", "Properties"}, &Window::MainMenu_Datei_Statistik_OnClick},
     Separator,
     {{"PopupMenu_Rueckgaengig", "&Undo", "Ctrl+Z", "Undo", false, false},
      &Window::MainMenu_Bearbeiten_Rueckgaengig_OnClick, Command::Undo},
     Separator,
     {{"PopupMenu_Ausschneiden", "&Cut", "Ctrl+X", "Cut to clipboard", false, false},
      &Window::MainMenu_Bearbeiten_Ausschneiden_OnClick, Command::Cut},
     {{"PopupMenu_Kopieren", "&Copy", "Ctrl+C", "Copy to clipboard", false, false},
      &Window::MainMenu_Bearbeiten_Kopieren_OnClick, Command::Copy},
     {{"PopupMenu_Einfuegen", "&Paste", "Ctrl+V", "Paste from clipboard"},
      &Window::MainMenu_Bearbeiten_Einfuegen_OnClick, Command::Paste},
     {{"PopupMenu_Loeschen", "&Delete", "Ctrl+Del", " Delete selection", false, false},
      &Window::MainMenu_Bearbeiten_Loeschen_OnClick, Command::Delete},
     Separator,
     {{"PopupMenu_AllesMarkieren", "Se&lect All", "Ctrl+A", "Select all text"},
      &Window::MainMenu_Markierung_AllesMarkieren_OnClick, Command::SelectAll}}};

} // namespace

// The steps depend on each other: the menus must be built before the reopen menu is inserted,
// since that step looks up both the File menu and its Open item in what the loop has collected.
DocumentCommandItems::DocumentCommandItems(TMainChildForm &window, QMenu *reopenMenu)
{
    const auto connectItem = [&window](const DocumentItem &row, QAction *action) {
        // Copied so that the connection holds the handler itself and not a reference to the row.
        const TMainChildForm::Handler handler = row.handler;
        // The window is the context object, so Qt drops the connection when the window is
        // destroyed and the captured reference is not used after that.
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, handler] { window.runCommand(handler); });
    };
    for (const MenuRows<DocumentItem> &declared : DocumentMenus) {
        m_menus.append(buildMenu(declared, &window, [&](const DocumentItem &row, QAction *action) {
            connectItem(row, action);
            // Only main menu actions are listed here. For a handler used in both places, such as
            // the one for Cut, itemOf therefore returns the menu item and not the pop-up item.
            m_items.emplace_back(row.handler, action);
            if (row.command)
                m_commandItems.insert(*row.command, action);
        }));
    }
    m_popupMenu = buildMenu(PopupMenuRows, &window, [&](const DocumentItem &row, QAction *action) {
        connectItem(row, action);
        if (row.command)
            m_commandPopupItems.insert(*row.command, action);
    });
    // Open is found by its handler, so this keeps working when rows are moved within the File
    // table.
    insertMenuAfter(m_menus.first(), itemOf(&Window::MainMenu_Datei_Oeffnen_OnClick), reopenMenu);
    // In spite of its name, the handler runs when the pop-up is about to hide, not when it opens.
    QObject::connect(m_popupMenu, &QMenu::aboutToHide, &window, &TMainChildForm::PopupMenu_OnPopup);
}

// Searches in table order and returns the first match, or null when no menu row has the handler.
// Callers that use the result directly rely on the row being there.
QAction *DocumentCommandItems::itemOf(TMainChildForm::Handler handler) const
{
    // A linear search, because pointers to member functions can be compared for equality but have
    // no ordering that a QMap key would need.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [handler](const auto &item) { return item.first == handler; });
    return found == m_items.cend() ? nullptr : found->second;
}

// Handles the menu and pop-up halves of an update independently, and a half that is not set leaves
// its item as it was.
void DocumentCommandItems::apply(const QList<CommandUpdate> &updates)
{
    for (const CommandUpdate &update : updates) {
        // value() gives null for a command without a row. Find, for example, is in the menus but
        // not in the pop-up, so only its menu item can change.
        QAction *item = m_commandItems.value(update.command);
        QAction *popupItem = m_commandPopupItems.value(update.command);
        // The test asks whether the update carries a state, not which one: a carried false passes
        // it and disables the item.
        if (update.menuItem && item)
            item->setEnabled(*update.menuItem);
        if (update.popupItem && popupItem)
            popupItem->setEnabled(*update.popupItem);
    }
}
