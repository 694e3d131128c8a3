#pragma once

#include "text/TextFile.h"
#include "platform/FileStamp.h"

#include <QObject>
#include <QString>

class EditorBuffer;

/// A document apart from the widgets that show it: which file it is, how that file is
/// written, whether the text differs from it and whether the user may change it. Its text is
/// the buffer's.
class TextDocument : public QObject
{
    Q_OBJECT

public:
    explicit TextDocument(EditorBuffer &buffer, QObject *parent = nullptr);

    EditorBuffer &buffer() const { return m_buffer; }

    /// What a document that was never saved is called.
    static inline const QString UntitledName = QStringLiteral("<Untitled>");

    /// The full path of its file; empty until the document is first saved.
    QString path() const { return m_path; }
    void setPath(const QString &path);
    /// The path as the user sees it (see shownFileName), or "<Untitled>": the document's
    /// name in captions and messages.
    QString displayName() const;
    /// The path, or "<Untitled>": where the Save dialog starts.
    QString fileName() const { return m_path.isEmpty() ? UntitledName : m_path; }
    /// The part of displayName after its last "/": what its tab shows.
    QString shortName() const;
    /// A window title that shows displayName exactly as it is, "[*]" included.
    QString windowTitle() const;

    /// Encoding, byte-order mark and line breaks of the file (the first kind, and whether
    /// they are mixed) as it was loaded or last saved, kept for saving. How the editing
    /// control holds the breaks is the control's own (TRichEdit98::literalBreaks).
    TextFormat format() const { return m_format; }
    void setFormat(const TextFormat &format);

    /// True while the text differs from the file: the text changed since the buffer's save
    /// point, or was marked modified (a file gone from the disk, recovered edits). Held once,
    /// by the buffer; false sets its save point.
    bool isModified() const;
    void setModified(bool modified);

    /// True while the user may not change the text.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    /// The file as the text was last read from it or written to it: its stamp and sample
    /// hash. Another program's change shows as another stamp.
    FileStamp diskStamp() const { return m_diskStamp; }
    QByteArray diskHash() const { return m_diskHash; }
    /// The text and the file are alike again (loaded or saved): the stamp the user has seen
    /// is this one too.
    void setDisk(const FileStamp &stamp, const QByteArray &hash);
    /// The stamp of the file the user was last told about.
    FileStamp seenStamp() const { return m_seenStamp; }
    void setSeenStamp(const FileStamp &stamp) { m_seenStamp = stamp; }

signals:
    void pathChanged(const QString &path);
    /// The encoding or the line breaks the document is saved with changed.
    void formatChanged(const TextFormat &format);
    /// isModified() turned: by an edit or Undo, a load, a save or a mark.
    void modifiedChanged(bool modified);
    void readOnlyChanged(bool readOnly);

private:
    EditorBuffer &m_buffer;
    QString m_path;
    TextFormat m_format;
    bool m_readOnly = false;
    FileStamp m_diskStamp;
    QByteArray m_diskHash;
    FileStamp m_seenStamp;
};

/// A title that Qt shows exactly as `text`: its "[*]" would otherwise be taken for the
/// place of the modified mark.
QString literalWindowTitle(const QString &text);
