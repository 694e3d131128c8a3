#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QDropEvent;
class QMimeData;

/// Writes n in decimal with a "." before every group of three digits counted from the
/// right, whatever the locale: 1234567 gives "1.234.567". A negative number gets "-"
/// before the grouped digits of its magnitude.
QString FormatThousands(qint64 n);

/// The part of a path after its last "/".
QString namePart(const QString &path);
/// The part of a path up to and including its last "/".
QString folderPart(const QString &path);

/// A caption that a tab or menu shows exactly as `text`: a single "&" there would mark the
/// letter after it as an access key and vanish.
QString literalCaption(const QString &text);

/// True when the file (or folder) exists and its owner may not write to it.
bool IsReadOnlyFile(const QString &name);

/// Opens a program, a document or a URL with `parameters` (one argument, may be empty).
/// The working folder is the part of `file` up to its last "/". A failure is reported to
/// the user in a box captioned "Execute file..."; the caller is not told.
void ExecuteFile(const QString &file, const QString &parameters);

/// The text shown for a shell result code of 32 or less.
QString executeErrorText(int code);

/// The local files a drag brings (its file URLs), in order; empty for anything else.
QStringList droppedFiles(const QMimeData *data);

/// Follows a drag over one widget and takes it where it brings local files, as a copy where
/// the source offers one (the files stay where they are).
class FileDrop
{
public:
    /// For DragEnter, DragMove and Drop events: the files, the event accepted; empty, the
    /// event left alone, for a drag of anything else. Another program's drag may show its
    /// file URLs on some of these events only (Qt on X11 reads them anew each time, and a
    /// drop may come without them, or without any data at all): the last ones it showed
    /// count.
    QStringList take(QDropEvent &event);

private:
    QStringList m_shown;
};
