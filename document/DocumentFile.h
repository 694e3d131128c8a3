#pragma once

#include "platform/FileStamp.h"
#include "text/TextFile.h"

#include <QObject>
#include <QString>

#include <optional>

class TMainChildForm;
class TextDocument;
class TRichEdit98;

/// A document's life with its file: reading it, writing it, reading it again and noticing
/// what other programs do to it, with the questions and messages these bring (through the
/// prompt seam). The document learns the file's name, format and stamps from it; whether the
/// text is the file's is the buffer's save point.
class DocumentFile : public QObject
{
    Q_OBJECT

public:
    /// The file of `window`'s document, whose long reads are the window's work.
    DocumentFile(TextDocument &document, TRichEdit98 &edit, TMainChildForm &window);

    /// Whether the file (a full path) may be opened: a missing file, and anything but a
    /// regular file, is told to the user; a named pipe or a device is never opened, so that
    /// nothing waits on it or reads it without end.
    static bool mayOpen(const QString &name);
    /// Reads the file (a full path) into the text, in the encoding found for it or the one
    /// `chosen`: the document is then that file, unchanged. A file without a line break
    /// gets those of new documents. A read that takes a while shows its progress, with
    /// Cancel. Throws QuillnoteError when the file cannot be read, OperationCancelled when the
    /// user cancels; the document stays as it was then.
    void load(const QString &path, std::optional<TextEncoding> chosen = std::nullopt);
    /// What the user is to know of a file just opened: that it looks binary, and that its
    /// last save did not finish. Returns the backup of that save when the user would open
    /// it too, else empty.
    QString warnAfterOpen();
    /// Whether a file of the document's name exists: decided anew each time, so that a file
    /// deleted since it was opened makes this a new document.
    bool exists() const;

    enum class SaveResult {
        Saved,
        NotSaved,
        /// The file is read only and the user would rather save under another name.
        SaveElsewhere,
    };
    /// SaveDocument's work on the file `name` (a full path): asks before writing in an
    /// encoding that cannot hold the text, before overwriting a file another program
    /// changed and before writing a read-only one, tests that it can be written, writes the
    /// text and makes the document that file, unchanged. `encoding` is the one to save in
    /// instead of the document's (Save with Encoding). What fails is told to the user; the
    /// document is then as it was.
    SaveResult save(const QString &name, std::optional<TextEncoding> encoding = std::nullopt);

    /// Reads the file again in the encoding chosen (Reopen with Encoding), after asking
    /// whether to discard the changes of a modified document; a file that is no text of it
    /// is told, and the document stays as it was. True when it was read again.
    bool reopen(TextEncoding encoding);

    /// Looks at the file once: changed by another program, the user is asked whether to
    /// reload it; deleted or moved away, the document becomes modified and the user is told.
    /// Each change is told once; nothing while a question about it is open.
    void checkOnDisk();

signals:
    /// Work on the file that shows `text` across the status bar, until workEnded.
    void workStarted(const QString &text);
    void workEnded();
    /// The text was read again from the file: the document is unchanged.
    void reloaded();
    /// The file went away: the text is all there is of it now, and modified.
    void fileMissing();

private:
    /// A file whose time alone changed (touch, make, rsync, git) that still holds the
    /// document's bytes, all compared, is no change: the document takes its new stamp.
    bool stillHolds(const FileStamp &now);
    /// Asks whether to reload the file another program changed; reloads on Yes, after
    /// asking whether to discard the changes of a modified document. True when it reloaded.
    bool offerReload();
    /// True for a document that is not modified, or whose changes the user would discard.
    bool mayDiscardChanges();
    /// Reads the file again with the caret on its line, showing the work.
    void readAgain(std::optional<TextEncoding> chosen);
    /// The format to write in: `format`, or UTF-8 where it cannot hold the text and the
    /// user agrees; nothing when the user would rather not save.
    std::optional<TextFormat> formatToWrite(const QString &name, TextFormat format);
    /// Before the file is written over: false when the user would rather not.
    bool mayOverwrite(const QString &name);
    /// False when the user answered Cancel, or the attribute could not be cleared.
    SaveResult mayWriteReadOnly(const QString &name);
    bool write(const QString &name, const TextFormat &format);

    TextDocument &m_document;
    TRichEdit98 &m_edit;
    TMainChildForm &m_window;
    bool m_checking = false;
};

/// What the user is to hear of the document's file.
enum class DiskChange {
    None,    ///< nothing new since the user was last told
    Changed, ///< another program wrote it, or put another file in its place
    Missing, ///< it was deleted or moved away
};

/// True when the file is the same file of the same size and only its time is new.
bool onlyTimeDiffers(const FileStamp &disk, const FileStamp &now);

/// Compares the file as the document holds it (`disk`), as the user last heard of it
/// (`seen`) and as it is `now`. A document that never had its file hears nothing.
DiskChange diskChange(const FileStamp &disk, const FileStamp &seen, const FileStamp &now);
