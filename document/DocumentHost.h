#pragma once

#include "text/CommandState.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMenu;
class TMainChildForm;

/// What a document window needs of the frame that holds it. The frame implements it; the
/// document window knows nothing else of the frame.
class DocumentHost
{
public:
    virtual ~DocumentHost() = default;

    /// The frame's File > New and File > Open.
    virtual void newDocument() = 0;
    virtual void openDocument() = 0;
    /// Asks the frame to close, which asks every document first (File > Exit).
    virtual void closeFrame() = 0;
    /// Opens files as File > Open does, once the drag that brought them has ended.
    virtual void openFiles(const QStringList &paths) = 0;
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
    /// True for the document the frame's buttons follow: the active one, or the one active
    /// last while a dialog has the keyboard.
    virtual bool isCurrentDocument(const TMainChildForm *document) const = 0;

    /// Selects the tab of document `tag` without bringing any window forward.
    virtual void selectTab(int tag) = 0;
    virtual void setTabText(int tag, const QString &text) = 0;
    virtual void removeTab(int tag) = 0;

    /// The frame with documents: Window menu, tab strip and the buttons of commands that
    /// work on any document.
    virtual void showDocumentState() = 0;
    /// The frame without documents.
    virtual void showEmptyState() = 0;

    /// The frame's toolbar button of a command.
    virtual bool isButtonEnabled(Command command) const = 0;
    virtual void setButtonEnabled(Command command, bool enabled) = 0;
};
