#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// A private home, configuration folder and working directory for one test, so that
/// settings files never leak between tests or into the developer's own configuration.
/// Everything is put back when it goes.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    QString home() const { return m_root.path() + "/home"; }
    QString configFolder() const { return m_root.path() + "/home/.config"; }
    QString workFolder() const { return m_root.path() + "/cwd"; }
    /// Writes a file (folders made as needed) and returns its path.
    QString writeFile(const QString &path, const QByteArray &content) const;
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_root;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    QString m_oldWork;
};
