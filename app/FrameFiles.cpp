/*
 * Opens, creates and drops document windows. The ways in for existing files meet in
 * openDocumentWindow, which checks the name, creates the window, loads, adds the tab and remembers
 * the path, in that order. A load that throws takes its window down again and passes the exception
 * on, so callers can tell a failed or cancelled open from a refused one, which returns null.
 */
#include "MainForm.h"

#include "app/CommandLine.h"
#include "app/DocumentTabs.h"
#include "app/FileArrivals.h"
#include "app/FrameCommands.h"
#include "app/ReopenMenu.h"
#include "app/SingleInstance.h"
#include "document/DocumentFile.h"
#include "document/DocumentRecovery.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "platform/ErrorReport.h"
#include "platform/FileName.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"
#include "platform/RegularFile.h"
#include "platform/Settings.h"
#include "platform/WaitCursor.h"

#include <QDragEnterEvent>
#include <QMenu>

// The frame's ways into files: File > New and File > Open, the files named on the command
// line, unsaved text recovered after a crash, files dropped on the window (FileArrivals) and
// File > Reopen.

void TMainForm::openCommandLineFiles() { openFilesAtLines(commandLineFilesHere(m_commandLine)); }

// A line of 0 or less means that none was asked for. A refused file gives null and the next one is
// tried, whereas an exception from an open leaves the remaining files unopened.
void TMainForm::openFilesAtLines(const QList<CommandLineFile> &files)
{
    for (const CommandLineFile &file : files) {
        TMainChildForm *document = openDocumentWindow(file.name);
        if (document && file.line > 0)
            document->goToLine(file.line);
    }
}

// Recovery gets three ways to act on the frame: open a file in a window, drop a window again, and
// make an empty document.
void TMainForm::offerRecovery()
{
    ::offerRecovery({[this](const QString &path) { return openDocumentWindow(path); },
                     [this](TMainChildForm *document) { dropDocumentWindow(document); },
                     [this] {
                         // The handler returns nothing, so the new document is fetched as the
                         // active one, which relies on its window having become active.
                         MainMenu_Datei_Neu_OnClick();
                         return activeDocument();
                     }});
}

// Dropped and handed-over files: FileArrivals.
void TMainForm::dragEnterEvent(QDragEnterEvent *event) { m_arrivals->dragOver(*event); }

void TMainForm::dragMoveEvent(QDragMoveEvent *event) { m_arrivals->dragOver(*event); }

void TMainForm::dropEvent(QDropEvent *event) { m_arrivals->drop(*event); }

void TMainForm::openFiles(const QStringList &paths) { m_arrivals->openFiles(paths); }

void TMainForm::openHandedFiles(const QList<CommandLineFile> &files,
                                const QString &activationToken)
{
    m_arrivals->openHanded(files, activationToken);
}

void TMainForm::rememberFile(const QString &path) { m_commands->reopenMenu()->add(path); }

void TMainForm::reopenFile(const QString &path)
{
    // A file that is gone loses its menu entry first, and the open is attempted all the same.
    if (!fileExists(path))
        m_commands->reopenMenu()->remove(path);
    OpenDocumentFile(path);
}

void TMainForm::MainMenu_Datei_Neu_OnClick()
{
    TMainChildForm *document = createDocumentWindow();
    document->statusBar()->showPanels();
    addDocumentTab(document);
}

void TMainForm::MainMenu_Datei_Oeffnen_OnClick()
{
    const TMainChildForm *active = activeDocument();
    const QString path = active ? active->document()->path() : QString();
    // The dialog starts at the active document's file if that is a regular file on disk, otherwise
    // in the program's folder. The slash at the end marks that path as a folder, with no file name
    // behind it.
    const QString start = fileKind(path) == FileKind::Regular
                              ? path
                              : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString chosen = prompter().openFileName({QStringLiteral("Open File..."),
                                                    appSettings().OpenFilter, folderPart(start),
                                                    namePart(start)});
    // An empty name means that the dialog was cancelled.
    if (!chosen.isEmpty())
        OpenDocumentFile(absoluteFileName(chosen));
}

void TMainForm::OpenDocumentFile(const QString &name) { openDocumentWindow(name); }

// Returns the window of the requested file, or null if mayOpen refuses it. A failed load leaves by
// exception.
TMainChildForm *TMainForm::openDocumentWindow(const QString &name)
{
    if (!DocumentFile::mayOpen(name))
        return nullptr;
    TMainChildForm *document = createDocumentWindow();
    {
        // Lives for this block only, so the wait cursor is gone before warnAfterOpen is called.
        const WaitCursor hourglass;
        document->statusBar()->showSingleText(QStringLiteral("Loading file..."));
        try {
            document->loadFile(name);
        } catch (...) {
            // A window that holds no file is of no use to anyone: it goes again at once, a
            // cancelled open's too.
            dropDocumentWindow(document);
            // Passed on after the window is gone: FileArrivals, for one, stops opening further
            // files when it sees the failure.
            throw;
        }
        document->UpdateCommandState(StateUnchanged);
        addDocumentTab(document);
        if (appSettings().OpenAsReadOnlyIfIsReadOnly && IsReadOnlyFile(name))
            document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        document->statusBar()->showPanels();
    }
    // Reached only after a successful load, so a failed open adds nothing to File > Reopen.
    rememberFile(name);
    // The backup takes the same path through this method and gets a window of its own. The caller
    // still receives the document it asked for.
    if (const QString backup = document->file().warnAfterOpen(); !backup.isEmpty())
        OpenDocumentFile(backup);
    return document;
}

// The tab is found by the document's tag, so it must go before the document is deleted. Deleting
// the parent widget takes the document, its child, along. After the last one the frame's own File
// menu returns.
void TMainForm::dropDocumentWindow(TMainChildForm *document)
{
    m_pageCtrl->remove(document->tag());
    delete document->parentWidget();
    if (documents().isEmpty()) {
        showEmptyState();
        mergeMenus(nullptr);
    }
}
