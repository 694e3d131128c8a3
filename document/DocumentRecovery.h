#pragma once

#include <QByteArray>

#include <functional>

class QString;
class TMainChildForm;
struct JournalBase;

/// The document windows recovery makes, made by the frame.
struct RecoveryWindows
{
    /// The file opened in a new document window; null when it could not be opened.
    std::function<TMainChildForm *(const QString &path)> open;
    /// Takes away a window that could not take the edits.
    std::function<void(TMainChildForm *document)> drop;
    /// A new, empty document window.
    std::function<TMainChildForm *()> create;
};

/// The buttons of the question that offers the documents back, in their order.
enum class RecoveryAnswer { Recover, Discard, Later };

/// Offers back, all in one list, the unsaved changes that runs which were killed left in
/// their journals, after saying what was set aside. Taken back, they go onto their file while
/// it is the one they were made to; otherwise what was typed comes back in a new document,
/// and the file is left alone. Discarded, the journal goes; left for later, it stays.
void offerRecovery(const RecoveryWindows &windows);

/// A document's line in that list: its file, or for one never saved the beginning of what was
/// typed into it.
QString recoveryLine(const JournalBase &base, const QByteArray &typed);
