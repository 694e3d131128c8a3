/*
 * Holds what is known of a document besides its text and announces changes to it by signal. The
 * setters for path, format and read-only state return early on an equal value, so a signal always
 * means a real change, while the modified state is passed straight to and from the buffer.
 */
#include "TextDocument.h"

#include "editor/EditorBuffer.h"
#include "platform/FileName.h"
#include "platform/Globals.h"

TextDocument::TextDocument(EditorBuffer &buffer, QObject *parent)
    : QObject(parent), m_buffer(buffer)
{
    // setModified emits nothing itself: listeners hear of a change only through this relay of the
    // buffer's signal.
    connect(&buffer, &EditorBuffer::modifiedChanged, this, &TextDocument::modifiedChanged);
}

void TextDocument::setPath(const QString &path)
{
    if (path == m_path)
        return;
    // Stored before the signal, so that a slot calling path() or displayName() already gets the
    // new value.
    m_path = path;
    emit pathChanged(m_path);
}

void TextDocument::setFormat(const TextFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    emit formatChanged(m_format);
}

QString TextDocument::displayName() const
{
    return m_path.isEmpty() ? UntitledName : shownFileName(m_path);
}

QString TextDocument::shortName() const
{
    return namePart(displayName());
}

QString TextDocument::windowTitle() const
{
    return literalWindowTitle(displayName());
}

bool TextDocument::isModified() const { return m_buffer.isModified(); }

void TextDocument::setModified(bool modified) { m_buffer.setModified(modified); }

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
    m_seenStamp = stamp;
}

QString literalWindowTitle(const QString &text)
{
    // Qt shows a doubled placeholder as one literal "[*]".
    QString title = text;
    // "a[*].txt" becomes "a[*][*].txt", which Qt shows as "a[*].txt".
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}
