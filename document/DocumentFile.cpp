#include "DocumentFile.h"

#include "document/DocumentFormat.h"
#include "document/LongOperation.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "platform/WaitCursor.h"

#include <QScopeGuard>

#include <sys/stat.h>

DocumentFile::DocumentFile(TextDocument &document, TRichEdit98 &edit, TMainChildForm &window)
    : QObject(&window), m_document(document), m_edit(edit), m_window(window)
{
}

bool DocumentFile::mayOpen(const QString &name)
{
    if (!fileExists(name)) {
        showMessage(QStringLiteral("Error:"),
                    QStringLiteral("The file \"%1\" has not been found.").arg(shownFileName(name)),
                    PromptIcon::Error, PromptButton::Ok);
        return false;
    }
    const FileKind kind = fileKind(name);
    if (kind != FileKind::Regular && kind != FileKind::Unreadable) {
        showMessage(QStringLiteral("Error:"), notRegularFileMessage(name, kind), PromptIcon::Error,
                    PromptButton::Ok);
        return false;
    }
    return true;
}

QString DocumentFile::warnAfterOpen()
{
    const QString name = m_document.displayName();
    if (m_edit.buffer().looksBinary()) {
        showMessage(QStringLiteral("Warning:"),
                    QStringLiteral("The file \"%1\" looks like a binary file: it holds NUL "
                                   "characters.\rIt is shown as text; the bytes you do not edit "
                                   "are saved as they are.")
                        .arg(name),
                    PromptIcon::Warning, PromptButton::Ok);
    }
    const QString backup = unfinishedSaveBackup(m_document.path());
    if (!backup.isEmpty()
        && showMessage(QStringLiteral("Warning:"),
                       QStringLiteral("The last save of \"%1\" did not finish: the file may be "
                                      "incomplete.\rIts content from before that save is kept "
                                      "in \"%2\".\rDo you want to open that copy as well?")
                           .arg(name, shownFileName(backup)),
                       PromptIcon::Warning, PromptButton::Yes | PromptButton::No)
               == PromptButton::Yes)
        return backup;
    return QString();
}

void DocumentFile::load(const QString &path, std::optional<TextEncoding> chosen)
{
    // Taken before the read: a change while reading shows as a change afterwards.
    const FileStamp stamp = FileStamp::of(path);
    const QByteArray hash = fileSampleHash(path);
    TextFormat format = [&] {
        const QString opening = QStringLiteral("Opening \"%1\"...").arg(shownFileName(path));
        LongOperation operation(m_window, QStringLiteral("Open"), opening);
        return m_edit.loadFile(path, chosen, [&](qint64 done, qint64 total) {
            return operation.proceed(done, total, opening);
        });
    }();
    // No break to keep: the first one typed is the kind new documents get.
    if (m_edit.buffer().byteLines() == 1)
        format.lineBreak = newDocumentFormat(appSettings()).lineBreak;
    m_document.setFormat(format);
    m_document.setDisk(stamp, hash);
    m_document.setPath(path);
}

bool DocumentFile::exists() const { return fileKind(m_document.path()) == FileKind::Regular; }

void DocumentFile::checkOnDisk()
{
    if (m_checking || m_document.path().isEmpty())
        return;
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    const FileStamp now = FileStamp::of(m_document.path());
    const DiskChange change = diskChange(m_document.diskStamp(), m_document.seenStamp(), now);
    if (change == DiskChange::Changed && stillHolds(now))
        return;
    m_document.setSeenStamp(now);
    switch (change) {
    case DiskChange::None:
        break;
    case DiskChange::Missing:
        m_document.setModified(true);
        emit fileMissing();
        showMessage(QStringLiteral("Warning:"),
                    QStringLiteral("The file \"%1\" has been deleted or moved by another program.")
                        .arg(m_document.displayName()),
                    PromptIcon::Warning, PromptButton::Ok);
        break;
    case DiskChange::Changed:
        offerReload();
        break;
    }
}

bool DocumentFile::stillHolds(const FileStamp &now)
{
    // Only an unchanged text knows the file's bytes; those of a changed one went with it.
    if (!onlyTimeDiffers(m_document.diskStamp(), now) || m_document.isModified()
        || !m_edit.buffer().isContentOf(m_document.path(), m_document.format()))
        return false;
    m_document.setDisk(now, fileSampleHash(m_document.path()));
    return true;
}

bool DocumentFile::offerReload()
{
    const QString name = m_document.displayName();
    const PromptButton reload = showMessage(
        QStringLiteral("Warning!"),
        QStringLiteral("The file \"%1\" has been changed by another program. Reload it?").arg(name),
        PromptIcon::Question, PromptButton::Yes | PromptButton::No);
    if (reload != PromptButton::Yes || !mayDiscardChanges())
        return false;
    readAgain(std::nullopt);
    return true;
}

bool DocumentFile::mayDiscardChanges()
{
    return !m_document.isModified()
           || showMessage(QStringLiteral("Warning!"),
                          QStringLiteral("The text in the \"%1\" file has changed.\rDo you "
                                         "want to discard the changes?")
                              .arg(m_document.displayName()),
                          PromptIcon::Question, PromptButton::Yes | PromptButton::No)
                  == PromptButton::Yes;
}

void DocumentFile::readAgain(std::optional<TextEncoding> chosen)
{
    const int line = m_edit.caretLine();
    {
        const WaitCursor hourglass;
        emit workStarted(QStringLiteral("Loading file..."));
        const auto ended = qScopeGuard([this] { emit workEnded(); });
        load(m_document.path(), chosen);
    }
    emit reloaded();
    m_edit.goToLine(line);
}

bool DocumentFile::reopen(TextEncoding encoding)
{
    if (!exists() || !mayDiscardChanges())
        return false;
    try {
        readAgain(encoding);
    } catch (const QuillnoteError &failure) {
        showMessage(QStringLiteral("Error:"), failure.message(), PromptIcon::Error,
                    PromptButton::Ok);
        return false;
    }
    return true;
}

bool DocumentFile::mayOverwrite(const QString &name)
{
    // Only the document's own file is known: any other is the Save dialog's business.
    if (name != m_document.path())
        return true;
    const FileStamp now = FileStamp::of(name);
    const FileStamp disk = m_document.diskStamp();
    if (!disk.exists || !now.exists || now == disk || stillHolds(now))
        return true;
    if (now != m_document.seenStamp()) {
        m_document.setSeenStamp(now);
        if (offerReload())
            return false;
    }
    return showMessage(QStringLiteral("Warning!"),
                       QStringLiteral("The file \"%1\" has been changed by another program. "
                                      "Overwrite it?")
                           .arg(shownFileName(name)),
                       PromptIcon::Question, PromptButton::Yes | PromptButton::No)
           == PromptButton::Yes;
}

DocumentFile::SaveResult DocumentFile::mayWriteReadOnly(const QString &name)
{
    if (!IsReadOnlyFile(name))
        return SaveResult::Saved;
    const PromptButton answer = showMessage(
        QStringLiteral("Warning!"),
        QStringLiteral("\"%1\" is a read only file.\rDo you want to overwrite it anyway?")
            .arg(shownFileName(name)),
        PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
    if (answer == PromptButton::Cancel)
        return SaveResult::NotSaved;
    if (answer == PromptButton::No)
        return SaveResult::SaveElsewhere;
    struct stat facts {};
    const QByteArray bytes = fileNameBytes(name);
    if (::stat(bytes.constData(), &facts) != 0
        || ::chmod(bytes.constData(), (facts.st_mode & 07777) | S_IWUSR) != 0) {
        showMessage(QStringLiteral("Error:"), QStringLiteral("Access denied.\r(Read only mode device)"),
                    PromptIcon::Error, PromptButton::Ok);
        return SaveResult::NotSaved;
    }
    return SaveResult::Saved;
}

DocumentFile::SaveResult DocumentFile::save(const QString &name,
                                            std::optional<TextEncoding> encoding)
{
    // Asked first: the questions after it may change the file's attributes.
    TextFormat wanted = m_document.format();
    if (encoding)
        wanted.encoding = *encoding;
    const std::optional<TextFormat> format = formatToWrite(name, wanted);
    if (!format || !mayOverwrite(name))
        return SaveResult::NotSaved;
    if (const SaveResult mayWrite = mayWriteReadOnly(name); mayWrite != SaveResult::Saved)
        return mayWrite;
    const WaitCursor hourglass;
    emit workStarted(QStringLiteral("Saving file..."));
    const auto ended = qScopeGuard([this] { emit workEnded(); });
    return write(name, *format) ? SaveResult::Saved : SaveResult::NotSaved;
}

std::optional<TextFormat> DocumentFile::formatToWrite(const QString &name, TextFormat format)
{
    const EditorBuffer &buffer = m_edit.buffer();
    const std::optional<Unencodable> found = [&] {
        const WaitCursor hourglass;
        return firstUnencodable(buffer.textView(), format.encoding);
    }();
    if (!found)
        return format;
    const qint64 line = buffer.lineOfByte(found->offset) + 1;
    if (showMessage(QStringLiteral("Warning!"),
                    unencodableQuestion(name, format.encoding, found->character, line),
                    PromptIcon::Question, PromptButton::Yes | PromptButton::Cancel)
        != PromptButton::Yes)
        return std::nullopt;
    format.encoding = TextEncoding::Utf8;
    return format;
}

bool DocumentFile::write(const QString &name, const TextFormat &format)
{
    const auto error = [](const QString &text) {
        showMessage(QStringLiteral("Error!"), text, PromptIcon::Error, PromptButton::Ok);
        return false;
    };
    switch (testWritability(name)) {
    case Writability::ExistingNotWritable:
        return error(
            QStringLiteral("The file \"%1\" already exists.").arg(shownFileName(name)));
    case Writability::CannotCreate:
        return error(
            QStringLiteral("The file \"%1\" has not been found.").arg(shownFileName(name)));
    case Writability::Writable:
        break;
    }
    try {
        // Sets the buffer's save point: the document is unchanged from here.
        TextFormat saved = m_edit.saveFile(name, format);
        // Breaks made alike stay alike to the user, however the text holds them.
        saved.mixedBreaks = format.mixedBreaks;
        m_document.setFormat(saved);
    } catch (const QuillnoteError &failure) {
        return error(failure.message());
    }
    m_document.setDisk(FileStamp::of(name), fileSampleHash(name));
    return true;
}

bool onlyTimeDiffers(const FileStamp &disk, const FileStamp &now)
{
    return disk.exists && now.exists && disk.size == now.size && disk.inode == now.inode
           && disk.device == now.device && disk.modifiedNs != now.modifiedNs;
}

DiskChange diskChange(const FileStamp &disk, const FileStamp &seen, const FileStamp &now)
{
    if (!disk.exists || now == seen)
        return DiskChange::None;
    if (!now.exists)
        return DiskChange::Missing;
    // Back as the document knows it: whatever happened between, there is nothing to reload.
    return now == disk ? DiskChange::None : DiskChange::Changed;
}
