#pragma once

#include "app/SaveDialog.h"
#include "document/DocumentHost.h"
#include "platform/Globals.h"
#include "platform/RecentFiles.h"
#include "platform/Settings.h"
#include "platform/WaitCursor.h"
#include "text/CommandState.h"

#include <QHash>
#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStyle;
class QTabBar;
class QToolBar;
class DocumentArea;
class DocumentTabs;
class FrameCommands;
class MenuBarWindow;
class SaveSwitch;
class TMainChildForm;
class ViewCommands;
struct CommandLineFile;

/// The frame window: menus, toolbars, the tab strip and the area the document windows
/// live in. It reads the settings when it is created and stores them when it closes.
class TMainForm : public QMainWindow, public DocumentHost
{
    Q_OBJECT

public:
    /// A command of the frame: what its menu items and toolbar buttons run.
    using Handler = void (TMainForm::*)();

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    /// Frame creation: resolves and loads the settings and applies them. Returns false when
    /// the user chose not to go on without a settings file; the frame must then not show.
    bool OnCreate();
    /// The first activation applies the stored window state; later ones do nothing.
    void OnActivate();
    /// The frame has agreed to close: stores its settings if the user wants that.
    void OnClose();

    void MainMenu_Datei_Beenden_OnClick();
    void MainMenu_Optionen_EinstellungenKonfigurieren_OnClick();
    void MainMenu_Hilfe_Infos_OnClick();
    /// Help > Contents: the program's help document in its own viewer.
    void MainMenu_Hilfe_Hilfethemen_OnClick();
    /// The View menu's toolbar toggles: show or hide the toolbar and set the check mark.
    void MainMenu_Optionen_ToolbarDateiEinblenden_OnClick();
    void MainMenu_Optionen_ToolbarBearbeitenEinblenden_OnClick();
    void MainMenu_Optionen_ToolbarMarkierungEinblenden_OnClick();
    void MainMenu_Optionen_ToolbarSuchenEinblenden_OnClick();
    void MainMenu_Optionen_ToolbarOptionenEinblenden_OnClick();
    void MainMenu_Optionen_ToolbarFensterEinblenden_OnClick();
    /// View > Font...: asks for the font of every document's text; [View] keeps it.
    void MainMenu_Optionen_Font_OnClick();
    /// View > Zoom In, Zoom Out and Reset Zoom: every document's text a point larger,
    /// smaller, or back at its font's size.
    void MainMenu_Optionen_ZoomIn_OnClick();
    void MainMenu_Optionen_ZoomOut_OnClick();
    void MainMenu_Optionen_ResetZoom_OnClick();
    /// The View menu's check marks: switched in every document at once, kept in [View].
    void MainMenu_Optionen_LineNumbers_OnClick();
    void MainMenu_Optionen_ShowWhitespace_OnClick();
    void MainMenu_Optionen_HighlightCurrentLine_OnClick();
    /// New: an empty untitled document.
    void MainMenu_Datei_Neu_OnClick();
    /// Open: asks for a file and opens it.
    void MainMenu_Datei_Oeffnen_OnClick();
    /// Opens the file (a full path) in a new document window. A missing file, and anything
    /// but a regular file, is reported; a file that cannot be read throws, and no window is
    /// left behind.
    void OpenDocumentFile(const QString &name);
    /// File > Reopen's entry: opens the file, or takes a missing one off the list and says
    /// so.
    void reopenFile(const QString &path);
    /// The files File > Reopen offers, the most recent first.
    const RecentFiles &recentFiles() const;
    /// Offers back, one by one, the unsaved changes of documents of runs that were killed.
    void offerRecovery();

    /// The names the program was started with, opened at the first activation.
    void setCommandLine(const QStringList &arguments) { m_commandLine = arguments; }
    /// The files a later start of the program handed over (full paths): opened once the
    /// frame is free for them, and the frame comes to the front.
    void openHandedFiles(const QList<CommandLineFile> &files, const QString &activationToken);
    /// The document windows, in the order they were created.
    QList<TMainChildForm *> documents() const;
    TMainChildForm *activeDocument() const;
    /// The user chose another tab: its document comes to the front.
    void PageCtrlChange();

    // What the document windows ask of the frame.
    void newDocument() override { MainMenu_Datei_Neu_OnClick(); }
    void openDocument() override { MainMenu_Datei_Oeffnen_OnClick(); }
    void closeFrame() override { MainMenu_Datei_Beenden_OnClick(); }
    void openFiles(const QStringList &paths) override;
    void rememberFile(const QString &path) override;
    QMenu *reopenMenu() const override;
    QString askSaveFileName(const QString &folder, const QString &fileName) override;
    QList<TMainChildForm *> documentsByActivation() const override;

    void MainMenu_Fenster_Vorheriges_OnClick();
    void MainMenu_Fenster_Naechstes_OnClick();
    void MainMenu_Fenster_Laengsteilen_OnClick();
    void MainMenu_Fenster_Querteilen_OnClick();
    void MainMenu_Fenster_Ueberlappen_OnClick();
    void MainMenu_Fenster_SymboleAnordnen_OnClick();

    /// The action of a menu item or toolbar button by its object name, as tests and tools
    /// name it.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QToolBar *toolbar(const QString &name) const;
    QTabBar *pageControl() const;
    QMdiArea *mdiArea() const;
    /// The frame's outer size and state as they would be stored now.
    FrameGeometry currentGeometry() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMenu *createPopupMenu() override;

private:
    /// Fills the menu bar with the frame's menus and, with a document active, its menus.
    void mergeMenus(const TMainChildForm *document);
    void createToolbars();
    void createClientArea();
    void applyStoredSize();
    void centerOnScreen();
    void openCommandLineFiles();
    /// Opens each file (a full path) and shows its line; a file that cannot be read throws,
    /// and the files after it are not opened.
    void openFilesAtLines(const QList<CommandLineFile> &files);
    /// OpenDocumentFile's work: the new document, or null when the file is missing.
    TMainChildForm *openDocumentWindow(const QString &name);
    TMainChildForm *createDocumentWindow();
    /// What the frame shows of a document window follows what it signals.
    void followDocument(TMainChildForm *document);
    /// True while a document window's long work runs (an open, a print, a search): the frame
    /// takes no files and does not close meanwhile.
    bool documentBusy() const;
    /// Takes away a document window that could not be filled.
    void dropDocumentWindow(TMainChildForm *document);
    void addDocumentTab(TMainChildForm *document);
    /// The frame with documents: Window menu, tab strip and the buttons of commands that
    /// work on any document; and without.
    void showDocumentState();
    void showEmptyState();
    /// True for the document the frame's buttons follow: the active one, or the one active
    /// last while a dialog has the keyboard.
    bool isCurrentDocument(const TMainChildForm *document) const;
    /// The Preferences dialog stored the link settings: every open document takes them.
    void applyUrlSettings(bool activeUrlLinks, bool autoUrlDetection);
    void applyButtonUpdates(CommandTrigger trigger);
    void documentActivated(QMdiSubWindow *window);
    /// The document's file is looked at once the activation has run its course.
    void checkFileLater(TMainChildForm *document);
    /// The Window menu's entries for the open documents, the active one checked.
    void updateWindowList();

    QStyle *m_toolWindowStyle = nullptr;
    std::unique_ptr<FrameCommands> m_commands;
    std::unique_ptr<ViewCommands> m_view;
    MenuBarWindow *m_menuBarWindow = nullptr;
    DocumentTabs *m_pageCtrl = nullptr;
    DocumentArea *m_mdiArea = nullptr;
    QHash<QString, QToolBar *> m_toolbars;
    std::unique_ptr<SaveSwitch> m_saveSwitch;
    bool m_firstActivation = true;
    int m_documentCounter = 0;
    QStringList m_commandLine;
    FileDrop m_fileDrop;
    SaveDialog m_saveDialog;
    std::optional<WaitCursor> m_startCursor;
};
