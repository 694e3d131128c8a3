#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMenu;
class TMainChildForm;

/// The services a document window asks of the frame that holds it. The frame implements it;
/// what the window has to tell the frame, it signals.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    /// The frame's File > New and File > Open.
    virtual void newDocument() = 0;
    virtual void openDocument() = 0;
    /// Opens files as File > Open does, once the drag that brought them has ended.
    virtual void openFiles(const QStringList &paths) = 0;
    /// Asks the frame to close, which asks every document first (File > Exit).
    virtual void closeFrame() = 0;
    /// A document was saved as this file: it goes first in File > Reopen.
    virtual void rememberFile(const QString &path) = 0;
    /// File > Reopen, the same submenu in the frame's and every document's File menu.
    virtual QMenu *reopenMenu() const = 0;
    /// The Save dialog, which keeps its folder and name between uses; a `folder` that
    /// exists replaces them first. Returns the chosen path, or empty for Cancel.
    virtual QString askSaveFileName(const QString &folder, const QString &fileName) = 0;
    /// The open document windows, the active one first and the one activated longest ago
    /// last.
    virtual QList<TMainChildForm *> documentsByActivation() const = 0;
};
