#include "MainForm.h"

#include "platform/ErrorReport.h"
#include "platform/Errors.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct MenuItemSpec
{
    const char *name; // nullptr: a separator
    const char *caption;
    const char *shortcut;
    const char *hint;
    bool checkable = false;
};

struct MenuSpec
{
    const char *name;
    const char *caption;
    const char *hint;
    std::initializer_list<MenuItemSpec> items;
};

const MenuItemSpec Separator{nullptr, nullptr, nullptr, nullptr};

// The frame's own menus, in the order they stand in the bar.
const MenuSpec FrameMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New document"},
      {"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
      Separator,
      {"MainMenu_Datei_Beenden", "E&xit", "Alt+X", "Quit program"}}},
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
      Separator,
      {"MainMenu_Optionen_EinstellungenKonfigurieren", "&Preferences", "Ctrl+P", "Preferences"}}},
    {"MainMenu_Fenster", "&Window", "Window menu",
     {{"MainMenu_Fenster_Vorheriges", "&Previous", "Ctrl+F8", "Previous window"},
      {"MainMenu_Fenster_Naechstes", "&Next", "Shift+F8", "Next window"},
      Separator,
      {"MainMenu_Fenster_Laengsteilen", "Tile &Horizontally", "", "Tile windows horizontally"},
      {"MainMenu_Fenster_Querteilen", "Tile &Vertically", "", "Tile windows vertically"},
      {"MainMenu_Fenster_Ueberlappen", "Tile &Cascade", "", "Tile cascade"},
      {"MainMenu_Fenster_SymboleAnordnen", "Arrange &Icons", "", "Arrange icons"}}},
    {"MainMenu_Hilfe", "&Help", "Help menu",
     {{"MainMenu_Hilfe_Hilfethemen", "&Contents", "F1", "Contents"},
      Separator,
      {"MainMenu_Hilfe_Infos", "&About...", "", "About Quillnote"}}},
};

struct ToolButtonSpec
{
    const char *name; // nullptr: a separator
    const char *hint;
    const char *icon;
    // The frame command the button shares, or nullptr for a button that forwards to the
    // active document and so has an action of its own, disabled while no document is open.
    const char *command;
};

struct ToolbarSpec
{
    const char *name;
    const char *caption;
    std::initializer_list<ToolButtonSpec> buttons;
};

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

const QSize DesignedClientSize(414, 312);

FrameState frameStateOf(const QWidget *window)
{
    if (window->isMinimized())
        return FrameState::Minimized;
    if (window->isMaximized())
        return FrameState::Maximized;
    return FrameState::Normal;
}

QString withoutAccessKey(const char *caption)
{
    return QString::fromUtf8(caption).remove('&');
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillnote 1.0"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-text-editor")));
    createMenus();
    createToolbars();
    createClientArea();
    resize(DesignedClientSize);
}

TMainForm::~TMainForm() = default;

void TMainForm::createMenus()
{
    // The menu bar lives in a movable tool window of its own, not in the frame's menu slot.
    m_menuBar = new QMenuBar;
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    m_menuBar->setNativeMenuBar(false);
    for (const MenuSpec &menuSpec : FrameMenus) {
        QMenu *menu = m_menuBar->addMenu(QString::fromUtf8(menuSpec.caption));
        menu->setObjectName(QString::fromUtf8(menuSpec.name));
        menu->menuAction()->setObjectName(QString::fromUtf8(menuSpec.name));
        menu->menuAction()->setStatusTip(QString::fromUtf8(menuSpec.hint));
        m_menus.insert(menu->objectName(), menu);
        for (const MenuItemSpec &item : menuSpec.items) {
            if (!item.name) {
                menu->addSeparator();
                continue;
            }
            auto *action = new QAction(QString::fromUtf8(item.caption), this);
            action->setObjectName(QString::fromUtf8(item.name));
            action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            action->setStatusTip(QString::fromUtf8(item.hint));
            action->setCheckable(item.checkable);
            action->setChecked(item.checkable);
            menu->addAction(action);
            // Shortcuts work wherever the focus is in the frame, menu shown or not.
            addAction(action);
            m_actions.insert(action->objectName(), action);
        }
    }
    m_menus.value(QStringLiteral("MainMenu_Fenster"))->menuAction()->setVisible(false);
    for (const char *name : DocumentWindowCommands)
        m_actions.value(QString::fromUtf8(name))->setEnabled(false);

    connect(action(QStringLiteral("MainMenu_Datei_Beenden")), &QAction::triggered, this,
            &TMainForm::MainMenu_Datei_Beenden_OnClick);
}

void TMainForm::createToolbars()
{
    auto *menuBarWindow = new QToolBar(QStringLiteral("Menu Bar"), this);
    menuBarWindow->setObjectName(QStringLiteral("MainMenu981"));
    menuBarWindow->setFloatable(false);
    menuBarWindow->addWidget(m_menuBar);
    addToolBar(Qt::TopToolBarArea, menuBarWindow);
    m_toolbars.insert(menuBarWindow->objectName(), menuBarWindow);
    addToolBarBreak(Qt::TopToolBarArea);

    for (const ToolbarSpec &spec : Toolbars) {
        auto *bar = new QToolBar(QString::fromUtf8(spec.caption), this);
        bar->setObjectName(QString::fromUtf8(spec.name));
        bar->setIconSize(QSize(16, 16));
        for (const ToolButtonSpec &button : spec.buttons) {
            if (!button.name) {
                bar->addSeparator();
                continue;
            }
            QAction *buttonAction = nullptr;
            if (button.command) {
                buttonAction = m_actions.value(QString::fromUtf8(button.command));
            } else {
                buttonAction = new QAction(withoutAccessKey(button.hint), this);
                buttonAction->setObjectName(QString::fromUtf8(button.name));
                buttonAction->setEnabled(false);
                m_actions.insert(buttonAction->objectName(), buttonAction);
            }
            buttonAction->setIcon(QIcon::fromTheme(QString::fromUtf8(button.icon)));
            buttonAction->setToolTip(QString::fromUtf8(button.hint));
            bar->addAction(buttonAction);
            QWidget *widget = bar->widgetForAction(buttonAction);
            widget->setObjectName(QString::fromUtf8(button.name));
            widget->setAccessibleName(QString::fromUtf8(button.hint));
            widget->setToolTip(QString::fromUtf8(button.hint));
        }
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolbars.insert(bar->objectName(), bar);
        if (bar->objectName() == QLatin1String("Toolbar_Selection"))
            addToolBarBreak(Qt::TopToolBarArea);
    }
}

void TMainForm::createClientArea()
{
    auto *client = new QWidget;
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *pagePanel = new QWidget;
    pagePanel->setObjectName(QStringLiteral("PagePanel"));
    pagePanel->setFixedHeight(22);
    auto *pageLayout = new QVBoxLayout(pagePanel);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageCtrl = new QTabBar;
    m_pageCtrl->setObjectName(QStringLiteral("PageCtrl"));
    m_pageCtrl->setFocusPolicy(Qt::NoFocus);
    m_pageCtrl->setUsesScrollButtons(true);
    m_pageCtrl->setExpanding(false);
    m_pageCtrl->setDrawBase(false);
    pageLayout->addWidget(m_pageCtrl);
    layout->addWidget(pagePanel);

    m_mdiArea = new QMdiArea;
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    layout->addWidget(m_mdiArea, 1);
    setCentralWidget(client);
}

QAction *TMainForm::action(const QString &name) const { return m_actions.value(name); }

QMenu *TMainForm::menu(const QString &name) const { return m_menus.value(name); }

QToolBar *TMainForm::toolbar(const QString &name) const { return m_toolbars.value(name); }

bool TMainForm::OnCreate()
{
    // The hourglass stays until the first activation has done its work.
    m_startCursor.emplace();
    Settings &settings = appSettings();
    if (resolveSettingsFile(settings, defaultSettingsSearchPath()) == SettingsResolution::Quit) {
        m_startCursor.reset();
        return false;
    }
    loadSettings(settings);
    applyStoredSize();
    centerOnScreen();
    return true;
}

void TMainForm::applyStoredSize()
{
    const Settings &settings = appSettings();
    // The stored values are the outer size; the window frame is taken off once it is known.
    const QSize decoration = frameGeometry().size() - size();
    QSize outer = size() + decoration;
    if (settings.MainWindowWidth > 0)
        outer.setWidth(settings.MainWindowWidth);
    if (settings.MainWindowHeight > 0)
        outer.setHeight(settings.MainWindowHeight);
    resize(outer - decoration);
}

void TMainForm::centerOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TMainForm::OnActivate()
{
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // The window manager's frame is known only now that the window is up; the stored
    // outer size can be met exactly.
    applyStoredSize();
    centerOnScreen();
    switch (appSettings().MainWindowState) {
    case FrameState::Maximized: showMaximized(); break;
    case FrameState::Minimized: showMinimized(); break;
    case FrameState::Normal: break;
    }
    repaint();
    m_startCursor.reset();
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        OnActivate();
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    OnClose();
    event->accept();
}

void TMainForm::OnClose()
{
    if (!appSettings().AutoSaveSettings)
        return;
    // A settings file that cannot be written must never keep anyone from quitting.
    try {
        storeFrameSettings(appSettings(), currentGeometry());
    } catch (const QuillnoteError &error) {
        showErrorReport(error.message());
    }
}

FrameGeometry TMainForm::currentGeometry() const
{
    const QSize outer = frameGeometry().size();
    return {outer.width(), outer.height(), frameStateOf(this)};
}

void TMainForm::MainMenu_Datei_Beenden_OnClick() { close(); }

QMenu *TMainForm::createPopupMenu()
{
    // Toolbars are shown and hidden from the View menu only.
    return nullptr;
}
