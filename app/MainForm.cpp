#include "MainForm.h"

#include "app/DocumentArea.h"
#include "app/DocumentTabs.h"
#include "app/DocumentWindowAccessible.h"
#include "app/TabStripAccessible.h"
#include "app/FrameCommands.h"
#include "app/MenuBarWindow.h"
#include "app/ReopenMenu.h"
#include "app/ToolbarIcons.h"
#include "app/ToolWindowStyle.h"
#include "app/ToolbarLayout.h"
#include "app/ViewCommands.h"
#include "app/WindowArrangement.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PreferencesForm.h"
#include "document/MainChildForm.h"
#include "document/SaveSwitch.h"
#include "document/TextDocument.h"
#include "platform/ErrorReport.h"
#include "platform/Globals.h"
#include "platform/HelpViewer.h"
#include "platform/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>


namespace {

const QSize DesignedClientSize(414, 312);

FrameState frameStateOf(const QWidget *window)
{
    if (window->isMinimized())
        return FrameState::Minimized;
    if (window->isMaximized())
        return FrameState::Maximized;
    return FrameState::Normal;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    // Before any tab bar is made: Qt settles on an interface while it makes one.
    installTabStripAccessibility();
    // Tool windows go where they are dropped at once, as the layout code expects.
    setAnimated(false);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillnote 1.0"));
    setWindowIcon(toolbarIcon(QStringLiteral("accessories-text-editor")));
    m_toolWindowStyle = new ToolWindowStyle(QStyleFactory::create(style()->name()));
    m_toolWindowStyle->setParent(this);
    m_menuBarWindow = new MenuBarWindow(this, m_toolWindowStyle);
    m_commands = std::make_unique<FrameCommands>(*this);
    m_view = std::make_unique<ViewCommands>(*this, *m_commands);
    connect(m_commands->reopenMenu(), &ReopenMenu::chosen, this,
            [this](const QString &path) { reportErrors([&] { reopenFile(path); }); });
    QMenu *windowMenu = m_commands->windowMenu();
    windowMenu->menuAction()->setVisible(false);
    // Captions change on Save As, so the list is brought up to date whenever it opens.
    connect(windowMenu, &QMenu::aboutToShow, this, &TMainForm::updateWindowList);
    mergeMenus(nullptr);
    createToolbars();
    m_saveSwitch = std::make_unique<SaveSwitch>(*m_commands->button(Command::Save));
    setUpToolWindows(*this);
    createClientArea();
    installDocumentWindowAccessibility();
    resize(DesignedClientSize);
    // Files dropped anywhere but on a text open as documents.
    setAcceptDrops(true);
}

TMainForm::~TMainForm()
{
    // The MDI area announces activations while its windows are destroyed, after this frame
    // has stopped being a TMainForm.
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

void TMainForm::createToolbars()
{
    addToolBar(Qt::TopToolBarArea, m_menuBarWindow);
    m_toolbars.insert(m_menuBarWindow->objectName(), m_menuBarWindow);
    addToolBarBreak(Qt::TopToolBarArea);
    m_commands->addToolbars(m_toolWindowStyle, m_toolbars);
}

void TMainForm::mergeMenus(const TMainChildForm *document)
{
    // The document's File menu takes the place of the frame's; its other menus stand
    // before the frame's View, Window and Help.
    m_menuBarWindow->showMenus((document ? document->menus() : QList<QMenu *>{m_commands->fileMenu()})
                               + m_commands->laterMenus());
    // New and Open keep working from their toolbar buttons; their shortcuts give way to
    // the document's File menu, which has the same ones.
    for (const Handler handler :
         {&TMainForm::MainMenu_Datei_Neu_OnClick, &TMainForm::MainMenu_Datei_Oeffnen_OnClick}) {
        m_commands->itemOf(handler)->setShortcutContext(document ? Qt::WidgetShortcut
                                                                 : Qt::WindowShortcut);
    }
}

void TMainForm::MainMenu_Optionen_ToolbarDateiEinblenden_OnClick()
{
    m_commands->toggleToolbar(&TMainForm::MainMenu_Optionen_ToolbarDateiEinblenden_OnClick);
}

void TMainForm::MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick()
{
    m_commands->toggleToolbar(&TMainForm::MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick);
}

void TMainForm::MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick()
{
    m_commands->toggleToolbar(&TMainForm::MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick);
}

void TMainForm::MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick()
{
    m_commands->toggleToolbar(&TMainForm::MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick);
}

void TMainForm::MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick()
{
    m_commands->toggleToolbar(&TMainForm::MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick);
}

void TMainForm::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick()
{
    m_commands->toggleToolbar(&TMainForm::MainMenu_Optionen_ToolbarFensterEinblenden_OnClick);
}

void TMainForm::createClientArea()
{
    m_pageCtrl = new DocumentTabs;
    // The band of tabs is as wide as the frame, directly below the top dock: the top dock's
    // last row, of its own, which no toolbar can take (see ToolbarLayout).
    auto *pagePanel = new QToolBar(this);
    pagePanel->setObjectName(TabBandName);
    pagePanel->setMovable(false);
    pagePanel->setStyle(m_toolWindowStyle);
    pagePanel->setFloatable(false);
    pagePanel->setAllowedAreas(Qt::TopToolBarArea);
    pagePanel->setFixedHeight(22);
    pagePanel->addWidget(m_pageCtrl);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, pagePanel);

    m_mdiArea = new DocumentArea;
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::documentActivated);
    connect(m_pageCtrl, &QTabBar::currentChanged, this, &TMainForm::PageCtrlChange);
    setCentralWidget(m_mdiArea);
}

QAction *TMainForm::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QMenu *TMainForm::menu(const QString &name) const { return m_commands->menu(name); }

QMenu *TMainForm::reopenMenu() const { return m_commands->reopenMenu(); }

const RecentFiles &TMainForm::recentFiles() const { return m_commands->reopenMenu()->files(); }

QTabBar *TMainForm::pageControl() const { return m_pageCtrl; }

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
    loadViewSettings(settings.SettingsFileName, viewSettings());
    m_view->checkItems();
    m_commands->reopenMenu()->load(settings.SettingsFileName);
    LoadToolbarLayout(*this, settings.SettingsFileName, ToolbarSectionPrefix);
    m_commands->checkViewToggles();
    applyStoredSize();
    centerOnScreen();
    return true;
}

namespace {

QRect availableArea(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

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
    // A size stored on a larger screen would put the title bar, the menus and the toolbars
    // out of reach on this one.
    const QRect area = availableArea(*this);
    if (area.isValid())
        outer = outer.boundedTo(area.size());
    resize(outer - decoration);
}

void TMainForm::centerOnScreen()
{
    const QRect area = availableArea(*this);
    if (!area.isValid())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // A frame larger than the area all the same (its least size) keeps its top left corner,
    // and with it the title bar, on the screen.
    frame.moveTopLeft(QPoint(qMax(area.left(), frame.left()), qMax(area.top(), frame.top())));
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
    const auto restorePointer = qScopeGuard([this] { m_startCursor.reset(); });
    reportErrors([this] {
        // A file that cannot be read ends the start-up work here: the names after it are
        // not opened, and no new document is made.
        openCommandLineFiles();
        if (appSettings().StartWithNewDoc && documents().isEmpty())
            MainMenu_Datei_Neu_OnClick();
    });
    reportErrors([this] { offerRecovery(); });
}

bool TMainForm::event(QEvent *event)
{
    // A Wayland compositor activates no window it was not asked to (started from a terminal,
    // without a token, or with no seat at all): the start's work cannot wait for that.
    if (event->type() == QEvent::Show && m_firstActivation
        && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QTimer::singleShot(0, this, &TMainForm::OnActivate);
    if (event->type() == QEvent::WindowActivate) {
        OnActivate();
        // Back from another program: the active document's window is active again, whether
        // or not the area reports it.
        if (TMainChildForm *document = activeDocument())
            checkFileLater(document);
    }
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Refused before any question: Cancel in the work's progress ends it first.
    if (documentBusy()) {
        event->ignore();
        return;
    }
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
    // A settings file that cannot be written must never keep anyone from quitting. The
    // frame's keys, the toolbars' and the recent files go to the file in one replace.
    reportErrors([this] {
        const Settings &settings = appSettings();
        Profile::writeStrings(settings.SettingsFileName,
                              frameSettingsWrites(settings, currentGeometry())
                                  + toolbarLayoutEntries(*this, ToolbarSectionPrefix)
                                  + recentFiles().entries());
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
    TPreferencesForm dialog(this);
    connect(&dialog, &TPreferencesForm::urlSettingsStored, this, &TMainForm::applyUrlSettings);
    connect(&dialog, &TPreferencesForm::editorSettingsStored, this,
            [this] { m_view->applyToDocuments(); });
    dialog.exec();
}

void TMainForm::applyUrlSettings(bool activeUrlLinks, bool autoUrlDetection)
{
    for (TMainChildForm *document : documents())
        document->applyUrlSettings(activeUrlLinks, autoUrlDetection);
}

void TMainForm::MainMenu_Hilfe_Infos_OnClick() { TAboutForm::execute(this); }

void TMainForm::MainMenu_Hilfe_Hilfethemen_OnClick()
{
    // The document is asked for by its bare name; the viewer finds it and reports it missing.
    showHelpContents(this, QStringLiteral("Quillnote.hlp"));
}

QList<TMainChildForm *> TMainForm::documents() const { return m_mdiArea->documents(); }

QList<TMainChildForm *> TMainForm::documentsByActivation() const
{
    return m_mdiArea->documentsByActivation();
}

bool TMainForm::isCurrentDocument(const TMainChildForm *document) const
{
    return m_mdiArea->isCurrent(document);
}

TMainChildForm *TMainForm::activeDocument() const { return m_mdiArea->activeDocument(); }

QMdiArea *TMainForm::mdiArea() const { return m_mdiArea; }

void TMainForm::showEmptyState()
{
    m_commands->windowMenu()->menuAction()->setVisible(false);
    applyButtonUpdates(CommandTrigger::LastDocumentClosing);
    m_pageCtrl->hide();
}

void TMainForm::showDocumentState()
{
    m_commands->windowMenu()->menuAction()->setVisible(true);
    applyButtonUpdates(CommandTrigger::FirstDocument);
    m_pageCtrl->show();
}

void TMainForm::applyButtonUpdates(CommandTrigger trigger)
{
    m_commands->applyToButtons(commandUpdates(trigger, {}));
}

TMainChildForm *TMainForm::createDocumentWindow()
{
    auto *document = new TMainChildForm(*this, *m_saveSwitch);
    followDocument(document);
    QMdiSubWindow *window =
        m_mdiArea->add(document, findChildren<QAction *>(Qt::FindDirectChildrenOnly));
    document->OnCreate();
    window->show();
    m_mdiArea->setActiveSubWindow(window);
    return document;
}

void TMainForm::followDocument(TMainChildForm *document)
{
    m_view->applyTo(*document);
    connect(document, &TMainChildForm::zoomRequested, this,
            [this](int steps) { m_view->zoomBy(steps); });
    connect(document->document(), &TextDocument::readOnlyChanged, this,
            [this, document](bool readOnly) { m_pageCtrl->setLocked(document->tag(), readOnly); });
    connect(document, &TMainChildForm::created, this, &TMainForm::showDocumentState);
    connect(document, &TMainChildForm::activated, this,
            [this, document] { m_pageCtrl->select(document->tag()); });
    connect(document, &TMainChildForm::captionChanged, this, [this, document] {
        m_pageCtrl->setText(document->tag(), document->document()->shortName());
        updateWindowList();
    });
    connect(document, &TMainChildForm::commandsUpdated, this,
            [this, document](const QList<CommandUpdate> &updates) {
                if (isCurrentDocument(document))
                    m_commands->applyToButtons(updates);
            });
    connect(document, &TMainChildForm::lastClosing, this, &TMainForm::showEmptyState);
    connect(document, &TMainChildForm::closed, this,
            [this, document] { m_pageCtrl->remove(document->tag()); });
}

void TMainForm::addDocumentTab(TMainChildForm *document)
{
    document->setTag(++m_documentCounter);
    m_pageCtrl->add(document->tag(), document->document()->shortName());
    m_pageCtrl->setLocked(document->tag(), document->document()->isReadOnly());
    // A screen reader reads the Window menu without opening it.
    updateWindowList();
}

void TMainForm::PageCtrlChange()
{
    if (const int tag = m_pageCtrl->currentTag(); tag != 0)
        m_mdiArea->activateTag(tag);
}

void TMainForm::documentActivated(QMdiSubWindow *window)
{
    TMainChildForm *document = DocumentArea::documentIn(window);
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
    checkFileLater(document);
}

void TMainForm::checkFileLater(TMainChildForm *document)
{
    // After the activation has run its course, and not under another question.
    QTimer::singleShot(0, document, [document] {
        if (!QApplication::activeModalWidget())
            reportErrors([document] { document->checkFileOnDisk(); });
    });
}

void TMainForm::updateWindowList() { m_mdiArea->listIn(*m_commands->windowMenu()); }

QString TMainForm::askSaveFileName(const QString &folder, const QString &fileName)
{
    return m_saveDialog.ask(folder, fileName);
}

void TMainForm::MainMenu_Fenster_Vorheriges_OnClick() { m_mdiArea->activatePreviousInStack(); }

void TMainForm::MainMenu_Fenster_Naechstes_OnClick() { m_mdiArea->activateNextInStack(); }

void TMainForm::MainMenu_Fenster_Laengsteilen_OnClick() { tileSubWindows(*m_mdiArea, Qt::Vertical); }

void TMainForm::MainMenu_Fenster_Querteilen_OnClick() { tileSubWindows(*m_mdiArea, Qt::Horizontal); }

void TMainForm::MainMenu_Fenster_Ueberlappen_OnClick() { m_mdiArea->cascadeSubWindows(); }

void TMainForm::MainMenu_Fenster_SymboleAnordnen_OnClick() { arrangeIcons(*m_mdiArea); }

QMenu *TMainForm::createPopupMenu()
{
    // Toolbars are shown and hidden from the View menu only.
    return nullptr;
}
