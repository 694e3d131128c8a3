/*
 * Makes the document windows and ties each to its tab, the Window menu, the buttons and the menus
 * of the frame. A document is created and connected first and numbered by addTab later; from then
 * on its signals update the tab of that number. Activation runs both ways: a tab change goes to
 * the frame's handler, while an activated document selects its tab silently, so the two do not
 * chase each other. Much of the rest passes a document's requests on to the frame.
 */
#include "DocumentWindows.h"

#include "app/DocumentArea.h"
#include "app/DocumentTabs.h"
#include "app/FrameCommands.h"
#include "app/MainForm.h"
#include "app/ReopenMenu.h"
#include "app/ToolbarLayout.h"
#include "app/ViewCommands.h"
#include "document/MainChildForm.h"
#include "document/SaveSwitch.h"
#include "document/TextDocument.h"
#include "platform/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

// The Save switch is built on the Save button, so the commands must have made that button before
// this runs.
DocumentWindows::DocumentWindows(TMainForm &frame, FrameCommands &commands, ViewCommands &view,
                                 MenuBarWindow &menuBar, QStyle *toolWindowStyle)
    : m_frame(frame),
      m_commands(commands),
      m_view(view),
      m_menuBar(menuBar),
      m_saveSwitch(std::make_unique<SaveSwitch>(*commands.button(Command::Save)))
{
    // Hidden until a document reports that it was created; see showDocumentState.
    QMenu *windowMenu = m_commands.windowMenu();
    windowMenu->menuAction()->setVisible(false);
    // Captions change on Save As, so the list is brought up to date whenever it opens.
    connect(windowMenu, &QMenu::aboutToShow, this, &DocumentWindows::updateWindowList);
    createArea(toolWindowStyle);
}

// Defined here, where SaveSwitch is a complete type, as the unique_ptr needs to delete it; the
// header only declares that class.
DocumentWindows::~DocumentWindows() = default;

void DocumentWindows::createArea(QStyle *toolWindowStyle)
{
    m_tabs = new DocumentTabs;
    // The band of tabs is as wide as the frame, directly below the top dock: the top dock's
    // last row, of its own, which no toolbar can take (see ToolbarLayout).
    auto *pagePanel = new QToolBar(&m_frame);
    pagePanel->setObjectName(TabBandName);
    pagePanel->setMovable(false);
    pagePanel->setStyle(toolWindowStyle);
    pagePanel->setFloatable(false);
    pagePanel->setAllowedAreas(Qt::TopToolBarArea);
    // The same height as the tab strip sets for itself.
    pagePanel->setFixedHeight(22);
    pagePanel->addWidget(m_tabs);
    m_frame.addToolBarBreak(Qt::TopToolBarArea);
    m_frame.addToolBar(Qt::TopToolBarArea, pagePanel);

    m_area = new DocumentArea;
    connect(m_area, &QMdiArea::subWindowActivated, this, &DocumentWindows::activated);
    connect(m_tabs, &QTabBar::currentChanged, &m_frame, &TMainForm::PageCtrlChange);
    m_frame.setCentralWidget(m_area);
}

TMainChildForm *DocumentWindows::create()
{
    // The steps are in order: the signals are connected before OnCreate runs, so none it sends is
    // missed, and the window is shown before it is made active. The document has no tab yet when
    // this returns.
    auto *document = new TMainChildForm(*this, *m_saveSwitch);
    follow(document);
    // The frame's direct child actions are the commands whose keys the sub-window's menu must give
    // up.
    QMdiSubWindow *window =
        m_area->add(document, m_frame.findChildren<QAction *>(Qt::FindDirectChildrenOnly));
    document->OnCreate();
    window->show();
    m_area->setActiveSubWindow(window);
    return document;
}

// The handlers below read the tag when a signal arrives, not when it is connected, because addTab
// sets it only after create has connected them.
void DocumentWindows::follow(TMainChildForm *document)
{
    m_view.applyTo(*document);
    connect(document, &TMainChildForm::zoomRequested, this,
            [this](int steps) { m_view.zoomBy(steps); });
    // The read-only state belongs to the text document, so this signal comes from it and not from
    // the window.
    connect(document->document(), &TextDocument::readOnlyChanged, this,
            [this, document](bool readOnly) { m_tabs->setLocked(document->tag(), readOnly); });
    connect(document, &TMainChildForm::created, this, &DocumentWindows::showDocumentState);
    connect(document, &TMainChildForm::activated, this,
            [this, document] { m_tabs->select(document->tag()); });
    connect(document, &TMainChildForm::captionChanged, this, [this, document] {
        m_tabs->setText(document->tag(), document->document()->shortName());
        updateWindowList();
    });
    // Background documents report updates too, and the buttons are shared, so only the current
    // document's are applied. isCurrent holds while the frame is inactive as well, which keeps the
    // buttons up to date then.
    connect(document, &TMainChildForm::commandsUpdated, this,
            [this, document](const QList<CommandUpdate> &updates) {
                if (m_area->isCurrent(document))
                    m_commands.applyToButtons(updates);
            });
    connect(document, &TMainChildForm::lastClosing, this, &DocumentWindows::showEmptyState);
    connect(document, &TMainChildForm::closed, this,
            [this, document] { m_tabs->remove(document->tag()); });
}

void DocumentWindows::addTab(TMainChildForm *document)
{
    // Counted up before use, so the first document gets 1. A number is not given again after its
    // document closes, so a late signal cannot reach another document's tab.
    document->setTag(++m_documentCounter);
    m_tabs->add(document->tag(), document->document()->shortName());
    // Must follow add, since setLocked ignores a number without a tab. It also brings in a
    // read-only state set before the tab existed.
    m_tabs->setLocked(document->tag(), document->document()->isReadOnly());
    // A screen reader reads the Window menu without opening it.
    updateWindowList();
}

// Runs at the lastClosing signal, and undoes what showDocumentState does.
void DocumentWindows::showEmptyState()
{
    m_commands.windowMenu()->menuAction()->setVisible(false);
    applyButtonUpdates(CommandTrigger::LastDocumentClosing);
    m_tabs->hide();
}

void DocumentWindows::showDocumentState()
{
    m_commands.windowMenu()->menuAction()->setVisible(true);
    applyButtonUpdates(CommandTrigger::FirstDocument);
    m_tabs->show();
}

void DocumentWindows::applyButtonUpdates(CommandTrigger trigger)
{
    // No document's state goes in: the empty second argument leaves the trigger alone to decide
    // the updates.
    m_commands.applyToButtons(commandUpdates(trigger, {}));
}

void DocumentWindows::activated(QMdiSubWindow *window)
{
    TMainChildForm *document = DocumentArea::documentIn(window);
    // The area also reports no active window while the frame itself is inactive; the
    // document's menus stay until there is no document left.
    if (!document) {
        // documents() leaves out closed documents, so the menus also go while the last window is
        // still being destroyed.
        if (m_area->documents().isEmpty())
            m_commands.showMenusIn(m_menuBar, nullptr);
        return;
    }
    // The document's menus are put in place before it handles its activation; the Window menu is
    // rebuilt after that, so that its check mark moves to this document.
    m_commands.showMenusIn(m_menuBar, document);
    document->OnActivate();
    updateWindowList();
    checkFileLater(document);
}

void DocumentWindows::checkFileLater(TMainChildForm *document)
{
    // After the activation has run its course, and not under another question.
    QTimer::singleShot(0, document, [document] {
        if (!QApplication::activeModalWidget())
            reportErrors([document] { document->checkFileOnDisk(); });
    });
}

void DocumentWindows::updateWindowList() { m_area->listIn(*m_commands.windowMenu()); }

void DocumentWindows::applyUrlSettings(bool activeUrlLinks, bool autoUrlDetection)
{
    for (TMainChildForm *document : m_area->documents())
        document->applyUrlSettings(activeUrlLinks, autoUrlDetection);
}

// This and the next methods hand a document's request to the frame, which runs the same handlers
// as its own menu items.
void DocumentWindows::newDocument() { m_frame.MainMenu_Datei_Neu_OnClick(); }

void DocumentWindows::openDocument() { m_frame.MainMenu_Datei_Oeffnen_OnClick(); }

void DocumentWindows::openFiles(const QStringList &paths) { m_frame.openFiles(paths); }

void DocumentWindows::closeFrame() { m_frame.MainMenu_Datei_Beenden_OnClick(); }

void DocumentWindows::rememberFile(const QString &path) { m_frame.rememberFile(path); }

QMenu *DocumentWindows::reopenMenu() const { return m_commands.reopenMenu(); }

QString DocumentWindows::askSaveFileName(const QString &folder, const QString &fileName)
{
    // One dialog object serves all the windows, so whatever it keeps between calls is shared by
    // them.
    return m_saveDialog.ask(folder, fileName);
}

QList<TMainChildForm *> DocumentWindows::documentsByActivation() const
{
    return m_area->documentsByActivation();
}
