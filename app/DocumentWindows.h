#pragma once

#include "app/SaveDialog.h"
#include "document/DocumentHost.h"
#include "text/CommandState.h"

#include <QObject>

#include <memory>

class QMdiSubWindow;
class QStyle;
class DocumentArea;
class DocumentTabs;
class FrameCommands;
class MenuBarWindow;
class SaveSwitch;
class TMainChildForm;
class TMainForm;
class ViewCommands;

/// The frame's document windows: each made in a sub-window of the area with a tab of its own,
/// linked by its number (its Tag), and followed by what it signals: its tab, its entry in the
/// Window menu, the frame's buttons while it is the current one, the menus of the active one.
/// It is the frame's side of what the windows ask of it (DocumentHost), the Save dialog and
/// the Save switch of all windows included.
///
/// The frame owns it and lets it go before its own widgets: the area announces activations
/// while its windows are destroyed, and nobody is to follow them then.
class DocumentWindows : public QObject, public DocumentHost
{
public:
    /// Puts the tab strip's band and the area into the frame.
    DocumentWindows(TMainForm &frame, FrameCommands &commands, ViewCommands &view,
                    MenuBarWindow &menuBar, QStyle *toolWindowStyle);
    ~DocumentWindows() override;

    DocumentTabs *tabs() const { return m_tabs; }
    DocumentArea *area() const { return m_area; }

    /// A new, empty document window, shown and active; its tab comes with addTab.
    TMainChildForm *create();
    /// Numbers the document and gives it its tab.
    void addTab(TMainChildForm *document);
    /// The frame without documents: no Window menu, no tab strip, the document buttons off.
    void showEmptyState();
    /// The document's file is looked at once the activation has run its course.
    void checkFileLater(TMainChildForm *document);
    /// The Window menu's entries for the open documents, the active one checked.
    void updateWindowList();
    /// The Preferences dialog stored the link settings: every open document takes them.
    void applyUrlSettings(bool activeUrlLinks, bool autoUrlDetection);

    void newDocument() override;
    void openDocument() override;
    void openFiles(const QStringList &paths) override;
    void closeFrame() override;
    void rememberFile(const QString &path) override;
    QMenu *reopenMenu() const override;
    QString askSaveFileName(const QString &folder, const QString &fileName) override;
    QList<TMainChildForm *> documentsByActivation() const override;

private:
    void createArea(QStyle *toolWindowStyle);
    /// What the frame shows of a document window follows what it signals.
    void follow(TMainChildForm *document);
    void activated(QMdiSubWindow *window);
    /// The frame with documents: Window menu, tab strip and the buttons of commands that
    /// work on any document.
    void showDocumentState();
    void applyButtonUpdates(CommandTrigger trigger);

    TMainForm &m_frame;
    FrameCommands &m_commands;
    ViewCommands &m_view;
    MenuBarWindow &m_menuBar;
    DocumentTabs *m_tabs = nullptr;
    DocumentArea *m_area = nullptr;
    std::unique_ptr<SaveSwitch> m_saveSwitch;
    SaveDialog m_saveDialog;
    int m_documentCounter = 0;
};
