/*
 * Moves the process into a temporary home: the constructor notes the old environment and working
 * directory before changing them, and the destructor puts them back. The write helpers create
 * missing folders and end the program if a write fails.
 */
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

TempHome::TempHome()
    : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_oldState(qgetenv("XDG_STATE_HOME")), m_oldWork(QDir::currentPath())
{
    QDir().mkpath(configFolder());
    QDir().mkpath(workFolder());
    qputenv("HOME", home().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_STATE_HOME");
    QDir::setCurrent(workFolder());
}

TempHome::~TempHome()
{
    // Leaves the temporary folder before m_root is destroyed and removes it, which happens after
    // this body.
    QDir::setCurrent(m_oldWork);
    qputenv("HOME", m_oldHome);
    for (const auto &[name, old] : {std::pair{"XDG_CONFIG_HOME", m_oldConfig},
                                    std::pair{"XDG_STATE_HOME", m_oldState}}) {
        // A variable that was set but empty comes back unset, as qgetenv gives an empty array for
        // both.
        if (old.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, old);
    }
}

QString TempHome::writeFile(const QString &path, const QByteArray &content) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return QFileInfo(path).absoluteFilePath();
}

QString TempHome::writeJournal(const QString &name, const QByteArray &content) const
{
    const QString path = writeFile(journalFolder() + '/' + name, content);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QByteArray TempHome::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
