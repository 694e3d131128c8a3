#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

/// The file a help document asked for by `bareName` is shipped as. Help documents are HTML
/// here, so a name ending in ".hlp" stands for the same base name with ".html"; any other
/// name is taken as it is.
QString helpDocumentFileName(const QString &bareName);

/// The folders a help document is looked for in, in this order: the working folder, the
/// program's folder, the data folder installed beside the program, then "quillnote" under
/// each of the user's and the system's data folders.
QStringList helpSearchFolders();

/// The full path of `fileName` in the first of `folders` that holds such a file; empty when
/// none does.
QString locateHelpDocument(const QString &fileName,
                           const QStringList &folders = helpSearchFolders());

/// The program's own help document, "Quillnote.html", by the search above; empty when there
/// is none.
QString findHelpDocument();

/// Shows the help document asked for by `bareName` (for example "Quillnote.hlp") in the
/// program's help window, a non-modal window titled "Quillnote Help" over `owner` (which
/// may be null). The window is made on first use and reused, and brought to the front,
/// while it is open. Links inside the help open in the window; links to anything else go
/// to the desktop. A document that is not found is reported by the window itself with a
/// page naming it and the folders searched; no message box is shown.
void showHelpContents(QWidget *owner, const QString &bareName);

/// Where a window whose inside is `size` goes: centred over `owner` (a window's outer frame;
/// an empty one centres it in the area), with its outer frame (the inside and `decoration`
/// around it) inside `available`, and made smaller where it would not fit. Returns the
/// inside's place.
QRect placeInside(const QSize &size, const QMargins &decoration, const QRect &owner,
                  const QRect &available);
