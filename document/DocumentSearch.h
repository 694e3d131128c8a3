#pragma once

#include "text/TextMatcher.h"
#include "text/TextSearch.h"

#include <QPointer>

#include <memory>
#include <optional>

class FindDialog;
class ReplaceDialog;
class TMainChildForm;
class TRichEdit98;

/// Find, Search Again, Find Previous and Replace of one document window: the modeless Find
/// and Replace dialogs, the last search, which both edit and which outlives them, and the
/// search through the text. Each search marks every hit of its text on the screen.
class DocumentSearch
{
public:
    DocumentSearch(TMainChildForm &window, TRichEdit98 &edit);
    /// The dialogs stand over the frame, not inside the window, yet they go with the window.
    ~DocumentSearch();
    DocumentSearch(const DocumentSearch &) = delete;
    DocumentSearch &operator=(const DocumentSearch &) = delete;

    SearchRequest &lastSearch() { return m_lastSearch; }
    /// The Find dialog, made at the first Find; null before.
    FindDialog *dialog() const;
    /// The Replace dialog, made at the first Replace; null before.
    ReplaceDialog *replaceDialog() const;
    /// Shows the dialog, or brings it to the front.
    void showDialog();
    void showReplaceDialog();
    /// Selects the next occurrence after the selection's start; at the end of the text asks
    /// whether to go on from the beginning. With nothing to look for, shows the dialog.
    void findNext();
    /// The same backwards: the last occurrence before the selection's start; at the start of
    /// the text asks whether to go on from the end.
    void findPrevious();
    /// The Replace dialog's Find Next: the keyboard stays in the dialog, and with Wrap around
    /// the search goes on at the beginning without asking.
    void findNextFromReplace();
    /// Replaces the selection when it is a hit, then finds the next one.
    void replace();
    /// Replaces every hit in the text, or in the selection when it spans more than one line,
    /// as one undo step, and says how many.
    void replaceAll();
    /// A read-only document offers no replacing.
    void setReadOnly(bool readOnly);

private:
    /// One search step from `from` (characters), forwards or backwards.
    void step(qint64 from, bool backward, bool fromReplace);
    /// A search with progress and Cancel; nothing when cancelled.
    std::optional<SearchResult> search(const TextMatcher &matcher, qint64 from, bool backward,
                                       bool withReplacement = false);
    /// Where the next step forward starts: after the selection's start when something is
    /// selected or the caret stands on an empty hit.
    qint64 nextFrom() const;
    void select(const TextHit &hit, bool fromReplace);
    /// Says that a regular expression gave up at the hit's place.
    void reportRunaway(const TextHit &where) const;
    /// A matcher for the last search, to replace with; null in a read-only document, or when
    /// the pattern does not compile (the Replace dialog then shows why).
    std::unique_ptr<TextMatcher> replacingMatcher();
    /// What Replace All replaces in, in characters: the selection when it spans more than
    /// one line, else the whole text.
    void replaceScope(qint64 &start, qint64 &end) const;
    template<typename Dialog>
    void show(QPointer<Dialog> &dialog);

    TMainChildForm &m_window;
    TRichEdit98 &m_edit;
    QPointer<FindDialog> m_dialog;
    QPointer<ReplaceDialog> m_replaceDialog;
    SearchRequest m_lastSearch;
    // An empty hit that was found last: the next step forward goes past it.
    qint64 m_emptyHitAt = -1;
    bool m_readOnly = false;
};
