#pragma once

#include "platform/ShellLaunch.h"

#include <QList>
#include <QString>
#include <QStringList>

/// Records what would have been started instead of starting it. Installed for its lifetime.
class FakeLauncher : public ShellLauncher
{
public:
    struct Call
    {
        QString kind; // "start" or "open"
        QString target;
        QStringList arguments;
        QString workingFolder;
    };

    FakeLauncher() { setShellLauncher(this); }
    ~FakeLauncher() override { setShellLauncher(nullptr); }

    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingFolder) override
    {
        calls.append({QStringLiteral("start"), program, arguments, workingFolder});
        return startResult;
    }

    bool openUrl(const QUrl &url) override
    {
        calls.append({QStringLiteral("open"), url.toString(), {}, {}});
        return openResult;
    }

    /// What was handed to the desktop's opener, in order.
    QStringList opened() const
    {
        QStringList targets;
        for (const Call &call : calls) {
            if (call.kind == QLatin1String("open"))
                targets.append(call.target);
        }
        return targets;
    }

    QList<Call> calls;
    bool startResult = true;
    bool openResult = true;
};
