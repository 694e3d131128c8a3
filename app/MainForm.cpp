#include "MainForm.h"

#include "app/DocumentArea.h"
#include "app/DocumentTabs.h"
#include "app/DocumentWindows.h"
#include "app/DocumentWindowAccessible.h"
#include "app/FileArrivals.h"
#include "app/TabStripAccessible.h"
#include "app/FrameCommands.h"
#include "app/FramePlacement.h"
#include "app/FrameSettings.h"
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
#include "platform/ErrorReport.h"
#include "platform/Globals.h"
#include "platform/HelpViewer.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>



namespace {

const QSize DesignedClientSize(414, 312);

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
    mergeMenus(nullptr);
    m_commands->addToolbars(m_toolWindowStyle, m_menuBarWindow);
    setUpToolWindows(*this);
    m_windows = std::make_unique<DocumentWindows>(*this, *m_commands, *m_view, *m_menuBarWindow,
                                                  m_toolWindowStyle);
    m_pageCtrl = m_windows->tabs();
    m_mdiArea = m_windows->area();
    m_arrivals = std::make_unique<FileArrivals>(*this, *m_mdiArea);
    installDocumentWindowAccessibility();
    resize(DesignedClientSize);
    // Files dropped anywhere but on a text open as documents.
    setAcceptDrops(true);
}

TMainForm::~TMainForm() = default;

void TMainForm::mergeMenus(const TMainChildForm *document)
{
    m_commands->showMenusIn(*m_menuBarWindow, document);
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

QAction *TMainForm::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QMenu *TMainForm::menu(const QString &name) const { return m_commands->menu(name); }

const RecentFiles &TMainForm::recentFiles() const { return m_commands->reopenMenu()->files(); }

QTabBar *TMainForm::pageControl() const { return m_pageCtrl; }

QToolBar *TMainForm::toolbar(const QString &name) const { return m_commands->toolbar(name); }

bool TMainForm::OnCreate()
{
    // The hourglass stays until the first activation has done its work.
    m_startCursor.emplace();
    const bool loaded = loadFrameSettings(*this, *m_view, *m_commands);
    if (!loaded)
        m_startCursor.reset();
    return loaded;
}

void TMainForm::OnActivate()
{
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // The window manager's frame is known only now that the window is up; the stored
    // outer size can be met exactly.
    placeFrame(*this, appSettings());
    showStoredState(*this, appSettings().MainWindowState);
    // Toolbars restored afloat were shown before the frame and would stay beneath it.
    for (QToolBar *bar : m_commands->toolbars()) {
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
            m_windows->checkFileLater(document);
    }
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Refused before any question: Cancel in the work's progress ends it first.
    if (m_mdiArea->anyBusy()) {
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

void TMainForm::OnClose() { writeFrameSettings(*this, recentFiles()); }

FrameGeometry TMainForm::currentGeometry() const { return frameGeometryOf(*this); }

void TMainForm::MainMenu_Datei_Beenden_OnClick() { close(); }

void TMainForm::MainMenu_Optionen_EinstellungenKonfigurieren_OnClick()
{
    TPreferencesForm dialog(this);
    connect(&dialog, &TPreferencesForm::urlSettingsStored, m_windows.get(),
            &DocumentWindows::applyUrlSettings);
    connect(&dialog, &TPreferencesForm::editorSettingsStored, this,
            [this] { m_view->applyToDocuments(); });
    dialog.exec();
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

TMainChildForm *TMainForm::activeDocument() const { return m_mdiArea->activeDocument(); }

QMdiArea *TMainForm::mdiArea() const { return m_mdiArea; }

void TMainForm::showEmptyState() { m_windows->showEmptyState(); }

TMainChildForm *TMainForm::createDocumentWindow() { return m_windows->create(); }

void TMainForm::addDocumentTab(TMainChildForm *document) { m_windows->addTab(document); }

void TMainForm::PageCtrlChange()
{
    if (const int tag = m_pageCtrl->currentTag(); tag != 0)
        m_mdiArea->activateTag(tag);
}

QMenu *TMainForm::reopenMenu() const { return m_commands->reopenMenu(); }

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
