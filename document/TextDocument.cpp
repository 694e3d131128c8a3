/*
 * Holds a document's state and signals a change only when the value differs. Names and titles are
 * worked out from the path at each call, so they cannot go stale. The disk check compares stamps
 * alone and changes no document.
 */
#include "TextDocument.h"

#include "platform/Globals.h"

TextDocument::TextDocument(QObject *parent) : QObject(parent) {}

void TextDocument::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    // Emitted after the store, so a slot that calls path() gets the new value.
    emit pathChanged(m_path);
}

QString TextDocument::displayName() const
{
    return m_path.isEmpty() ? UntitledName : m_path;
}

QString TextDocument::shortName() const
{
    return namePart(displayName());
}

QString TextDocument::windowTitle() const
{
    return literalWindowTitle(displayName());
}

void TextDocument::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(m_modified);
}

void TextDocument::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged(m_readOnly);
}

void TextDocument::setDisk(const FileStamp &stamp, const QByteArray &hash)
{
    m_diskStamp = stamp;
    m_diskHash = hash;
    // With an older stamp left here, a file later put back to that stamp would pass in diskChange
    // as already reported.
    m_seenStamp = stamp;
}

DiskChange diskChange(const FileStamp &disk, const FileStamp &seen, const FileStamp &now)
{
    // With disk A and seen A, now B gives Changed; once seen is B too, None.
    if (!disk.exists || now == seen)
        return DiskChange::None;
    if (!now.exists)
        return DiskChange::Missing;
    // Back as the document knows it: whatever happened between, there is nothing to reload.
    return now == disk ? DiskChange::None : DiskChange::Changed;
}

QString literalWindowTitle(const QString &text)
{
    // Qt shows a doubled placeholder as one literal "[*]".
    QString title = text;
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}
