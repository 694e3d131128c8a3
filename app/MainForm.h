#pragma once

#include "platform/Globals.h"
#include "platform/RecentFiles.h"
#include "platform/Settings.h"
#include "platform/WaitCursor.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QMdiArea;
class QMenu;
class QStyle;
class QTabBar;
class QToolBar;
class DocumentArea;
class DocumentTabs;
class DocumentWindows;
class FileArrivals;
class FrameCommands;
class MenuBarWindow;
class TMainChildForm;
class ViewCommands;
struct CommandLineFile;

/// The frame window: menus, toolbars, the tab strip and the area the document windows
/// live in. It reads the settings when it is created and stores them when it closes.
class TMainForm : public QMainWindow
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

    /// Opens files as File > Open does, once the drag that brought them has ended.
    void openFiles(const QStringList &paths);
    /// A document was saved as this file: it goes first in File > Reopen.
    void rememberFile(const QString &path);
    /// File > Reopen, the same submenu in the frame's and every document's File menu.
    QMenu *reopenMenu() const;
    /// The open document windows, the active one first and the one activated longest ago
    /// last.
    QList<TMainChildForm *> documentsByActivation() const;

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
    friend class FileArrivals;

    /// Fills the menu bar with the frame's menus and, with a document active, its menus.
    void mergeMenus(const TMainChildForm *document);
    void openCommandLineFiles();
    /// Opens each file (a full path) and shows its line; a file that cannot be read throws,
    /// and the files after it are not opened.
    void openFilesAtLines(const QList<CommandLineFile> &files);
    /// OpenDocumentFile's work: the new document, or null when the file is missing.
    TMainChildForm *openDocumentWindow(const QString &name);
    TMainChildForm *createDocumentWindow();
    /// Takes away a document window that could not be filled.
    void dropDocumentWindow(TMainChildForm *document);
    void addDocumentTab(TMainChildForm *document);
    /// The frame without documents.
    void showEmptyState();

    QStyle *m_toolWindowStyle = nullptr;
    std::unique_ptr<FrameCommands> m_commands;
    std::unique_ptr<ViewCommands> m_view;
    MenuBarWindow *m_menuBarWindow = nullptr;
    DocumentTabs *m_pageCtrl = nullptr;
    DocumentArea *m_mdiArea = nullptr;
    // Declared last of the parts it uses, so that it goes first.
    std::unique_ptr<DocumentWindows> m_windows;
    std::unique_ptr<FileArrivals> m_arrivals;
    bool m_firstActivation = true;
    QStringList m_commandLine;
    std::optional<WaitCursor> m_startCursor;
};
