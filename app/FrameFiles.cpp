#include "MainForm.h"

#include "app/SingleInstance.h"
#include "document/MainChildForm.h"
#include "document/RecoveryJournal.h"
#include "document/TextDocument.h"
#include "platform/ErrorReport.h"
#include "platform/FileStamp.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

// The frame's ways into files: File > New and File > Open, the files named on the command
// line, unsaved text recovered after a crash, files dropped on the window and File > Reopen.

void TMainForm::openCommandLineFiles() { openFilesAtLines(commandLineFilesHere(m_commandLine)); }

void TMainForm::openFilesAtLines(const QList<CommandLineFile> &files)
{
    for (const CommandLineFile &file : files) {
        TMainChildForm *document = openDocumentWindow(file.name);
        if (document && file.line > 0)
            document->goToLine(file.line);
    }
}

void TMainForm::offerRecovery()
{
    for (OrphanJournal &journal : findOrphanJournals(recoveryFolder())) {
        const QString path = journal.content().base.path;
        const PromptButton answer = showMessage(
            QStringLiteral("Quillnote 1.0"),
            QStringLiteral("Recover the unsaved changes of \"%1\"?")
                .arg(path.isEmpty() ? TextDocument::UntitledName : path),
            PromptIcon::Question, PromptButton::Yes | PromptButton::No);
        if (answer == PromptButton::Yes)
            reportErrors([&] { recoverDocument(std::move(journal)); });
        else
            journal.discard();
    }
}

void TMainForm::recoverDocument(OrphanJournal &&journal)
{
    const JournalContent &content = journal.content();
    const JournalBase &base = content.base;
    // The edits go onto the file only while it is the one they were made to; otherwise what
    // was typed comes back in a new document, and the file is left alone.
    if (!base.path.isEmpty() && FileStamp::of(base.path) == base.stamp
        && fileSampleHash(base.path) == base.hash) {
        if (TMainChildForm *document = openDocumentWindow(base.path)) {
            if (document->recover(std::move(journal)))
                return;
            dropDocumentWindow(document);
        }
    }
    MainMenu_Datei_Neu_OnClick();
    activeDocument()->takeRecoveredText(survivingInsertions(base.length, content.edits));
    journal.discard();
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event) { m_fileDrop.take(*event); }

void TMainForm::dragMoveEvent(QDragMoveEvent *event) { m_fileDrop.take(*event); }

void TMainForm::dropEvent(QDropEvent *event)
{
    const QStringList files = m_fileDrop.take(*event);
    if (!files.isEmpty())
        openFiles(files);
}

void TMainForm::openFiles(const QStringList &paths)
{
    // The drag's source waits until the drop is taken: questions come after.
    QTimer::singleShot(0, this, [this, paths] {
        for (const QString &path : paths) {
            // A folder is no document; File > Open would not offer it either.
            if (QFileInfo(path).isDir())
                continue;
            bool opened = false;
            reportErrors([&] {
                OpenDocumentFile(QFileInfo(path).absoluteFilePath());
                opened = true;
            });
            if (!opened)
                break;
        }
    });
}

void TMainForm::rememberFile(const QString &path)
{
    m_recentFiles.add(path);
    fillReopenMenu();
}

void TMainForm::reopenFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        m_recentFiles.remove(path);
        fillReopenMenu();
    }
    OpenDocumentFile(path);
}

void TMainForm::fillReopenMenu()
{
    m_reopenMenu->clear();
    const QStringList paths = m_recentFiles.paths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        QAction *entry = m_reopenMenu->addAction(recentFileCaption(int(i), path));
        entry->setStatusTip(path);
        connect(entry, &QAction::triggered, this,
                [this, path] { reportErrors([&] { reopenFile(path); }); });
    }
    m_reopenMenu->menuAction()->setEnabled(!paths.isEmpty());
}

void TMainForm::MainMenu_Datei_Neu_OnClick()
{
    TMainChildForm *document = createDocumentWindow();
    document->showPanels();
    addDocumentTab(document);
}

void TMainForm::MainMenu_Datei_Oeffnen_OnClick()
{
    const TMainChildForm *active = activeDocument();
    const QString path = active ? active->document()->path() : QString();
    const QString start = QFileInfo(path).isFile()
                              ? path
                              : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString chosen = prompter().openFileName({QStringLiteral("Open File..."),
                                                    appSettings().OpenFilter, folderPart(start),
                                                    namePart(start)});
    if (!chosen.isEmpty())
        OpenDocumentFile(QFileInfo(chosen).absoluteFilePath());
}

void TMainForm::OpenDocumentFile(const QString &name) { openDocumentWindow(name); }

TMainChildForm *TMainForm::openDocumentWindow(const QString &name)
{
    if (!QFileInfo::exists(name)) {
        showMessage(QStringLiteral("Error:"),
                    QStringLiteral("The file \"%1\" has not been found.").arg(name),
                    PromptIcon::Error, PromptButton::Ok);
        return nullptr;
    }
    // Looked at before any window is made: a named pipe or a device is never opened, so
    // nothing waits on it or reads it without end.
    const FileKind kind = fileKind(name);
    if (kind != FileKind::Regular && kind != FileKind::Unreadable) {
        showMessage(QStringLiteral("Error:"), notRegularFileMessage(name, kind), PromptIcon::Error,
                    PromptButton::Ok);
        return nullptr;
    }
    TMainChildForm *document = createDocumentWindow();
    {
        const WaitCursor hourglass;
        document->showSingleText(QStringLiteral("Loading file..."));
        document->statusBar()->repaint();
        try {
            document->loadFile(name);
        } catch (...) {
            // A window that holds no file is of no use to anyone: it goes again at once.
            dropDocumentWindow(document);
            throw;
        }
        document->UpdateCommandState(StateUnchanged);
        addDocumentTab(document);
        if (appSettings().OpenAsReadOnlyIfIsReadOnly && IsReadOnlyFile(name))
            document->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        document->showPanels();
    }
    rememberFile(name);
    if (document->looksBinary()) {
        showMessage(QStringLiteral("Warning:"),
                    QStringLiteral("The file \"%1\" looks like a binary file: it holds NUL "
                                   "characters.\rIt is shown as text; the bytes you do not edit "
                                   "are saved as they are.")
                        .arg(name),
                    PromptIcon::Warning, PromptButton::Ok);
    }
    const QString backup = unfinishedSaveBackup(name);
    if (!backup.isEmpty()
        && showMessage(QStringLiteral("Warning:"),
                       QStringLiteral("The last save of \"%1\" did not finish: the file may be "
                                      "incomplete.\rIts content from before that save is kept "
                                      "in \"%2\".\rDo you want to open that copy as well?")
                           .arg(name, backup),
                       PromptIcon::Warning, PromptButton::Yes | PromptButton::No)
               == PromptButton::Yes)
        OpenDocumentFile(backup);
    return document;
}

void TMainForm::dropDocumentWindow(TMainChildForm *document)
{
    removeTab(document->tag());
    delete document->parentWidget();
    if (documents().isEmpty()) {
        showEmptyState();
        mergeMenus(nullptr);
    }
}
