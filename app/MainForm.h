#pragma once

#include "app/Settings.h"
#include "platform/WaitCursor.h"

#include <QHash>
#include <QMainWindow>

#include <optional>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QTabBar;
class QToolBar;

/// The frame window: menus, toolbars, the tab strip and the area the document windows
/// live in. It reads the settings when it is created and stores them when it closes.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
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

    /// The action of a menu item or toolbar button by its object name, for the commands
    /// that later parts of the program attach.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QToolBar *toolbar(const QString &name) const;
    QTabBar *pageControl() const { return m_pageCtrl; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    /// The frame's outer size and state as they would be stored now.
    FrameGeometry currentGeometry() const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QMenu *createPopupMenu() override;

private:
    void createMenus();
    void createToolbars();
    void createClientArea();
    void applyStoredSize();
    void centerOnScreen();

    QMenuBar *m_menuBar = nullptr;
    QTabBar *m_pageCtrl = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QToolBar *> m_toolbars;
    bool m_firstActivation = true;
    std::optional<WaitCursor> m_startCursor;
};
