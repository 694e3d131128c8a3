/*
 * Turns constant tables of menus and toolbars into Qt objects and keeps lookups to them by
 * handler, object name and command. A member function pointer is the key that ties a menu item, a
 * toolbar button and a View toggle together. The constructor builds the menus first, because the
 * toolbar buttons of frame commands reuse the actions it records in m_items. addToolbars then
 * fills m_buttons and m_toolbars, on which applyToButtons, toggleToolbar and checkViewToggles
 * depend. A frame command runs inside reportErrors; a document command goes to the document that
 * is active at the click.
 */
#include "FrameCommands.h"

#include "app/MenuBarWindow.h"
#include "app/ReopenMenu.h"
#include "app/ToolWindowStyle.h"
#include "app/ToolbarIcons.h"
#include "document/MainChildForm.h"
#include "platform/ErrorReport.h"
#include "platform/MenuTable.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <optional>

/// A toolbar button: what it runs, either a frame command (it shares the command's menu item)
/// or a command of the active document (it forwards to that document and is off while none
/// is open), and the command whose state it follows, if any. A null name is a separator.
struct ToolButtonSpec
{
    // Becomes the object name of the button widget and, for a document command, of the action made
    // for it. A shared action keeps the name it already has.
    const char *name;
    // Shown as the tool tip, read out as the accessible name, and used as the text of the action a
    // document command gets.
    const char *hint = nullptr;
    const char *icon = nullptr;
    // Has to be a handler that some row of FrameMenus carries: addButton finds the shared action
    // through itemOf.
    TMainForm::Handler frameCommand = nullptr;
    // Takes precedence over frameCommand: with both set, addButton replaces the shared action by a
    // new one that forwards to the document.
    TMainChildForm::Handler documentCommand = nullptr;
    // The key in m_buttons. A button without one, such as Button_Neu, is out of reach for
    // applyToButtons.
    std::optional<Command> command = std::nullopt;
};

namespace {

using Frame = TMainForm;
using Window = TMainChildForm;

/// An item of the frame's own menus and the handler it runs.
struct FrameItem
{
    MenuItemSpec item;
    // Null in a separator. It is also the key under which the action is recorded, so of two rows
    // with the same handler itemOf would find just the first.
    TMainForm::Handler handler = nullptr;
};

// Wraps MenuSeparator in the row type of the table, so that separators and items with handlers can
// stand in the same list.
const FrameItem Separator{MenuSeparator};

// The frame's own menus, in the order they stand in the bar. The commands that act on
// document windows are off until the first document opens.
const MenuRows<FrameItem> FrameMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New document"}, &Frame::MainMenu_Datei_Neu_OnClick},
      {{"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
       &Frame::MainMenu_Datei_Oeffnen_OnClick},
      Separator,
      {{"MainMenu_Datei_Beenden", "E&xit", "Alt+X; Ctrl+Q", "Quit program"},
       &Frame::MainMenu_Datei_Beenden_OnClick}}},
    {"MainMenu_Optionen", "&View", "View menu",
     {{{"MainMenu_Optionen_ToolbarDateiEinblenden", "&File Toolbar ", "", "Show file toolbar", true},
       &Frame::MainMenu_Optionen_ToolbarDateiEinblenden_OnClick},
      {{"MainMenu_Optionen_ToolbarBearbeitenEinblenden", "&Edit Toolbar", "", "Show edit toolbar",
        true},
       &Frame::MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick},
      {{"MainMenu_Optionen_ToolbarMarkierungEinblenden", "Se&lection Toolbar", "",
        "Show selection toolbar", true},
       &Frame::MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick},
      {{"MainMenu_Optionen_ToolbarSuchenEinblenden", "&Searh Toolbar", "", "Show search toolbar",
        true},
       &Frame::MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick},
      {{"MainMenu_Optionen_ToolbarOptionenEinblenden", "&Options Toolbar ", "",
        "Show options toolbar", true},
       &Frame::MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick},
      {{"MainMenu_Optionen_ToolbarFensterEinblenden", "&Window Toolbar", "", "Show window toolbar",
        true},
       &Frame::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick},
      Separator,
      {{"MainMenu_Optionen_EinstellungenKonfigurieren", "&Preferences", "Ctrl+P", "Preferences"},
       &Frame::MainMenu_Optionen_EinstellungenKonfigurieren_OnClick},
      Separator,
      {{"MainMenu_Optionen_Font", "Fo&nt...", "", "Choose the font of the text"},
       &Frame::MainMenu_Optionen_Font_OnClick},
      {{"MainMenu_Optionen_ZoomIn", "Zoom &In", "Ctrl++; Ctrl+=", "Larger text"},
       &Frame::MainMenu_Optionen_ZoomIn_OnClick},
      {{"MainMenu_Optionen_ZoomOut", "Zoom Ou&t", "Ctrl+-", "Smaller text"},
       &Frame::MainMenu_Optionen_ZoomOut_OnClick},
      {{"MainMenu_Optionen_ResetZoom", "&Reset Zoom", "Ctrl+0", "Text at its own size"},
       &Frame::MainMenu_Optionen_ResetZoom_OnClick},
      {{"MainMenu_Optionen_LineNumbers", "Line N&umbers", "", "Show line numbers", true},
       &Frame::MainMenu_Optionen_LineNumbers_OnClick},
      {{"MainMenu_Optionen_ShowWhitespace", "Show W&hitespace", "", "Show blanks and tabs",
        true},
       &Frame::MainMenu_Optionen_ShowWhitespace_OnClick},
      {{"MainMenu_Optionen_HighlightCurrentLine", "Highlight &Current Line", "",
        "Highlight the line of the caret", true},
       &Frame::MainMenu_Optionen_HighlightCurrentLine_OnClick}}},
    {"MainMenu_Fenster", "&Window", "Window menu",
     {{{"MainMenu_Fenster_Vorheriges", "&Previous", "Ctrl+F8", "Previous window"},
       &Frame::MainMenu_Fenster_Vorheriges_OnClick},
      {{"MainMenu_Fenster_Naechstes", "&Next", "Shift+F8", "Next window"},
       &Frame::MainMenu_Fenster_Naechstes_OnClick},
      Separator,
      {{"MainMenu_Fenster_Laengsteilen", "Tile &Horizontally", "", "Tile windows horizontally",
        false, false},
       &Frame::MainMenu_Fenster_Laengsteilen_OnClick},
      {{"MainMenu_Fenster_Querteilen", "Tile &Vertically", "", "Tile windows vertically", false,
        false},
       &Frame::MainMenu_Fenster_Querteilen_OnClick},
      {{"MainMenu_Fenster_Ueberlappen", "Tile &Cascade", "", "Tile cascade", false, false},
       &Frame::MainMenu_Fenster_Ueberlappen_OnClick},
      {{"MainMenu_Fenster_SymboleAnordnen", "Arrange &Icons", "", "Arrange icons"},
       &Frame::MainMenu_Fenster_SymboleAnordnen_OnClick}}},
    {"MainMenu_Hilfe", "&Help", "Help menu",
     {{{"MainMenu_Hilfe_Hilfethemen", "&Contents", "F1", "Contents"},
       &Frame::MainMenu_Hilfe_Hilfethemen_OnClick},
      Separator,
      {{"MainMenu_Hilfe_Infos", "&About...", "", "About Quillnote"}, &Frame::MainMenu_Hilfe_Infos_OnClick}}},
};

// One toolbar and its buttons from left to right. The name is the key in m_toolbars and must match
// the one in ViewToggles for the View menu to reach the bar.
struct ToolbarSpec
{
    const char *name;
    const char *caption;
    // An initializer_list refers to its elements without owning them. They last here because the
    // table is a namespace-scope constant initialised in place; a list kept from a local braced
    // expression would dangle.
    std::initializer_list<ToolButtonSpec> buttons;
};

// The null name makes addToolbars call addSeparator; the remaining members keep their defaults and
// are not read.
const ToolButtonSpec ToolSeparator{nullptr};

// The toolbars in the order they are laid out in the top dock, rows broken after the
// Selection toolbar.
const ToolbarSpec Toolbars[] = {
    {"Toolbar_File", "File",
     {{"Button_Neu", "New Document", "document-new", &Frame::MainMenu_Datei_Neu_OnClick},
      {"Button_Oeffnen", "Open File", "document-open", &Frame::MainMenu_Datei_Oeffnen_OnClick},
      {"Button_Speichern", "Save File", "document-save", nullptr,
       &Window::MainMenu_Datei_Speichern_OnClick, Command::Save},
      ToolSeparator,
      {"Button_Drucken", "Print File", "document-print", nullptr,
       &Window::MainMenu_Datei_Drucken_OnClick, Command::Print},
      ToolSeparator,
      {"tbbClose", "Close Program", "application-exit", &Frame::MainMenu_Datei_Beenden_OnClick}}},
    {"Toolbar_Edit", "Edit",
     {{"Button_Rueckgaengig", "Undo", "edit-undo", nullptr,
       &Window::MainMenu_Bearbeiten_Rueckgaengig_OnClick, Command::Undo},
      {"Button_Wiederherstellen", "Redo", "edit-redo", nullptr,
       &Window::MainMenu_Bearbeiten_Wiederherstellen_OnClick, Command::Redo},
      ToolSeparator,
      {"Button_Ausschneiden", "Cut to Clipboard", "edit-cut", nullptr,
       &Window::MainMenu_Bearbeiten_Ausschneiden_OnClick, Command::Cut},
      {"Button_Kopieren", "Copy to Clipboard", "edit-copy", nullptr,
       &Window::MainMenu_Bearbeiten_Kopieren_OnClick, Command::Copy},
      {"Button_Einfuegen", "Paste from Clipboard", "edit-paste", nullptr,
       &Window::MainMenu_Bearbeiten_Einfuegen_OnClick, Command::Paste},
      {"Button_Loeschen", "Delete selection", "edit-delete", nullptr,
       &Window::MainMenu_Bearbeiten_Loeschen_OnClick, Command::Delete}}},
    {"Toolbar_Selection", "Selection",
     {{"Button_Grossbuchstaben", "Upper Case", "format-text-uppercase", nullptr,
       &Window::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick, Command::UpperCase},
      {"Button_Kleinbuchstaben", "Lower Case", "format-text-lowercase", nullptr,
       &Window::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick, Command::LowerCase},
      ToolSeparator,
      {"Button_NichtsMarkieren", "Unselect All", "edit-select-none", nullptr,
       &Window::MainMenu_Markierung_NichtsMarkieren_OnClick, Command::UnselectAll},
      {"Button_AllesMarkieren", "Select All...", "edit-select-all", nullptr,
       &Window::MainMenu_Markierung_AllesMarkieren_OnClick, Command::SelectAll}}},
    {"Toolbar_Search", "Search",
     {{"Button_Suchen", "Find", "edit-find", nullptr, &Window::MainMenu_Suchen_Suchen_OnClick,
       Command::Find},
      {"Button_Weitersuchen", "Search Again...", "go-down-search", nullptr,
       &Window::MainMenu_Suchen_Weitersuchen_OnClick, Command::SearchAgain}}},
    {"Toolbar_Options", "Options",
     {{"Button_EinstellungenKonfigurieren", "Preferences", "preferences-system",
       &Frame::MainMenu_Optionen_EinstellungenKonfigurieren_OnClick},
      ToolSeparator,
      {"Button_Infos", "About...", "help-about", &Frame::MainMenu_Hilfe_Infos_OnClick}}},
    {"Toolbar_Windows", "Windows",
     {{"Button_Laengsteilen", "Tile Horizontally", "view-split-top-bottom",
       &Frame::MainMenu_Fenster_Laengsteilen_OnClick, nullptr, Command::TileHorizontally},
      {"Button_Querteilen", "Tile Vertically", "view-split-left-right",
       &Frame::MainMenu_Fenster_Querteilen_OnClick, nullptr, Command::TileVertically},
      {"Button_Ueberlappen", "Cascade", "window-duplicate",
       &Frame::MainMenu_Fenster_Ueberlappen_OnClick, nullptr, Command::Cascade}}},
};

// The View menu's toolbar toggles and the toolbar each one shows and hides.
const struct
{
    // Used twice as a key: toggleToolbar compares it with the handler it is given, and itemOf
    // finds the check mark's menu item by it. It must therefore also stand in FrameMenus.
    TMainForm::Handler toggle;
    // The name of a row in Toolbars, looked up in m_toolbars once addToolbars has run.
    const char *toolbar;
} ViewToggles[] = {
    {&Frame::MainMenu_Optionen_ToolbarDateiEinblenden_OnClick, "Toolbar_File"},
    {&Frame::MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick, "Toolbar_Edit"},
    {&Frame::MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick, "Toolbar_Selection"},
    {&Frame::MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick, "Toolbar_Search"},
    {&Frame::MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick, "Toolbar_Options"},
    {&Frame::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick, "Toolbar_Windows"},
};

// Drops each ampersand, so "&New..." gives "New..." and a doubled one, which Qt shows as a literal
// ampersand, would vanish too. Text without one, such as "Select All...", comes back unchanged.
QString withoutAccessKey(const char *caption)
{
    return QString::fromUtf8(caption).remove('&');
}

} // namespace

// The steps build on each other: the loop fills m_items and m_menus, and the lines after it look
// items and menus up there.
FrameCommands::FrameCommands(TMainForm &frame) : m_frame(frame)
{
    for (const MenuRows<FrameItem> &declared : FrameMenus) {
        // buildMenu hands back a table row with the action made for it, which is the one moment
        // when handler and action are known together.
        QMenu *menu = buildMenu(declared, &frame, [&](const FrameItem &row, QAction *action) {
            // The pointer is copied out of the row so that the connection holds a value and no
            // reference to the callback's parameter.
            const TMainForm::Handler handler = row.handler;
            // The frame is the context object, so Qt drops the connection when the frame goes and
            // the captured reference is not used after that.
            QObject::connect(action, &QAction::triggered, &frame, [&frame, handler] {
                // reportErrors keeps an exception of the handler from travelling through Qt's
                // signal delivery, which is not made to pass exceptions on.
                reportErrors([&frame, handler] { (frame.*handler)(); });
            });
            m_items.emplace_back(handler, action);
        });
        // buildMenu has given the menu its object name by now; that name is the key for menu() and
        // for the Window menu below.
        m_menus.insert(menu->objectName(), menu);
        // The position in the table decides: the first row, MainMenu_Datei, becomes the File menu
        // that a document's menus replace. The other three stay in the bar behind either set, in
        // table order. A row moved to the front would take over the File menu's part.
        if (!m_fileMenu)
            m_fileMenu = menu;
        else
            m_laterMenus.append(menu);
    }
    // The name has to match the table row; value() gives null for a name it does not hold.
    m_windowMenu = m_menus.value(QStringLiteral("MainMenu_Fenster"));
    // The marks start switched on. setChecked emits toggled but not triggered, so no toolbar is
    // toggled here, at a time when none exists yet.
    for (const auto &toggle : ViewToggles)
        itemOf(toggle.toggle)->setChecked(true);
    // File > Reopen: one submenu, in the frame's File menu and in every document's.
    m_reopenMenu = new ReopenMenu(&frame);
    // Needs the Open item as its anchor, so it has to follow the loop that records the items.
    insertMenuAfter(m_fileMenu, itemOf(&Frame::MainMenu_Datei_Oeffnen_OnClick), m_reopenMenu);
}

// Without a document the bar reads File, View, Window, Help; with one it reads the document's
// menus and then View, Window, Help. A null document is the normal state while none is open.
void FrameCommands::showMenusIn(MenuBarWindow &menuBar, const TMainChildForm *document)
{
    // The document's File menu takes the place of the frame's; its other menus stand
    // before the frame's View, Window and Help.
    menuBar.showMenus((document ? document->menus() : QList<QMenu *>{m_fileMenu}) + m_laterMenus);
    // New and Open keep working from their toolbar buttons; their shortcuts give way to
    // the document's File menu, which has the same ones.
    for (const TMainForm::Handler handler :
         {&TMainForm::MainMenu_Datei_Neu_OnClick, &TMainForm::MainMenu_Datei_Oeffnen_OnClick}) {
        // With WidgetShortcut an action answers its keys only while a widget it was added to has
        // the focus; with WindowShortcut the whole window will do. If the frame's New and the
        // document's New both claimed Ctrl+N for the window, Qt would find the key ambiguous and
        // trigger neither.
        itemOf(handler)->setShortcutContext(document ? Qt::WidgetShortcut : Qt::WindowShortcut);
    }
}

// Member function pointers can be compared for equality but have no order and no standard hash, so
// the pairs are searched one by one. The result is null for a handler without a menu item; callers
// that use it directly rely on the handler being in FrameMenus.
QAction *FrameCommands::itemOf(TMainForm::Handler handler) const
{
    // Stops at the first match, which is the only one as long as no two rows share a handler.
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [handler](const auto &item) { return item.first == handler; });
    return found == m_items.cend() ? nullptr : found->second;
}

// Needs the buttons in place: a command whose update carries a button state must have been entered
// in m_buttons by addButton.
void FrameCommands::applyToButtons(const QList<CommandUpdate> &updates)
{
    for (const CommandUpdate &update : updates) {
        // The test asks whether the update carries a state, not whether that state is on. An
        // update without one leaves the button as it is; one that carries false turns it off.
        if (update.button)
            m_buttons.value(update.command)->setEnabled(*update.button);
    }
}

// Call order is layout order here. The menu bar gets the first row, File, Edit and Selection the
// second, Search, Options and Windows the third.
void FrameCommands::addToolbars(QStyle *style, QToolBar *menuBar)
{
    // The menu bar's window arrives ready made, with its object name set, since that name becomes
    // its key on the next line.
    m_frame.addToolBar(Qt::TopToolBarArea, menuBar);
    m_toolbars.insert(menuBar->objectName(), menuBar);
    // Ends the row, so that the first toolbar starts below the menu bar and not beside it.
    m_frame.addToolBarBreak(Qt::TopToolBarArea);
    for (const ToolbarSpec &declared : Toolbars) {
        // The frame is the parent and so owns the toolbar; m_toolbars holds plain pointers for
        // lookup.
        auto *bar = new QToolBar(QString::fromUtf8(declared.caption), &m_frame);
        // QMainWindow identifies toolbars by object name when it saves and restores its layout, so
        // a renamed bar would lose its stored place.
        bar->setObjectName(QString::fromUtf8(declared.name));
        // setStyle does not take ownership: the style must outlive the toolbars that use it.
        bar->setStyle(style);
        bar->setIconSize(QSize(16, 16));
        for (const ToolButtonSpec &button : declared.buttons) {
            if (button.name)
                addButton(*bar, button);
            else
                bar->addSeparator();
        }
        m_frame.addToolBar(Qt::TopToolBarArea, bar);
        m_toolbars.insert(bar->objectName(), bar);
        // A break goes behind what has been added so far, so it has to follow this bar directly.
        // One call later it would come after the Search toolbar.
        if (bar->objectName() == QLatin1String("Toolbar_Selection"))
            m_frame.addToolBarBreak(Qt::TopToolBarArea);
    }
}

// A frame command's button reuses the menu item's action, so both are enabled and triggered as
// one. A document command's button gets an action of its own, since each document has its own
// menus and the toolbar has to outlast them.
void FrameCommands::addButton(QToolBar &bar, const ToolButtonSpec &button)
{
    QAction *buttonAction = button.frameCommand ? itemOf(button.frameCommand) : nullptr;
    if (const TMainChildForm::Handler forwarded = button.documentCommand) {
        buttonAction = new QAction(withoutAccessKey(button.hint), &m_frame);
        buttonAction->setObjectName(QString::fromUtf8(button.name));
        // Off until an update says otherwise, as no document need be open when the toolbars are
        // built.
        buttonAction->setEnabled(false);
        // The lambda reads m_frame through this object, so the FrameCommands must stay alive as
        // long as the action can be triggered.
        QObject::connect(buttonAction, &QAction::triggered, &m_frame, [this, forwarded] {
            // The document is looked up at the click and not when connecting, so one button serves
            // whichever is active. With none active the click does nothing.
            if (TMainChildForm *document = m_frame.activeDocument())
                document->runCommand(forwarded);
        });
    }
    // A shared action can have a command too. Button_Laengsteilen is stored under
    // Command::TileHorizontally with the menu item's action, so an update that switches the button
    // off switches off Tile Horizontally in the Window menu as well.
    if (button.command)
        m_buttons.insert(*button.command, buttonAction);
    // Icon and tool tip go to the action; for a shared one the menu item therefore carries them
    // too.
    buttonAction->setIcon(toolbarIcon(QString::fromUtf8(button.icon)));
    buttonAction->setToolTip(QString::fromUtf8(button.hint));
    bar.addAction(buttonAction);
    // The toolbar makes the button widget when the action is added, so it can be asked for only
    // after addAction.
    QWidget *widget = bar.widgetForAction(buttonAction);
    // The widget gets the button's name while a shared action keeps its menu item's, which lets
    // the two be found separately.
    widget->setObjectName(QString::fromUtf8(button.name));
    widget->setAccessibleName(QString::fromUtf8(button.hint));
    widget->setToolTip(QString::fromUtf8(button.hint));
    widget->setFixedSize(ToolButtonSize);
}

// Walks the table to get from the handler to the toolbar's name. A handler that is not in
// ViewToggles changes nothing.
void FrameCommands::toggleToolbar(TMainForm::Handler toggle)
{
    for (const auto &row : ViewToggles) {
        if (row.toggle != toggle)
            continue;
        // Hiding keeps the toolbar's place, floating or docked; showing puts it back there.
        QToolBar *bar = toolbar(QString::fromUtf8(row.toolbar));
        // isHidden tells whether the bar itself was hidden. isVisible would also be false while
        // the frame is not yet shown, and a bar that is merely waiting for its frame would count
        // as hidden.
        const bool show = bar->isHidden();
        bar->setVisible(show);
        // A click flips a checkable item before triggered arrives. Setting the mark from the
        // toolbar's new state keeps the two together even if they had drifted apart.
        itemOf(toggle)->setChecked(show);
    }
}

// For visibility that changed by another way than the toggles. The toolbars must exist by then,
// and since setChecked does not emit triggered, correcting a mark does not toggle its bar.
void FrameCommands::checkViewToggles()
{
    for (const auto &row : ViewToggles)
        itemOf(row.toggle)->setChecked(!toolbar(QString::fromUtf8(row.toolbar))->isHidden());
}
