/*
 * Reads and writes the document's file, notices what other programs did to it, and keeps the
 * recovery journal in step. A load and a successful save both end by recording the file's stamp
 * and hash, clearing the modified flag and resetting the journal, because journaled edits count
 * from the file as it was then. Edits made afterwards arrive in journalEdit(), the first of which
 * opens a new journal. Two stamps drive the questions to the user: the disk stamp is the file the
 * text belongs to, the seen stamp the state last looked at.
 */
#include "MainChildForm.h"

#include "document/DocumentHost.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Errors.h"
#include "platform/FileStamp.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"
#include "platform/SafeSave.h"
#include "platform/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStatusBar>

// The document window and its file: loading and saving, changes made by other programs, and
// the recovery journal of the unsaved edits.

void TMainChildForm::loadFile(const QString &path)
{
    // Taken before the read: a change while reading shows as a change afterwards.
    const FileStamp stamp = FileStamp::of(path);
    const QByteArray hash = fileSampleHash(path);
    // If the read throws, nothing below runs: stamp, path, modified flag and journal still
    // describe the previous text.
    m_document->setFormat(m_richEdit->loadFile(path));
    m_document->setDisk(stamp, hash);
    m_document->setModified(false);
    m_document->setPath(path);
    resetJournal();
}

void TMainChildForm::resetJournal()
{
    // Flushing delivers edits still waiting in the buffer to journalEdit(), which drops them while
    // paused. Without the pause, or with the flush after the discard, they could open a new
    // journal holding edits that the file already contains.
    m_journalPaused = true;
    m_richEdit->buffer().flushEdits();
    m_journalPaused = false;
    m_journal.discard();
    // With a new base, a journal that could not be started before gets another try.
    m_journalUnavailable = false;
}

void TMainChildForm::journalEdit(const TextEdit &edit)
{
    if (m_journalPaused)
        return;
    if (!m_journal.isOpen()) {
        // After a failed start the following edits go unrecorded until resetJournal(). A journal
        // started later would lack the edits before it, and its base would not match the file.
        if (m_journalUnavailable)
            return;
        // The first edit since the text was the file's: the text it was made to is the
        // file, of the length the text had before it.
        JournalBase base{m_document->path(), m_document->diskStamp(), m_document->diskHash(),
                         m_richEdit->buffer().textView().size() - edit.inserted.size()};
        if (!m_journal.start(base)) {
            m_journalUnavailable = true;
            return;
        }
    }
    // Reached by the edit that opened the journal too, so the first one is recorded like the rest.
    m_journal.record(edit);
}

bool TMainChildForm::recover(OrphanJournal &&journal)
{
    const JournalContent &content = journal.content();
    // The length is compared first, and a mismatch stops before any edit is applied: a text of
    // 1180 against a base of 1200 returns false untouched. The journal has not been moved from at
    // this point, so after a refusal the caller still holds it.
    if (m_richEdit->buffer().textView().size() != content.base.length
        || !m_richEdit->applyEdits(content.edits))
        return false;
    // `content` refers into the journal and must not be used after this move.
    m_journal.adopt(std::move(journal));
    m_document->setModified(true);
    RichEdit_OnChange();
    return true;
}

void TMainChildForm::takeRecoveredText(const QByteArray &text)
{
    m_richEdit->setSelText(QString::fromUtf8(text));
    // The insertion has to reach the journal before sync(); the other way round, sync() could miss
    // it.
    m_richEdit->buffer().flushEdits();
    m_journal.sync();
    m_document->setModified(true);
    RichEdit_OnChange();
}

void TMainChildForm::checkFileOnDisk()
{
    // One look per activation; none while a question about it is open.
    if (m_checkingDisk || m_closed || m_document->path().isEmpty())
        return;
    // A message box runs its own event loop, and closing it can activate the window again, which
    // would start a second look. The guard below clears the flag on each way out, including an
    // exception from a reload.
    m_checkingDisk = true;
    const auto done = qScopeGuard([this] { m_checkingDisk = false; });
    const FileStamp now = FileStamp::of(m_document->path());
    const DiskChange change = diskChange(m_document->diskStamp(), m_document->seenStamp(), now);
    // Stored before any question is asked, so the next look compares with this state and not with
    // the older one.
    m_document->setSeenStamp(now);
    switch (change) {
    case DiskChange::None:
        break;
    case DiskChange::Missing:
        // The text is all there is of it now.
        m_document->setModified(true);
        RichEdit_OnChange();
        showMessage(QStringLiteral("Warning:"),
                    QStringLiteral("The file \"%1\" has been deleted or moved by another program.")
                        .arg(caption()),
                    PromptIcon::Warning, PromptButton::Ok);
        break;
    case DiskChange::Changed:
        // The answer needs no handling: after a No the disk stamp stays old, so a later save still
        // asks before overwriting.
        offerReload();
        break;
    }
}

bool TMainChildForm::offerReload()
{
    const PromptButton reload = showMessage(
        QStringLiteral("Warning!"),
        QStringLiteral("The file \"%1\" has been changed by another program. Reload it?")
            .arg(caption()),
        PromptIcon::Question, PromptButton::Yes | PromptButton::No);
    if (reload != PromptButton::Yes)
        return false;
    // The control knows of the last keystroke before its change notice reaches the model.
    if (m_richEdit->isModified()
        && showMessage(QStringLiteral("Warning!"),
                       QStringLiteral("The text in the \"%1\" file has changed.\rDo you want to "
                                      "discard the changes?")
                           .arg(caption()),
                       PromptIcon::Question, PromptButton::Yes | PromptButton::No)
               != PromptButton::Yes)
        return false;
    // Taken before the load replaces the text.
    const int line = m_richEdit->caretLine();
    {
        const WaitCursor hourglass;
        showSingleText(QStringLiteral("Loading file..."));
        // Painted at once, because the load blocks the event loop and a queued update would come
        // too late.
        m_statusBar->repaint();
        const auto backToPanels = qScopeGuard([this] { showPanels(); });
        loadFile(m_document->path());
    }
    UpdateCommandState(StateUnchanged);
    m_richEdit->goToLine(line);
    return true;
}

bool TMainChildForm::mayOverwriteFile(const QString &name)
{
    // Only the document's own file is known: any other is the Save dialog's business.
    if (name != m_document->path())
        return true;
    const FileStamp now = FileStamp::of(name);
    const FileStamp disk = m_document->diskStamp();
    // No question when the document has no known file state, when the file is gone, or when it is
    // still the one the text came from.
    if (!disk.exists || !now.exists || now == disk)
        return true;
    // Suppose the text came from state A and the file is now B. If B has not been seen, a reload
    // is offered first; if the user already declined it on activation, seen is B and only the
    // overwrite question follows.
    if (now != m_document->seenStamp()) {
        m_document->setSeenStamp(now);
        // After a reload the text is the file's own, so there is nothing left to save.
        if (offerReload())
            return false;
    }
    return showMessage(QStringLiteral("Warning!"),
                       QStringLiteral("The file \"%1\" has been changed by another program. "
                                      "Overwrite it?")
                           .arg(name),
                       PromptIcon::Question, PromptButton::Yes | PromptButton::No)
           == PromptButton::Yes;
}

bool TMainChildForm::SaveDocumentAs(const QString &name)
{
    const QString chosen = m_host.askSaveFileName(folderPart(name), namePart(name));
    if (chosen.isEmpty())
        return false;
    // Made absolute because mayOverwriteFile() compares the name with the document's path as plain
    // text.
    return SaveDocument(QFileInfo(chosen).absoluteFilePath());
}

bool TMainChildForm::SaveDocument(const QString &name)
{
    if (!mayOverwriteFile(name))
        return false;
    if (QFileInfo::exists(name) && IsReadOnlyFile(name)) {
        const PromptButton answer = showMessage(
            QStringLiteral("Warning!"),
            QStringLiteral("\"%1\" is a read only file.\rDo you want to overwrite it anyway?")
                .arg(name),
            PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Cancel)
            return false;
        // No means another name, so the file dialog opens, and its choice comes back through
        // SaveDocument() with all checks from the start.
        if (answer == PromptButton::No)
            return SaveDocumentAs(name);
        QFile file(name);
        // Adds the owner's write bit to those already set: on Unix, 0444 becomes 0644. Where even
        // that fails, the save ends here.
        if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner)) {
            showMessage(QStringLiteral("Error:"), QStringLiteral("Access denied.\r(Read only mode device)"),
                        PromptIcon::Error, PromptButton::Ok);
            return false;
        }
    }

    const WaitCursor hourglass;
    showSingleText(QStringLiteral("Saving file..."));
    m_statusBar->repaint();
    const auto backToPanels = qScopeGuard([this] { showPanels(); });

    // Returns false so that each failure below can show its message and leave in one statement.
    const auto error = [](const QString &text) {
        showMessage(QStringLiteral("Error!"), text, PromptIcon::Error, PromptButton::Ok);
        return false;
    };
    switch (testWritability(name)) {
    case Writability::ExistingNotWritable:
        return error(QStringLiteral("The file \"%1\" already exists.").arg(name));
    case Writability::CannotCreate:
        return error(QStringLiteral("The file \"%1\" has not been found.").arg(name));
    case Writability::Writable:
        break;
    }
    try {
        // The format is replaced by what the write returns. When it throws, path, stamps, modified
        // flag and journal stay as they were, so the edits remain recoverable.
        m_document->setFormat(m_richEdit->saveFile(name, m_document->format()));
    } catch (const QuillnoteError &failure) {
        return error(failure.message());
    }
    // Stamped after the write, so that the program's own save does not later look like a change by
    // another program.
    m_document->setDisk(FileStamp::of(name), fileSampleHash(name));
    m_document->setModified(false);
    resetJournal();
    UpdateCommandState(StateUnchanged);
    // Set only once the text is written: a failed save under a new name leaves the document with
    // its old file.
    m_document->setPath(name);
    m_host.rememberFile(name);
    return true;
}
