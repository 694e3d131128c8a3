#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A private home, configuration and state folder and working directory for one test, so
/// that settings files and recovery journals never leak between tests or into the
/// developer's own.
/// Everything is put back when it goes.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    QString home() const { return m_root.path() + "/home"; }
    QString configFolder() const { return m_root.path() + "/home/.config"; }
    /// Where the program keeps its recovery journals in this home.
    QString journalFolder() const { return m_root.path() + "/home/.local/state/quillnote"; }
    QString workFolder() const { return m_root.path() + "/cwd"; }
    /// Writes a file (folders made as needed) and returns its path.
    QString writeFile(const QString &path, const QByteArray &content) const;
    /// Writes a journal into the journal folder, readable by the user alone as the
    /// program's own are, and returns its path.
    QString writeJournal(const QString &name, const QByteArray &content) const;
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QByteArray m_oldState;
    QString m_oldWork;
};
