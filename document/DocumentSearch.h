#pragma once

#include "text/TextSearch.h"

#include <QPointer>

class FindDialog;
class TMainChildForm;
class TRichEdit98;

/// Find and Search Again of one document window: the modeless Find dialog, the last search,
/// which the dialog edits and which outlives it, and the search through the text.
class DocumentSearch
{
public:
    DocumentSearch(TMainChildForm &window, TRichEdit98 &edit);
    /// The dialog stands over the frame, not inside its window, yet it goes with the window.
    ~DocumentSearch();
    DocumentSearch(const DocumentSearch &) = delete;
    DocumentSearch &operator=(const DocumentSearch &) = delete;

    SearchRequest &lastSearch() { return m_lastSearch; }
    /// The Find dialog, made at the first Find; null before.
    FindDialog *dialog() const;
    /// Shows the dialog, or brings it to the front.
    void showDialog();
    /// Selects the next occurrence after the selection's start; at the end of the text asks
    /// whether to go on from the beginning. With nothing to look for, shows the dialog.
    void findNext();

private:
    TMainChildForm &m_window;
    TRichEdit98 &m_edit;
    QPointer<FindDialog> m_dialog;
    SearchRequest m_lastSearch;
};
