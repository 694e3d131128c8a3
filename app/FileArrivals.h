#pragma once

#include "platform/Globals.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QDropEvent;
class DocumentArea;
class TMainForm;
struct CommandLineFile;

/// Files that come to the frame from outside its own dialogs: dropped on the frame or on a
/// text, or handed over by a later start of the program. They open once the frame is free for
/// them; while a document window's long work runs (an open among them) the frame takes none.
class FileArrivals : public QObject
{
public:
    FileArrivals(TMainForm &frame, const DocumentArea &area);

    /// The frame's DragEnter and DragMove events: a drag of files is taken.
    void dragOver(QDropEvent &event);
    /// The frame's Drop event: the files dropped open.
    void drop(QDropEvent &event);
    /// Opens files as File > Open does, once the drag that brought them has ended.
    void openFiles(const QStringList &paths);
    /// The files a later start of the program handed over (full paths): opened once the
    /// frame is free for them, and the frame comes to the front.
    void openHanded(const QList<CommandLineFile> &files, const QString &activationToken);

private:
    TMainForm &m_frame;
    const DocumentArea &m_area;
    FileDrop m_fileDrop;
};
