#include "MainForm.h"

#include "app/CommandLine.h"
#include "platform/ErrorReport.h"

#include <QApplication>
#include <QTimer>

// The frame's side of one instance per display: the files a later start handed over.

void TMainForm::openHandedFiles(const QList<CommandLineFile> &files,
                                const QString &activationToken)
{
    // Not in the middle of other work: the start, a question, a long operation.
    if (m_firstActivation || QApplication::activeModalWidget() || QApplication::overrideCursor()) {
        QTimer::singleShot(100, this, [this, files, activationToken] {
            openHandedFiles(files, activationToken);
        });
        return;
    }
    reportErrors([&] { openFilesAtLines(files); });
    // On Wayland only a token of the desktop's lets a window take the focus from another.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // A token is good for one activation, and none of the programs we start may take it.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}
