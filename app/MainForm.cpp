#include "MainForm.h"

#include "app/DocumentWindowAccessible.h"
#include "app/ToolbarIcons.h"
#include "app/ToolbarLayout.h"
#include "dialogs/AboutForm.h"
#include "dialogs/PreferencesForm.h"
#include "document/MainChildForm.h"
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
#include <QSet>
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
    // Tool windows go where they are dropped at once, as the layout code expects.
    setAnimated(false);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillnote 1.0"));
    setWindowIcon(toolbarIcon(QStringLiteral("accessories-text-editor")));
    createMenus();
    createToolbars();
    setUpToolWindows(*this);
    connectForwardingButtons();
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

void TMainForm::createClientArea()
{
    m_pageCtrl = new QTabBar;
    m_pageCtrl->setObjectName(QStringLiteral("PageCtrl"));
    m_pageCtrl->setFocusPolicy(Qt::NoFocus);
    m_pageCtrl->setUsesScrollButtons(true);
    m_pageCtrl->setExpanding(false);
    m_pageCtrl->setDrawBase(false);
    m_pageCtrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pageCtrl->setFixedHeight(22);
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

    m_mdiArea = new QMdiArea;
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::documentActivated);
    connect(m_pageCtrl, &QTabBar::currentChanged, this, &TMainForm::PageCtrlChange);
    setCentralWidget(m_mdiArea);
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
    m_recentFiles.load(settings.SettingsFileName);
    fillReopenMenu();
    LoadToolbarLayout(*this, settings.SettingsFileName, ToolbarSectionPrefix);
    checkViewToggles();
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
                                  + m_recentFiles.entries());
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

bool TMainForm::isCurrentDocument(const TMainChildForm *document) const
{
    const QMdiSubWindow *current = m_mdiArea->currentSubWindow();
    return current && current->widget() == document;
}

TMainChildForm *TMainForm::activeDocument() const
{
    QMdiSubWindow *window = m_mdiArea->activeSubWindow();
    return window ? qobject_cast<TMainChildForm *>(window->widget()) : nullptr;
}

void TMainForm::showEmptyState()
{
    m_menus.value(QStringLiteral("MainMenu_Fenster"))->menuAction()->setVisible(false);
    applyButtonUpdates(CommandTrigger::LastDocumentClosing);
    m_pageCtrl->hide();
}

void TMainForm::showDocumentState()
{
    m_menus.value(QStringLiteral("MainMenu_Fenster"))->menuAction()->setVisible(true);
    applyButtonUpdates(CommandTrigger::FirstDocument);
    m_pageCtrl->show();
}

void TMainForm::applyButtonUpdates(CommandTrigger trigger)
{
    for (const CommandUpdate &update : commandUpdates(trigger, {})) {
        if (update.button)
            setButtonEnabled(update.command, *update.button);
    }
}

bool TMainForm::isButtonEnabled(Command command) const
{
    return m_buttons.value(command)->isEnabled();
}

void TMainForm::setButtonEnabled(Command command, bool enabled)
{
    m_buttons.value(command)->setEnabled(enabled);
}

TMainChildForm *TMainForm::createDocumentWindow()
{
    auto *document = new TMainChildForm(*this);
    QMdiSubWindow *window = m_mdiArea->addSubWindow(document);
    window->setAttribute(Qt::WA_DeleteOnClose);
    yieldSubWindowKeys(*window, *document);
    document->OnCreate();
    window->show();
    m_mdiArea->setActiveSubWindow(window);
    return document;
}

void TMainForm::yieldSubWindowKeys(QMdiSubWindow &window, const TMainChildForm &document) const
{
    // The sub-window's own menu binds keys of the platform's (Ctrl+W and Ctrl+F4 close it on
    // Linux); a key bound to both does neither, so the menus' commands keep theirs.
    QSet<QKeySequence> taken;
    const QList<QAction *> commands = m_actions.values() + document.findChildren<QAction *>();
    for (const QAction *command : commands) {
        for (const QKeySequence &key : command->shortcuts())
            taken.insert(key);
    }
    for (QAction *item : window.systemMenu()->actions()) {
        QList<QKeySequence> keys = item->shortcuts();
        if (keys.removeIf([&taken](const QKeySequence &key) { return taken.contains(key); }) > 0)
            item->setShortcuts(keys);
    }
}

void TMainForm::addDocumentTab(TMainChildForm *document)
{
    document->setTag(++m_documentCounter);
    // Selecting the tab from here must not bring any window forward.
    const QSignalBlocker quiet(m_pageCtrl);
    const int index = m_pageCtrl->addTab(literalCaption(document->document()->shortName()));
    m_pageCtrl->setTabData(index, document->tag());
    m_pageCtrl->setCurrentIndex(index);
    // A screen reader reads the Window menu without opening it.
    updateWindowList();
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

void TMainForm::setTabText(int tag, const QString &text)
{
    const int index = tabIndex(tag);
    if (index >= 0)
        m_pageCtrl->setTabText(index, literalCaption(text));
    updateWindowList();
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
        // The number is the entry's access key; the name is shown as it is.
        QAction *entry = windowMenu->addAction(QStringLiteral("&%1 %2").arg(
            QString::number(i + 1), literalCaption(document->caption())));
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
        m_saveDialogFolder = folderPart(chosen);
        m_saveDialogName = namePart(chosen);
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

QMenu *TMainForm::createPopupMenu()
{
    // Toolbars are shown and hidden from the View menu only.
    return nullptr;
}
