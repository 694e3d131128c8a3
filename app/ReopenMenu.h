#pragma once

#include "platform/RecentFiles.h"

#include <QMenu>

/// File > Reopen: an entry for each of the files last opened or saved, the most recent
/// first; the same submenu in the frame's File menu and in every document's. It is off while
/// there is no file to offer.
class ReopenMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ReopenMenu(QWidget *parent);

    const RecentFiles &files() const { return m_files; }
    /// The files the settings file names.
    void load(const QString &settingsFile);
    /// The path goes first.
    void add(const QString &path);
    void remove(const QString &path);

signals:
    /// The user chose the entry of this file.
    void chosen(const QString &path);

private:
    void fill();

    RecentFiles m_files;
};
