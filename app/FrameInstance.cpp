#include "MainForm.h"

#include "app/CommandLine.h"
#include "app/FramePlacement.h"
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
    bringToFront(*this, activationToken);
}
