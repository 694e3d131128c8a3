#include "FileArrivals.h"

#include "app/CommandLine.h"
#include "app/DocumentArea.h"
#include "app/FramePlacement.h"
#include "app/MainForm.h"
#include "platform/ErrorReport.h"
#include "platform/FileName.h"

#include <QApplication>
#include <QDropEvent>
#include <QTimer>

FileArrivals::FileArrivals(TMainForm &frame, const DocumentArea &area)
    : m_frame(frame), m_area(area)
{
}

void FileArrivals::dragOver(QDropEvent &event)
{
    if (!m_area.anyBusy())
        m_fileDrop.take(event);
}

void FileArrivals::drop(QDropEvent &event)
{
    if (m_area.anyBusy())
        return;
    const QStringList files = m_fileDrop.take(event);
    if (!files.isEmpty())
        openFiles(files);
}

void FileArrivals::openFiles(const QStringList &paths)
{
    // The drag's source waits until the drop is taken: questions come after.
    QTimer::singleShot(0, this, [this, paths] {
        if (m_area.anyBusy()) {
            QTimer::singleShot(100, this, [this, paths] { openFiles(paths); });
            return;
        }
        // A cancelled open ends the drop: the files after it are not opened either.
        for (const QString &path : paths) {
            // A folder is no document; File > Open would not offer it either.
            if (isFolder(path))
                continue;
            bool opened = false;
            reportErrors([&] {
                m_frame.OpenDocumentFile(absoluteFileName(path));
                opened = true;
            });
            if (!opened)
                break;
        }
    });
}

void FileArrivals::openHanded(const QList<CommandLineFile> &files,
                              const QString &activationToken)
{
    // Not in the middle of other work: the start, a question, a long operation.
    if (m_frame.m_firstActivation || QApplication::activeModalWidget()
        || QApplication::overrideCursor()) {
        QTimer::singleShot(100, this, [this, files, activationToken] {
            openHanded(files, activationToken);
        });
        return;
    }
    reportErrors([&] { m_frame.openFilesAtLines(files); });
    bringToFront(m_frame, activationToken);
}
