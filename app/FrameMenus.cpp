/*
 * Builds the frame's menus and toolbars from constant tables and connects them to their handlers
 * by object name. createMenus comes first, since createToolbars puts the menu bar into a tool
 * window and reuses the menu actions; connectForwardingButtons comes last, as it looks up actions
 * that createToolbars makes. mergeMenus refills the bar when the active document changes and has
 * updateMenuColumn rebuild the vertical form of the same titles. The name strings are the links
 * between the tables, so a name changed in one place must be changed in the others.
 */
#include "MainForm.h"

#include "app/ToolWindowStyle.h"
#include "app/ToolbarIcons.h"
#include "document/MainChildForm.h"
#include "platform/ErrorReport.h"
#include "platform/MenuTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QToolButton>

namespace {

// The frame's own menus, in the order they stand in the bar.
const MenuSpec FrameMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New document"},
      {"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
      MenuSeparator,
      {"MainMenu_Datei_Beenden", "E&xit", "Alt+X; Ctrl+Q", "Quit program"}}},
    {"MainMenu_Optionen", "&View", "View menu",
     {{"MainMenu_Optionen_ToolbarDateiEinblenden", "&File Toolbar ", "", "Show file toolbar", true},
      {"MainMenu_Optionen_ToolbarBearbeitenEinblenden", "&Edit Toolbar", "", "Show edit toolbar",
       true},
      {"MainMenu_Optionen_ToolbarMarkierungEinblenden", "Se&lection Toolbar", "",
       "Show selection toolbar", true},
      {"MainMenu_Optionen_ToolbarSuchenEinblenden", "&Searh Toolbar", "", "Show search toolbar",
       true},
      {"MainMenu_Optionen_ToolbarOptionenEinblenden", "&Options Toolbar ", "",
       "Show options toolbar", true},
      {"MainMenu_Optionen_ToolbarFensterEinblenden", "&Window Toolbar", "", "Show window toolbar",
       true},
      MenuSeparator,
      {"MainMenu_Optionen_EinstellungenKonfigurieren", "&Preferences", "Ctrl+P", "Preferences"}}},
    {"MainMenu_Fenster", "&Window", "Window menu",
     {{"MainMenu_Fenster_Vorheriges", "&Previous", "Ctrl+F8", "Previous window"},
      {"MainMenu_Fenster_Naechstes", "&Next", "Shift+F8", "Next window"},
      MenuSeparator,
      {"MainMenu_Fenster_Laengsteilen", "Tile &Horizontally", "", "Tile windows horizontally"},
      {"MainMenu_Fenster_Querteilen", "Tile &Vertically", "", "Tile windows vertically"},
      {"MainMenu_Fenster_Ueberlappen", "Tile &Cascade", "", "Tile cascade"},
      {"MainMenu_Fenster_SymboleAnordnen", "Arrange &Icons", "", "Arrange icons"}}},
    {"MainMenu_Hilfe", "&Help", "Help menu",
     {{"MainMenu_Hilfe_Hilfethemen", "&Contents", "F1", "Contents"},
      MenuSeparator,
      {"MainMenu_Hilfe_Infos", "&About...", "", "About Quillnote"}}},
};

// One toolbar button. The name ties it to the handler in connectForwardingButtons and to the entry
// in commandElements.
struct ToolButtonSpec
{
    const char *name; // nullptr: a separator
    // Serves as tool tip and accessible name, and as the text of the action if the button has one
    // of its own.
    const char *hint;
    const char *icon;
    // The frame command the button shares, or nullptr for a button that forwards to the
    // active document and so has an action of its own, disabled while no document is open.
    const char *command;
};

// One toolbar with its buttons from left to right. The name is the key in m_toolbars, by which
// ViewToggles refers to it.
struct ToolbarSpec
{
    const char *name;
    const char *caption;
    // Refers to its elements without owning them; they last because the table is a namespace-scope
    // constant initialised in place.
    std::initializer_list<ToolButtonSpec> buttons;
};

// createToolbars looks at the name alone to recognise a separator, so the other members are never
// read.
const ToolButtonSpec ToolSeparator{nullptr, nullptr, nullptr, nullptr};

// The toolbars in the order they are laid out in the top dock, rows broken after the
// Selection toolbar.
const ToolbarSpec Toolbars[] = {
    {"Toolbar_File", "File",
     {{"Button_Neu", "New Document", "document-new", "MainMenu_Datei_Neu"},
      {"Button_Oeffnen", "Open File", "document-open", "MainMenu_Datei_Oeffnen"},
      {"Button_Speichern", "Save File", "document-save", nullptr},
      ToolSeparator,
      {"Button_Drucken", "Print File", "document-print", nullptr},
      ToolSeparator,
      {"tbbClose", "Close Program", "application-exit", "MainMenu_Datei_Beenden"}}},
    {"Toolbar_Edit", "Edit",
     {{"Button_Rueckgaengig", "Undo", "edit-undo", nullptr},
      {"Button_Wiederherstellen", "Redo", "edit-redo", nullptr},
      ToolSeparator,
      {"Button_Ausschneiden", "Cut to Clipboard", "edit-cut", nullptr},
      {"Button_Kopieren", "Copy to Clipboard", "edit-copy", nullptr},
      {"Button_Einfuegen", "Paste from Clipboard", "edit-paste", nullptr},
      {"Button_Loeschen", "Delete selection", "edit-delete", nullptr}}},
    {"Toolbar_Selection", "Selection",
     {{"Button_Grossbuchstaben", "Upper Case", "format-text-uppercase", nullptr},
      {"Button_Kleinbuchstaben", "Lower Case", "format-text-lowercase", nullptr},
      ToolSeparator,
      {"Button_NichtsMarkieren", "Unselect All", "edit-select-none", nullptr},
      {"Button_AllesMarkieren", "Select All...", "edit-select-all", nullptr}}},
    {"Toolbar_Search", "Search",
     {{"Button_Suchen", "Find", "edit-find", nullptr},
      {"Button_Weitersuchen", "Search Again...", "go-down-search", nullptr}}},
    {"Toolbar_Options", "Options",
     {{"Button_EinstellungenKonfigurieren", "Preferences", "preferences-system",
       "MainMenu_Optionen_EinstellungenKonfigurieren"},
      ToolSeparator,
      {"Button_Infos", "About...", "help-about", "MainMenu_Hilfe_Infos"}}},
    {"Toolbar_Windows", "Windows",
     {{"Button_Laengsteilen", "Tile Horizontally", "view-split-top-bottom",
       "MainMenu_Fenster_Laengsteilen"},
      {"Button_Querteilen", "Tile Vertically", "view-split-left-right",
       "MainMenu_Fenster_Querteilen"},
      {"Button_Ueberlappen", "Cascade", "window-duplicate", "MainMenu_Fenster_Ueberlappen"}}},
};

// Commands that act on document windows: off until the first document opens.
const char *const DocumentWindowCommands[] = {
    "MainMenu_Fenster_Laengsteilen",
    "MainMenu_Fenster_Querteilen",
    "MainMenu_Fenster_Ueberlappen",
};

// The View menu's toolbar toggles, the toolbar each one shows and hides, and its handler.
const struct
{
    // The object name of the menu item, which must be the one in FrameMenus. The handlers pass the
    // same text to toggleToolbar.
    const char *item;
    // The object name of a row in Toolbars.
    const char *toolbar;
    // Connected to the item at the end of createMenus, so a new toggle needs no connect line of
    // its own.
    void (TMainForm::*handler)();
} ViewToggles[] = {
    {"MainMenu_Optionen_ToolbarDateiEinblenden", "Toolbar_File",
     &TMainForm::MainMenu_Optionen_ToolbarDateiEinblenden_OnClick},
    {"MainMenu_Optionen_ToolbarBearbeitenEinblenden", "Toolbar_Edit",
     &TMainForm::MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick},
    {"MainMenu_Optionen_ToolbarMarkierungEinblenden", "Toolbar_Selection",
     &TMainForm::MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick},
    {"MainMenu_Optionen_ToolbarSuchenEinblenden", "Toolbar_Search",
     &TMainForm::MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick},
    {"MainMenu_Optionen_ToolbarOptionenEinblenden", "Toolbar_Options",
     &TMainForm::MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick},
    {"MainMenu_Optionen_ToolbarFensterEinblenden", "Toolbar_Windows",
     &TMainForm::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick},
};

// Removes each ampersand: "&Open..." becomes "Open...". Needed where text that may mark an access
// key is to stand on a button.
QString withoutAccessKey(const char *caption)
{
    return QString::fromUtf8(caption).remove('&');
}

} // namespace

// Order matters: the menus are built first, as the later steps find them in m_menus and their
// items by name. It has to run before createToolbars, which takes over m_menuBar.
void TMainForm::createMenus()
{
    // The menu bar lives in a movable tool window of its own, not in the frame's menu slot.
    m_menuBar = new QMenuBar;
    // The menu bar has no parent yet; the tool window becomes its owner when createToolbars adds
    // it there.
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    // Keeps the bar inside the window on desktops that would otherwise move it to a menu bar of
    // the system, where the tool window would be left empty.
    m_menuBar->setNativeMenuBar(false);
    for (const MenuSpec &menuSpec : FrameMenus) {
        // buildMenu also enters the items into m_actions by object name, which is where the
        // toolbars and the loops below find them.
        QMenu *menu = buildMenu(menuSpec, this, m_actions);
        m_menus.insert(menu->objectName(), menu);
    }
    // The toolbar toggles start checked; isCheckable passes over the separator and Preferences.
    // The marks emit toggled and not triggered, so nothing is shown or hidden by this.
    for (QAction *toggle : m_menus.value(QStringLiteral("MainMenu_Optionen"))->actions()) {
        if (toggle->isCheckable())
            toggle->setChecked(true);
    }
    // File > Reopen: one submenu, in the frame's File menu and in every document's.
    m_reopenMenu = new QMenu(QStringLiteral("&Reopen"), this);
    m_reopenMenu->setObjectName(QStringLiteral("MainMenu_Datei_Reopen"));
    // A submenu appears in its parent through its menuAction, a separate object, so name, status
    // tip and enabled state are set on that action.
    m_reopenMenu->menuAction()->setObjectName(m_reopenMenu->objectName());
    m_reopenMenu->menuAction()->setStatusTip(QStringLiteral("Reopen a recent file"));
    // The submenu holds no files yet, so its entry starts greyed out.
    m_reopenMenu->menuAction()->setEnabled(false);
    // Open is the anchor, so the File menu must have been built by now.
    insertMenuAfter(m_menus.value(QStringLiteral("MainMenu_Datei")),
                    action(QStringLiteral("MainMenu_Datei_Oeffnen")), m_reopenMenu);
    QMenu *windowMenu = m_menus.value(QStringLiteral("MainMenu_Fenster"));
    // The Window title starts hidden, and visibility is set on the menuAction because that is what
    // the bar shows. updateMenuColumn copies this state to its own buttons.
    windowMenu->menuAction()->setVisible(false);
    // Captions change on Save As, so the list is brought up to date whenever it opens.
    connect(windowMenu, &QMenu::aboutToShow, this, &TMainForm::updateWindowList);
    // The lookup result is used directly, so each name in the list must be an item of FrameMenus.
    for (const char *name : DocumentWindowCommands)
        m_actions.value(QString::fromUtf8(name))->setEnabled(false);
    // Fills the bar for the state without a document. The tool window does not exist yet, so
    // updateMenuColumn returns at once on this first call.
    mergeMenus(nullptr);

    // From here on items are joined to handlers by name. The connections can wait until now
    // because the setChecked and setEnabled calls above do not emit triggered.
    connectFrameCommand("MainMenu_Datei_Beenden", &TMainForm::MainMenu_Datei_Beenden_OnClick);
    connectFrameCommand("MainMenu_Optionen_EinstellungenKonfigurieren",
                        &TMainForm::MainMenu_Optionen_EinstellungenKonfigurieren_OnClick);
    connectFrameCommand("MainMenu_Hilfe_Infos", &TMainForm::MainMenu_Hilfe_Infos_OnClick);
    connectFrameCommand("MainMenu_Hilfe_Hilfethemen", &TMainForm::MainMenu_Hilfe_Hilfethemen_OnClick);
    connectFrameCommand("MainMenu_Datei_Neu", &TMainForm::MainMenu_Datei_Neu_OnClick);
    connectFrameCommand("MainMenu_Datei_Oeffnen", &TMainForm::MainMenu_Datei_Oeffnen_OnClick);
    connectFrameCommand("MainMenu_Fenster_Vorheriges",
                        &TMainForm::MainMenu_Fenster_Vorheriges_OnClick);
    connectFrameCommand("MainMenu_Fenster_Naechstes", &TMainForm::MainMenu_Fenster_Naechstes_OnClick);
    connectFrameCommand("MainMenu_Fenster_Laengsteilen",
                        &TMainForm::MainMenu_Fenster_Laengsteilen_OnClick);
    connectFrameCommand("MainMenu_Fenster_Querteilen",
                        &TMainForm::MainMenu_Fenster_Querteilen_OnClick);
    connectFrameCommand("MainMenu_Fenster_Ueberlappen",
                        &TMainForm::MainMenu_Fenster_Ueberlappen_OnClick);
    connectFrameCommand("MainMenu_Fenster_SymboleAnordnen",
                        &TMainForm::MainMenu_Fenster_SymboleAnordnen_OnClick);
    // The toggles bring their handlers along in the table.
    for (const auto &toggle : ViewToggles)
        connectFrameCommand(toggle.item, toggle.handler);
}

// Must run after createToolbars, which creates these actions and enters them in m_actions under
// the button's name.
void TMainForm::connectForwardingButtons()
{
    // These buttons run the command of the same name on the active document.
    const struct
    {
        // Must be a button whose command is null in Toolbars. A button that shares a menu item has
        // no action under its own name.
        const char *button;
        void (TMainChildForm::*handler)();
    } forwards[] = {
        {"Button_Speichern", &TMainChildForm::MainMenu_Datei_Speichern_OnClick},
        {"Button_Drucken", &TMainChildForm::MainMenu_Datei_Drucken_OnClick},
        {"Button_Rueckgaengig", &TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick},
        {"Button_Wiederherstellen", &TMainChildForm::MainMenu_Bearbeiten_Wiederherstellen_OnClick},
        {"Button_Ausschneiden", &TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick},
        {"Button_Kopieren", &TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick},
        {"Button_Einfuegen", &TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick},
        {"Button_Loeschen", &TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick},
        {"Button_Grossbuchstaben",
         &TMainChildForm::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick},
        {"Button_Kleinbuchstaben",
         &TMainChildForm::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick},
        {"Button_NichtsMarkieren", &TMainChildForm::MainMenu_Markierung_NichtsMarkieren_OnClick},
        {"Button_AllesMarkieren", &TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick},
        {"Button_Suchen", &TMainChildForm::MainMenu_Suchen_Suchen_OnClick},
        {"Button_Weitersuchen", &TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick},
    };
    for (const auto &forward : forwards) {
        // Copied because the table is local: it is gone when the button is clicked, while the
        // lambda's own copy remains.
        const auto handler = forward.handler;
        connect(action(QString::fromUtf8(forward.button)), &QAction::triggered, this,
                [this, handler] {
                    // Looks for the document at the time of the click, so one connection serves
                    // all documents; with none active the click has no effect.
                    if (TMainChildForm *document = activeDocument())
                        document->runCommand(handler);
                });
    }
}

// Expects the name of an existing action. The handler runs inside reportErrors, so an exception
// from it does not pass through Qt's signal delivery.
void TMainForm::connectFrameCommand(const char *name, void (TMainForm::*handler)())
{
    connect(action(QString::fromUtf8(name)), &QAction::triggered, this,
            [this, handler] { reportErrors([this, handler] { (this->*handler)(); }); });
}

// A null document gives File, View, Window, Help; otherwise the document's menus come first and
// View, Window, Help follow. Runs once in createMenus and again when the last document is dropped.
void TMainForm::mergeMenus(const TMainChildForm *document)
{
    // The document's File menu takes the place of the frame's; its other menus stand
    // before the frame's View, Window and Help.
    m_menuBar->clear();
    // Clearing the bar took the titles out without deleting the menus, and addMenu does not take
    // ownership either, so the same menus can be put in and out any number of times.
    if (document) {
        for (QMenu *menu : document->menus())
            m_menuBar->addMenu(menu);
    } else {
        m_menuBar->addMenu(m_menus.value(QStringLiteral("MainMenu_Datei")));
    }
    for (const char *name : {"MainMenu_Optionen", "MainMenu_Fenster", "MainMenu_Hilfe"})
        m_menuBar->addMenu(m_menus.value(QString::fromUtf8(name)));
    // The column's buttons are made from the bar's titles, so they must be rebuilt after the bar
    // has its new contents; earlier they would show the old set.
    updateMenuColumn();
    // New and Open keep working from their toolbar buttons; their shortcuts give way to
    // the document's File menu, which has the same ones.
    for (const char *name : {"MainMenu_Datei_Neu", "MainMenu_Datei_Oeffnen"}) {
        QAction *command = action(QString::fromUtf8(name));
        // Two actions with Ctrl+N for the same window would be ambiguous to Qt, and neither would
        // run. WidgetShortcut limits the frame's action to widgets it was added to, while the
        // toolbar button goes on working by mouse.
        command->setShortcutContext(document ? Qt::WidgetShortcut : Qt::WindowShortcut);
    }
}

// Relies on createMenus for the menu bar and for the shared actions. The order of the addToolBar
// calls is the order in the dock: the menu bar in the first row, File, Edit and Selection in the
// second, the rest in the third.
void TMainForm::createToolbars()
{
    // A second instance of the current style is created by name, so that ToolWindowStyle has a
    // base of its own and the style the rest of the frame uses stays out of it.
    m_toolWindowStyle = new ToolWindowStyle(QStyleFactory::create(style()->name()));
    // Widgets do not own the style set on them, so the frame is made its owner and keeps it for
    // the toolbars.
    m_toolWindowStyle->setParent(this);

    auto *menuBarWindow = new QToolBar(QStringLiteral("Menu Bar"), this);
    // updateMenuColumn looks the window up by exactly this name.
    menuBarWindow->setObjectName(QStringLiteral("MainMenu981"));
    menuBarWindow->setStyle(m_toolWindowStyle);
    // The window can be moved from dock to dock but does not float free.
    menuBarWindow->setFloatable(false);
    // The action is kept because a widget in a toolbar is shown and hidden through its action;
    // hiding the menu bar itself would not hold against the toolbar's layout.
    m_menuBarAction = menuBarWindow->addWidget(m_menuBar);
    // Moving the window between a top or bottom dock and a side dock changes its orientation, and
    // with it the choice between bar and column.
    connect(menuBarWindow, &QToolBar::orientationChanged, this, &TMainForm::updateMenuColumn);
    addToolBar(Qt::TopToolBarArea, menuBarWindow);
    m_toolbars.insert(menuBarWindow->objectName(), menuBarWindow);
    // Ends the menu bar's row, so the first toolbar begins below it.
    addToolBarBreak(Qt::TopToolBarArea);

    for (const ToolbarSpec &declared : Toolbars) {
        auto *bar = new QToolBar(QString::fromUtf8(declared.caption), this);
        // The key in m_toolbars, and also the name by which QMainWindow recognises a bar when it
        // saves or restores a layout.
        bar->setObjectName(QString::fromUtf8(declared.name));
        bar->setStyle(m_toolWindowStyle);
        bar->setIconSize(QSize(16, 16));
        for (const ToolButtonSpec &button : declared.buttons) {
            if (!button.name) {
                bar->addSeparator();
                continue;
            }
            QAction *buttonAction = nullptr;
            if (button.command) {
                // The menu item's own action: a click runs the connection made in createMenus, and
                // disabling one disables both. Tile Horizontally, for example, starts out off on
                // the toolbar because createMenus switched its item off.
                buttonAction = m_actions.value(QString::fromUtf8(button.command));
            } else {
                buttonAction = new QAction(withoutAccessKey(button.hint), this);
                buttonAction->setObjectName(QString::fromUtf8(button.name));
                // A forwarding button starts off, since there may be no document to forward to.
                buttonAction->setEnabled(false);
                // Entered under the button's name, which is how connectForwardingButtons gets hold
                // of it.
                m_actions.insert(buttonAction->objectName(), buttonAction);
            }
            // Finds the commands whose state this button follows by comparing names. A button that
            // no entry names is left out of m_buttons and keeps the state it has.
            for (const CommandElements &command : commandElements()) {
                if (qstrcmp(command.button, button.name) == 0)
                    m_buttons.insert(command.command, buttonAction);
            }
            // Set on the action, so a shared menu item receives icon and tool tip as well.
            buttonAction->setIcon(toolbarIcon(QString::fromUtf8(button.icon)));
            buttonAction->setToolTip(QString::fromUtf8(button.hint));
            bar->addAction(buttonAction);
            // The widget comes into being when the action is added, so this has to follow
            // addAction.
            QWidget *widget = bar->widgetForAction(buttonAction);
            // Named after the button even where the action bears the menu item's name, so the two
            // can be told apart.
            widget->setObjectName(QString::fromUtf8(button.name));
            widget->setAccessibleName(QString::fromUtf8(button.hint));
            widget->setToolTip(QString::fromUtf8(button.hint));
            widget->setFixedSize(ToolButtonSize);
        }
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolbars.insert(bar->objectName(), bar);
        // A break applies behind the bars added so far, so it must come right after this one to
        // put Search at the start of the next row.
        if (bar->objectName() == QLatin1String("Toolbar_Selection"))
            addToolBarBreak(Qt::TopToolBarArea);
    }
}

namespace {

// A menu of the menu bar as a button of its own: in a side dock the menu bar window holds
// these one below the other, since a menu bar only lays its titles out side by side.
class MenuTitleButton : public QToolButton
{
public:
    // The button shows the menu without owning it: the same menu stays in the menu bar, which is
    // only hidden meanwhile.
    explicit MenuTitleButton(QMenu *menu)
    {
        // The title keeps its access key: Alt and the letter open the menu.
        setText(menu->title());
        setMenu(menu);
        // The menu opens on the press itself, without the delay or the separate arrow of the other
        // popup modes.
        setPopupMode(QToolButton::InstantPopup);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setAutoRaise(true);
        // A click leaves the keyboard focus where it was, so a command chosen from the menu still
        // finds the text focused.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Draws the button as the style would, from the usual option with one feature taken out.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // A title, as in the menu bar: no arrow beside it.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        // The option without HasMenu affects the drawing alone; the button still has its menu and
        // opens it.
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

} // namespace

// Shows the menus as the horizontal bar or, in a side dock, as a column of buttons. The column is
// torn down and rebuilt on each call, so repeated calls add no duplicates.
void TMainForm::updateMenuColumn()
{
    // Null until createToolbars has registered the window, as in the first mergeMenus call.
    QToolBar *window = toolbar(QStringLiteral("MainMenu981"));
    if (!window)
        return;
    const bool column = window->orientation() == Qt::Vertical;
    // Exactly one form is on view: the bar is hidden when the buttons are about to appear and
    // returns when the window lies horizontally.
    m_menuBarAction->setVisible(!column);
    // Later: a command of one of these menus may be what changed the menus.
    for (QAction *holder : std::as_const(m_menuColumn)) {
        // Taken out of the window at once, so old and new titles do not stand together; the object
        // itself lives on until control is back in the event loop.
        window->removeAction(holder);
        holder->deleteLater();
    }
    // The list must not keep pointers to holders that are waiting for deletion, or the next call
    // would remove them again.
    m_menuColumn.clear();
    if (!column)
        return;
    // With no document open the titles are File, View, Window and Help. That makes four buttons,
    // of which three show while the Window title is hidden.
    const QList<QAction *> titles = m_menuBar->actions();
    for (QAction *title : titles) {
        if (!title->menu())
            continue;
        // addWidget returns the action that stands for the button in the toolbar. It owns the
        // button, so deleting the holder later deletes the button too.
        QAction *holder = window->addWidget(new MenuTitleButton(title->menu()));
        // Visibility is set on the holder, as the toolbar decides by the action and not by the
        // widget what gets room.
        holder->setVisible(title->isVisible());
        // The Window menu comes and goes with the documents.
        connect(title, &QAction::changed, holder, [holder, title] {
            // The holder is the connection's context, so the connection ends when the holder is
            // deleted and a title that outlives the column does not reach a dead one.
            holder->setVisible(title->isVisible());
        });
        m_menuColumn.append(holder);
    }
}

// The item is compared by its text and not by its address, since equal string literals need not
// share one. A text that is in no row changes nothing.
void TMainForm::toggleToolbar(const char *item)
{
    for (const auto &toggle : ViewToggles) {
        if (qstrcmp(toggle.item, item) != 0)
            continue;
        // Hiding keeps the toolbar's place, floating or docked; showing puts it back there.
        QToolBar *bar = toolbar(QString::fromUtf8(toggle.toolbar));
        // isHidden is true only for a bar that was hidden itself, whereas isVisible is also false
        // as long as the frame is not shown. A hidden bar gives show = true and is shown with its
        // mark set; otherwise it is hidden and the mark cleared.
        const bool show = bar->isHidden();
        bar->setVisible(show);
        // The click has already flipped the mark; setting it from the toolbar's state brings it
        // back in line if the two differed before.
        action(QString::fromUtf8(item))->setChecked(show);
    }
}

// Brings the marks in line after visibility changed without the toggles. Needs both menus and
// toolbars to exist.
void TMainForm::checkViewToggles()
{
    for (const auto &toggle : ViewToggles) {
        // setChecked does not emit triggered, so the handlers are not run and no bar changes here.
        action(QString::fromUtf8(toggle.item))
            ->setChecked(!toolbar(QString::fromUtf8(toggle.toolbar))->isHidden());
    }
}

// Each of these handlers passes the name of its own menu item. The text must equal the item in
// ViewToggles, as a name that differs would match no row and the click would move the check mark
// alone.
void TMainForm::MainMenu_Optionen_ToolbarDateiEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarDateiEinblenden");
}

void TMainForm::MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarBearbeitenEinblenden");
}

void TMainForm::MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarMarkierungEinblenden");
}

void TMainForm::MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarSuchenEinblenden");
}

void TMainForm::MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarOptionenEinblenden");
}

// Hides the bar with the tile and cascade buttons but leaves their actions alone, so the same
// commands stay usable from the Window menu.
void TMainForm::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarFensterEinblenden");
}
