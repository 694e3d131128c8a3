#include "MainForm.h"

#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/MenuTable.h"
#include "app/ToolbarIcons.h"
#include "app/ToolbarLayout.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PreferencesForm.h"
#include "document/MainChildForm.h"
#include "document/TRichEdit98.h"
#include "platform/ErrorReport.h"
#include "platform/HelpViewer.h"
#include "platform/Prompt.h"
#include "platform/SafeSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QStatusBar>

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

#include <algorithm>

namespace {

// The frame's own menus, in the order they stand in the bar.
const MenuSpec FrameMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New document"},
      {"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
      MenuSeparator,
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

// Buttons that work on any open document; the others follow the active document's state.
const char *const AnyDocumentButtons[] = {
    "Button_Drucken",       "Button_Einfuegen", "Button_NichtsMarkieren",
    "Button_AllesMarkieren", "Button_Suchen",    "Button_Weitersuchen",
};

// The View menu's toolbar toggles, the toolbar each one shows and hides, and its handler.
const struct
{
    const char *item;
    const char *toolbar;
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

// The file name part of a path, as shown on a document's tab.
QString namePart(const QString &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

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
    setWindowIcon(toolbarIcon(QStringLiteral("accessories-text-editor")));
    createMenus();
    createToolbars();
    setUpToolWindows(*this);
    connectForwardingButtons();
    createClientArea();
    resize(DesignedClientSize);
}

TMainForm::~TMainForm()
{
    // The MDI area announces activations while its windows are destroyed, after this frame
    // has stopped being a TMainForm.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

void TMainForm::createMenus()
{
    // The menu bar lives in a movable tool window of its own, not in the frame's menu slot.
    m_menuBar = new QMenuBar;
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    m_menuBar->setNativeMenuBar(false);
    for (const MenuSpec &menuSpec : FrameMenus) {
        QMenu *menu = buildMenu(menuSpec, this, m_actions);
        m_menus.insert(menu->objectName(), menu);
    }
    for (QAction *toggle : m_menus.value(QStringLiteral("MainMenu_Optionen"))->actions()) {
        if (toggle->isCheckable())
            toggle->setChecked(true);
    }
    QMenu *windowMenu = m_menus.value(QStringLiteral("MainMenu_Fenster"));
    windowMenu->menuAction()->setVisible(false);
    // Captions change on Save As, so the list is brought up to date whenever it opens.
    connect(windowMenu, &QMenu::aboutToShow, this, &TMainForm::updateWindowList);
    for (const char *name : DocumentWindowCommands)
        m_actions.value(QString::fromUtf8(name))->setEnabled(false);
    mergeMenus(nullptr);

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
    for (const auto &toggle : ViewToggles)
        connectFrameCommand(toggle.item, toggle.handler);
}

void TMainForm::connectForwardingButtons()
{
    // These buttons run the command of the same name on the active document.
    const struct
    {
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
        const auto handler = forward.handler;
        connect(action(QString::fromUtf8(forward.button)), &QAction::triggered, this,
                [this, handler] {
                    if (TMainChildForm *document = activeDocument())
                        reportErrors([document, handler] { (document->*handler)(); });
                });
    }
}

void TMainForm::connectFrameCommand(const char *name, void (TMainForm::*handler)())
{
    connect(action(QString::fromUtf8(name)), &QAction::triggered, this,
            [this, handler] { reportErrors([this, handler] { (this->*handler)(); }); });
}

void TMainForm::mergeMenus(const TMainChildForm *document)
{
    // The document's File menu takes the place of the frame's; its other menus stand
    // before the frame's View, Window and Help.
    m_menuBar->clear();
    if (document) {
        for (QMenu *menu : document->menus())
            m_menuBar->addMenu(menu);
    } else {
        m_menuBar->addMenu(m_menus.value(QStringLiteral("MainMenu_Datei")));
    }
    for (const char *name : {"MainMenu_Optionen", "MainMenu_Fenster", "MainMenu_Hilfe"})
        m_menuBar->addMenu(m_menus.value(QString::fromUtf8(name)));
    // New and Open keep working from their toolbar buttons; their shortcuts give way to
    // the document's File menu, which has the same ones.
    for (const char *name : {"MainMenu_Datei_Neu", "MainMenu_Datei_Oeffnen"}) {
        QAction *command = action(QString::fromUtf8(name));
        command->setShortcutContext(document ? Qt::WidgetShortcut : Qt::WindowShortcut);
    }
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

    for (const ToolbarSpec &declared : Toolbars) {
        auto *bar = new QToolBar(QString::fromUtf8(declared.caption), this);
        bar->setObjectName(QString::fromUtf8(declared.name));
        bar->setIconSize(QSize(16, 16));
        for (const ToolButtonSpec &button : declared.buttons) {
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
            buttonAction->setIcon(toolbarIcon(QString::fromUtf8(button.icon)));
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
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::documentActivated);
    connect(m_pageCtrl, &QTabBar::currentChanged, this, &TMainForm::PageCtrlChange);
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
    LoadToolbarLayout(*this, settings.SettingsFileName, ToolbarSectionPrefix);
    for (const auto &toggle : ViewToggles) {
        action(QString::fromUtf8(toggle.item))
            ->setChecked(!toolbar(QString::fromUtf8(toggle.toolbar))->isHidden());
    }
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
    // Toolbars restored afloat were shown before the frame and would stay beneath it.
    for (QToolBar *bar : std::as_const(m_toolbars)) {
        if (bar->isFloating() && bar->isVisible())
            bar->raise();
    }
    repaint();
    // The normal pointer comes back however the opening ends, an error included.
    struct RestorePointer
    {
        std::optional<WaitCursor> &cursor;
        ~RestorePointer() { cursor.reset(); }
    } restorePointer{m_startCursor};
    reportErrors([this] {
        // A file that cannot be read ends the start-up work here: the names after it are
        // not opened, and no new document is made.
        openCommandLineFiles();
        if (appSettings().StartWithNewDoc && documents().isEmpty())
            MainMenu_Datei_Neu_OnClick();
    });
}

void TMainForm::openCommandLineFiles()
{
    const auto isFile = [](const QString &name) { return QFileInfo(name).isFile(); };
    for (const QString &name : rejoinCommandLine(m_commandLine, isFile))
        OpenDocumentFile(QFileInfo(name).absoluteFilePath());
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        OnActivate();
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Every document is asked; the first refusal keeps everything open.
    for (TMainChildForm *document : documentsByActivation()) {
        bool mayClose = false;
        reportErrors([&] { mayClose = document->OnCloseQuery(); });
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    OnClose();
    event->accept();
}

void TMainForm::OnClose()
{
    if (!appSettings().AutoSaveSettings)
        return;
    // A settings file that cannot be written must never keep anyone from quitting.
    reportErrors([this] {
        storeFrameSettings(appSettings(), currentGeometry());
        SaveToolbarLayout(*this, appSettings().SettingsFileName, ToolbarSectionPrefix);
    });
}

FrameGeometry TMainForm::currentGeometry() const
{
    const QSize outer = frameGeometry().size();
    return {outer.width(), outer.height(), frameStateOf(this)};
}

void TMainForm::MainMenu_Datei_Beenden_OnClick() { close(); }

void TMainForm::MainMenu_Optionen_EinstellungenKonfigurieren_OnClick()
{
    TPreferencesForm::execute(this);
}

void TMainForm::MainMenu_Hilfe_Infos_OnClick() { TAboutForm::execute(this); }

void TMainForm::MainMenu_Hilfe_Hilfethemen_OnClick()
{
    // The document is asked for by its bare name; the viewer finds it and reports it missing.
    showHelpContents(this, QStringLiteral("Quillnote.hlp"));
}

void TMainForm::toggleToolbar(const char *item)
{
    for (const auto &toggle : ViewToggles) {
        if (qstrcmp(toggle.item, item) != 0)
            continue;
        // Hiding keeps the toolbar's place, floating or docked; showing puts it back there.
        QToolBar *bar = toolbar(QString::fromUtf8(toggle.toolbar));
        const bool show = bar->isHidden();
        bar->setVisible(show);
        action(QString::fromUtf8(item))->setChecked(show);
    }
}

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

void TMainForm::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick()
{
    toggleToolbar("MainMenu_Optionen_ToolbarFensterEinblenden");
}

namespace {

QList<TMainChildForm *> openDocuments(const QList<QMdiSubWindow *> &windows)
{
    QList<TMainChildForm *> result;
    for (QMdiSubWindow *window : windows) {
        auto *document = qobject_cast<TMainChildForm *>(window->widget());
        if (document && !document->isClosed())
            result.append(document);
    }
    return result;
}

} // namespace

QList<TMainChildForm *> TMainForm::documents() const
{
    return openDocuments(m_mdiArea->subWindowList(QMdiArea::CreationOrder));
}

QList<TMainChildForm *> TMainForm::documentsByActivation() const
{
    QList<TMainChildForm *> byActivation =
        openDocuments(m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder));
    std::reverse(byActivation.begin(), byActivation.end());
    return byActivation;
}

TMainChildForm *TMainForm::activeDocument() const
{
    QMdiSubWindow *window = m_mdiArea->activeSubWindow();
    return window ? qobject_cast<TMainChildForm *>(window->widget()) : nullptr;
}

void TMainForm::showEmptyState()
{
    m_menus.value(QStringLiteral("MainMenu_Fenster"))->menuAction()->setVisible(false);
    for (const ToolbarSpec &bar : Toolbars) {
        for (const ToolButtonSpec &button : bar.buttons) {
            if (button.name && !button.command)
                action(QString::fromUtf8(button.name))->setEnabled(false);
        }
    }
    for (const char *name : DocumentWindowCommands)
        action(QString::fromUtf8(name))->setEnabled(false);
    m_pageCtrl->hide();
}

void TMainForm::showDocumentState()
{
    m_menus.value(QStringLiteral("MainMenu_Fenster"))->menuAction()->setVisible(true);
    for (const char *name : AnyDocumentButtons)
        action(QString::fromUtf8(name))->setEnabled(true);
    for (const char *name : DocumentWindowCommands)
        action(QString::fromUtf8(name))->setEnabled(true);
    m_pageCtrl->show();
}

TMainChildForm *TMainForm::createDocumentWindow()
{
    auto *document = new TMainChildForm(this);
    QMdiSubWindow *window = m_mdiArea->addSubWindow(document);
    window->setAttribute(Qt::WA_DeleteOnClose);
    document->OnCreate();
    window->show();
    m_mdiArea->setActiveSubWindow(window);
    return document;
}

void TMainForm::addDocumentTab(TMainChildForm *document, const QString &caption)
{
    document->setTag(++m_documentCounter);
    // Selecting the tab from here must not bring any window forward.
    const QSignalBlocker quiet(m_pageCtrl);
    const int index = m_pageCtrl->addTab(caption);
    m_pageCtrl->setTabData(index, document->tag());
    m_pageCtrl->setCurrentIndex(index);
}

int TMainForm::tabIndex(int tag) const
{
    for (int i = 0; i < m_pageCtrl->count(); ++i) {
        if (m_pageCtrl->tabData(i).toInt() == tag)
            return i;
    }
    return -1;
}

void TMainForm::selectTab(int tag)
{
    const int current = m_pageCtrl->currentIndex();
    if (current < 0 || m_pageCtrl->tabData(current).toInt() == tag)
        return;
    const int index = tabIndex(tag);
    if (index < 0)
        return;
    const QSignalBlocker quiet(m_pageCtrl);
    m_pageCtrl->setCurrentIndex(index);
}

void TMainForm::removeTab(int tag)
{
    const int index = tabIndex(tag);
    if (index < 0)
        return;
    // The document that becomes active next selects its own tab.
    const QSignalBlocker quiet(m_pageCtrl);
    m_pageCtrl->removeTab(index);
}

void TMainForm::setActiveTabText(const QString &text)
{
    const int current = m_pageCtrl->currentIndex();
    if (current >= 0)
        m_pageCtrl->setTabText(current, text);
}

void TMainForm::PageCtrlChange()
{
    const int current = m_pageCtrl->currentIndex();
    if (current < 0)
        return;
    const int tag = m_pageCtrl->tabData(current).toInt();
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto *document = qobject_cast<TMainChildForm *>(window->widget());
        if (document && document->tag() == tag)
            m_mdiArea->setActiveSubWindow(window);
    }
}

void TMainForm::documentActivated(QMdiSubWindow *window)
{
    auto *document = window ? qobject_cast<TMainChildForm *>(window->widget()) : nullptr;
    // The area also reports no active window while the frame itself is inactive; the
    // document's menus stay until there is no document left.
    if (!document) {
        if (documents().isEmpty())
            mergeMenus(nullptr);
        return;
    }
    mergeMenus(document);
    document->OnActivate();
    updateWindowList();
}

void TMainForm::updateWindowList()
{
    QMenu *windowMenu = m_menus.value(QStringLiteral("MainMenu_Fenster"));
    for (QAction *entry : std::as_const(m_windowListEntries)) {
        windowMenu->removeAction(entry);
        delete entry;
    }
    m_windowListEntries.clear();
    const QList<TMainChildForm *> open = documents();
    if (open.isEmpty())
        return;
    m_windowListEntries.append(windowMenu->addSeparator());
    const TMainChildForm *active = activeDocument();
    for (qsizetype i = 0; i < open.size(); ++i) {
        TMainChildForm *document = open.at(i);
        QAction *entry = windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(document->caption()));
        entry->setCheckable(true);
        entry->setChecked(document == active);
        connect(entry, &QAction::triggered, this, [this, document] {
            if (documents().contains(document))
                m_mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(document->parentWidget()));
        });
        m_windowListEntries.append(entry);
    }
}

QString TMainForm::askSaveFileName(const QString &folder, const QString &fileName)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        m_saveDialogFolder = folder;
        m_saveDialogName = fileName;
    }
    const QString chosen = prompter().saveFileName({QStringLiteral("Save as..."),
                                                    appSettings().SaveFilter, m_saveDialogFolder,
                                                    m_saveDialogName});
    if (!chosen.isEmpty()) {
        const qsizetype slash = chosen.lastIndexOf('/');
        m_saveDialogFolder = chosen.left(slash + 1);
        m_saveDialogName = chosen.mid(slash + 1);
    }
    return chosen;
}

void TMainForm::MainMenu_Fenster_Vorheriges_OnClick() { m_mdiArea->activatePreviousSubWindow(); }

void TMainForm::MainMenu_Fenster_Naechstes_OnClick() { m_mdiArea->activateNextSubWindow(); }

void TMainForm::MainMenu_Fenster_Laengsteilen_OnClick() { tile(Qt::Vertical); }

void TMainForm::MainMenu_Fenster_Querteilen_OnClick() { tile(Qt::Horizontal); }

void TMainForm::tile(Qt::Orientation bands)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized() && !window->isHidden())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        if (window->isMaximized())
            window->showNormal();
        if (bands == Qt::Vertical) {
            const int top = area.height() * i / count;
            window->setGeometry(0, top, area.width(), area.height() * (i + 1) / count - top);
        } else {
            const int left = area.width() * i / count;
            window->setGeometry(left, 0, area.width() * (i + 1) / count - left, area.height());
        }
    }
}

void TMainForm::MainMenu_Fenster_Ueberlappen_OnClick() { m_mdiArea->cascadeSubWindows(); }

void TMainForm::MainMenu_Fenster_SymboleAnordnen_OnClick()
{
    const QRect area = m_mdiArea->viewport()->rect();
    int left = 0;
    int bottom = area.bottom() + 1;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize icon = window->size();
        if (left > 0 && left + icon.width() > area.width()) {
            left = 0;
            bottom -= icon.height();
        }
        window->move(left, bottom - icon.height());
        left += icon.width();
    }
}

void TMainForm::MainMenu_Datei_Neu_OnClick()
{
    TMainChildForm *document = createDocumentWindow();
    document->setCaption(TMainChildForm::UntitledCaption);
    document->showPanels();
    addDocumentTab(document, TMainChildForm::UntitledCaption);
}

void TMainForm::MainMenu_Datei_Oeffnen_OnClick()
{
    const TMainChildForm *active = activeDocument();
    const QString caption = active ? active->caption() : QString();
    const QString start = QFileInfo(caption).isFile()
                              ? caption
                              : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const qsizetype slash = start.lastIndexOf('/');
    const QString chosen = prompter().openFileName({QStringLiteral("Open File..."),
                                                    appSettings().OpenFilter,
                                                    start.left(slash + 1), start.mid(slash + 1)});
    if (!chosen.isEmpty())
        OpenDocumentFile(QFileInfo(chosen).absoluteFilePath());
}

void TMainForm::OpenDocumentFile(const QString &name)
{
    if (!QFileInfo::exists(name)) {
        showMessage(QStringLiteral("Error:"),
                    QStringLiteral("The file \"%1\" has not been found.").arg(name),
                    PromptIcon::Error, PromptButton::Ok);
        return;
    }
    TMainChildForm *document = createDocumentWindow();
    {
        const WaitCursor hourglass;
        document->showSingleText(QStringLiteral("Loading file..."));
        document->statusBar()->repaint();
        try {
            document->richEdit()->loadFile(name);
        } catch (...) {
            // A window that holds no file is of no use to anyone: it goes again at once.
            delete document->parentWidget();
            if (documents().isEmpty()) {
                showEmptyState();
                mergeMenus(nullptr);
            }
            throw;
        }
        document->richEdit()->setModified(false);
        document->UpdateCommandState(StateUnchanged);
        document->setCaption(name);
        addDocumentTab(document, namePart(name));
        if (appSettings().OpenAsReadOnlyIfIsReadOnly && IsReadOnlyFile(name))
            document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        document->showPanels();
    }
    if (document->richEdit()->looksBinary()) {
        showMessage(QStringLiteral("Warning:"),
                    QStringLiteral("The file \"%1\" looks like a binary file: it holds NUL "
                                   "characters.\rIt is shown as text; the bytes you do not edit "
                                   "are saved as they are.")
                        .arg(name),
                    PromptIcon::Warning, PromptButton::Ok);
    }
    const QString backup = unfinishedSaveBackup(name);
    if (!backup.isEmpty()
        && showMessage(QStringLiteral("Warning:"),
                       QStringLiteral("The last save of \"%1\" did not finish: the file may be "
                                      "incomplete.\rIts content from before that save is kept "
                                      "in \"%2\".\rDo you want to open that copy as well?")
                           .arg(name, backup),
                       PromptIcon::Warning, PromptButton::Yes | PromptButton::No)
               == PromptButton::Yes)
        OpenDocumentFile(backup);
}

QMenu *TMainForm::createPopupMenu()
{
    // Toolbars are shown and hidden from the View menu only.
    return nullptr;
}
