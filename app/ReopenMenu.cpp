/*
 * Keeps a submenu in step with a stored list of recent paths: whatever changes the list ends in
 * fill(), which rebuilds the entries and reports a chosen one by its path.
 */
#include "ReopenMenu.h"

#include "platform/FileName.h"

#include <QAction>

ReopenMenu::ReopenMenu(QWidget *parent) : QMenu(QStringLiteral("&Reopen"), parent)
{
    setObjectName(QStringLiteral("MainMenu_Datei_Reopen"));
    menuAction()->setObjectName(objectName());
    menuAction()->setStatusTip(QStringLiteral("Reopen a recent file"));
    menuAction()->setEnabled(false);
}

void ReopenMenu::load(const QString &settingsFile)
{
    m_files.load(settingsFile);
    fill();
}

void ReopenMenu::add(const QString &path)
{
    m_files.add(path);
    fill();
}

void ReopenMenu::remove(const QString &path)
{
    m_files.remove(path);
    fill();
}

void ReopenMenu::fill()
{
    clear();
    const QStringList paths = m_files.paths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        QAction *entry = addAction(recentFileCaption(int(i), path));
        entry->setStatusTip(shownFileName(path));
        // The path is captured by value, since the loop's variable is gone by the time the entry
        // is triggered.
        connect(entry, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    menuAction()->setEnabled(!paths.isEmpty());
}
