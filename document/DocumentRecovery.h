#pragma once

#include <functional>

class QString;
class TMainChildForm;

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

/// Offers back, one by one, the unsaved changes that runs which were killed left in their
/// journals. Taken back, they go onto their file while it is the one they were made to;
/// otherwise what was typed comes back in a new document, and the file is left alone.
/// Refused, the journal goes.
void offerRecovery(const RecoveryWindows &windows);
