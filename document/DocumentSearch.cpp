/*
 * Finds and replaces in the text of one document window. Signals of the two dialogs go through the
 * window's runCommand(), and each single find ends in step(), which builds a matcher from
 * m_lastSearch, searches, and then selects the hit or deals with the end of the text. The next
 * start is worked out from the selection and m_emptyHitAt, so select() has to record what it
 * selects. Replace checks the selection against the matcher before it steps on, while Replace All
 * collects its hits first and changes the text afterwards.
 */
#include "DocumentSearch.h"

#include "dialogs/FindDialog.h"
#include "dialogs/ReplaceDialog.h"
#include "document/LongOperation.h"
#include "document/MainChildForm.h"
#include "editor/BufferSearch.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <memory>

namespace {

const char *const EndText = "Quillnote reached the end of the document.\rDo you want to continue "
                            "searching at the beginning?";
const char *const StartText = "Quillnote reached the beginning of the document.\rDo you want to "
                              "continue searching at the end?";

} // namespace

DocumentSearch::DocumentSearch(TMainChildForm &window, TRichEdit98 &edit)
    : m_window(window), m_edit(edit)
{
}

DocumentSearch::~DocumentSearch()
{
    // A QPointer turns null when its dialog was destroyed elsewhere, and deleting null does
    // nothing, so a dialog that was never made or is already gone needs no check.
    delete m_dialog;
    delete m_replaceDialog;
}

FindDialog *DocumentSearch::dialog() const { return m_dialog; }

ReplaceDialog *DocumentSearch::replaceDialog() const { return m_replaceDialog; }

template<typename Dialog>
void DocumentSearch::show(QPointer<Dialog> &dialog)
{
    dialog->showSearch();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DocumentSearch::showDialog()
{
    if (!m_dialog) {
        // Over the frame, as the window's other dialogs are.
        m_dialog = new FindDialog(m_window.window(), m_lastSearch);
        // The window is the connection's context: once it is destroyed, the lambda, which uses
        // this object, is no longer called.
        QObject::connect(m_dialog, &FindDialog::findNext, &m_window, [this] {
            m_window.runCommand(&TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick);
        });
    }
    show(m_dialog);
}

void DocumentSearch::showReplaceDialog()
{
    if (m_readOnly)
        return;
    if (!m_replaceDialog) {
        m_replaceDialog = new ReplaceDialog(m_window.window(), m_lastSearch);
        // Makes a slot for one handler. The inner lambda copies the handler, because run's
        // parameter is gone by the time the signal comes.
        const auto run = [this](TMainChildForm::Handler handler) {
            return [this, handler] { m_window.runCommand(handler); };
        };
        QObject::connect(m_replaceDialog, &ReplaceDialog::findNext, &m_window,
                         run(&TMainChildForm::ReplaceDialog_OnFind));
        QObject::connect(m_replaceDialog, &ReplaceDialog::replace, &m_window,
                         run(&TMainChildForm::ReplaceDialog_OnReplace));
        QObject::connect(m_replaceDialog, &ReplaceDialog::replaceAll, &m_window,
                         run(&TMainChildForm::ReplaceDialog_OnReplaceAll));
    }
    show(m_replaceDialog);
}

void DocumentSearch::setReadOnly(bool readOnly)
{
    // Kept even while there is no Replace dialog: showReplaceDialog() and replacingMatcher() both
    // ask for it later.
    m_readOnly = readOnly;
    if (m_replaceDialog) {
        m_replaceDialog->setReplacingAllowed(!readOnly);
        if (readOnly)
            m_replaceDialog->hide();
    }
}

qint64 DocumentSearch::nextFrom() const
{
    // A selection is as a rule the previous hit: the search goes on from the character
    // after its start, so hits may overlap.
    const qint64 start = m_edit.selStart();
    // With characters 10 to 12 selected the search starts at 11; with a bare caret at 10 it starts
    // at 10, unless an empty hit was found there, which would otherwise be found again and again.
    // The minimum keeps the start inside the text when the caret is at its end.
    const bool past = m_edit.selLength() > 0 || (m_emptyHitAt >= 0 && m_emptyHitAt == start);
    return std::min(start + (past ? 1 : 0), m_edit.buffer().length());
}

void DocumentSearch::findNext() { step(nextFrom(), false, false); }

void DocumentSearch::findPrevious() { step(m_edit.selStart(), true, false); }

void DocumentSearch::findNextFromReplace() { step(nextFrom(), false, true); }

std::optional<SearchResult> DocumentSearch::search(const TextMatcher &matcher, qint64 from,
                                                   bool backward, bool withReplacement)
{
    const QString searching = QStringLiteral("Searching for \"%1\"...").arg(m_lastSearch.text);
    // The operation lasts until this function returns, so it is over before step() shows a message
    // or selects the hit.
    LongOperation operation(m_window, QStringLiteral("Find"), searching);
    const SearchResult result = BufferSearch(m_edit.buffer()).search(
        matcher, from, m_edit.buffer().length(), backward,
        [&](qint64 searched, qint64 total) { return operation.proceed(searched, total, searching); },
        withReplacement);
    // Cancelled: the selection stays as it was.
    if (result.outcome == SearchOutcome::Cancelled)
        return std::nullopt;
    return result;
}

// Searches until there is a hit, a failure, a cancel or a refusal to go on. The matcher is built
// once and serves every round, since the text and the request are not changed in between.
void DocumentSearch::step(qint64 from, bool backward, bool fromReplace)
{
    if (m_lastSearch.text.isEmpty()) {
        fromReplace ? showReplaceDialog() : showDialog();
        return;
    }
    const TextMatcher matcher(m_lastSearch, m_edit.buffer().literalBreaks());
    if (!matcher.isValid()) {
        // The Replace dialog says what is wrong with the pattern; a read-only document has
        // the Find dialog alone, which searches for plain text.
        m_readOnly ? showDialog() : showReplaceDialog();
        return;
    }
    // Only a search from the Replace dialog with wrapping switched on goes round without asking;
    // all others ask at the end of the text.
    const bool wrapSilently = fromReplace && m_lastSearch.wrapAround;
    bool wrapped = false;
    for (;;) {
        const std::optional<SearchResult> result = search(matcher, from, backward);
        if (!result)
            return;
        if (result->outcome == SearchOutcome::Failed) {
            reportRunaway(result->hit);
            return;
        }
        if (result->outcome == SearchOutcome::Found) {
            select(result->hit, fromReplace);
            return;
        }
        if (wrapSilently && !wrapped) {
            // Going round silently happens once. A second miss means that the text is not there,
            // and without this flag the loop would never end.
            wrapped = true;
            from = backward ? m_edit.buffer().length() : 0;
            continue;
        }
        if (wrapSilently) {
            showMessage(QStringLiteral("Typed text not found."),
                        QStringLiteral("Quillnote did not find \"%1\".").arg(m_lastSearch.text),
                        PromptIcon::Information, PromptButton::Ok);
            return;
        }
        const PromptButton answer =
            showMessage(QStringLiteral("Typed text not found."),
                        QString::fromLatin1(backward ? StartText : EndText), PromptIcon::Question,
                        PromptButton::Ok | PromptButton::Cancel);
        if (answer != PromptButton::Ok) {
            if (m_dialog && !fromReplace)
                m_dialog->hide();
            return;
        }
        if (backward) {
            // The caret moves along with the start, so if the search from the other end is
            // cancelled, it stays at that end and not at the old place.
            m_edit.setSelStart(m_edit.buffer().length());
            from = m_edit.buffer().length();
        } else {
            m_edit.setCaretColumn(0);
            m_edit.setCaretLine(0);
            from = 0;
        }
    }
}

void DocumentSearch::select(const TextHit &hit, bool fromReplace)
{
    m_edit.repaintNow();
    // From the Find dialog the keyboard goes back to the document's own window; the Replace
    // dialog keeps it, for the next Replace.
    if (!fromReplace) {
        m_window.window()->activateWindow();
        m_edit.takeFocus();
    }
    m_edit.setSelStart(hit.start);
    m_edit.setSelLength(hit.length);
    // An empty hit at 12 is remembered as 12, and nextFrom() then gives 13. A hit with a length
    // resets this to -1, as its selection alone moves the next start on.
    m_emptyHitAt = hit.length == 0 ? hit.start : -1;
    m_edit.markHits(m_lastSearch);
}

void DocumentSearch::reportRunaway(const TextHit &where) const
{
    const qint64 line = m_edit.buffer().positions().lineOfCharacter(where.start) + 1;
    showMessage(QStringLiteral("Error:"),
                QStringLiteral("The regular expression needs too much work on line %1.\rThe "
                               "search stopped there.")
                    .arg(line),
                PromptIcon::Error, PromptButton::Ok);
}

std::unique_ptr<TextMatcher> DocumentSearch::replacingMatcher()
{
    if (m_readOnly)
        return nullptr;
    // Built afresh for each replacing, so that it follows the last search as it is now. A null
    // result tells the caller to stop without a message of its own.
    auto matcher = std::make_unique<TextMatcher>(m_lastSearch, m_edit.buffer().literalBreaks());
    if (matcher->isValid())
        return matcher;
    // The Replace dialog says what is wrong with the pattern.
    showReplaceDialog();
    return nullptr;
}

void DocumentSearch::replace()
{
    const std::unique_ptr<TextMatcher> matcher = replacingMatcher();
    if (!matcher)
        return;
    EditorBuffer &buffer = m_edit.buffer();
    const qint64 start = m_edit.selStart();
    const qint64 length = m_edit.selLength();
    // Worked out before the text changes; it stands if the selection turns out not to be a hit,
    // and then this is a plain Find Next.
    qint64 from = nextFrom();
    if (length > 0 || m_emptyHitAt == start) {
        // The hit that starts at the selection is looked for a little beyond it: a pattern
        // may match more than the selection, which then is no hit of it.
        const SearchResult hit = BufferSearch(buffer).search(
            *matcher, start, std::min(buffer.length(), start + length + 65536), false, {}, true);
        // The hit must cover exactly the selection. With "ab" selected in "abb" and the expression
        // "ab+", the hit is three characters long, so nothing is replaced and the search only
        // moves on.
        if (hit.outcome == SearchOutcome::Found && hit.hit.start == start && hit.hit.length == length) {
            // The selection counts characters and the buffer replaces by bytes, so both ends are
            // converted while the old text still stands.
            const qint64 end = buffer.replace(buffer.bytePosition(start),
                                              buffer.bytePosition(start + length), hit.replacement);
            // Going on from behind the new text keeps the replacement from being searched itself:
            // replacing "a" by "aa" does not run on into its own result.
            from = buffer.characterPosition(end);
            m_edit.setSelStart(from);
            // An empty hit replaced by nothing is not found again at the same place.
            if (length == 0 && hit.replacement.isEmpty())
                from = std::min(from + 1, buffer.length());
        }
    }
    step(from, false, true);
}

void DocumentSearch::replaceScope(qint64 &start, qint64 &end) const
{
    const EditorBuffer &buffer = m_edit.buffer();
    start = m_edit.selStart();
    end = start + m_edit.selLength();
    const TextPositions &positions = buffer.positions();
    if (positions.lineOfCharacter(start) == positions.lineOfCharacter(end)) {
        start = 0;
        end = buffer.length();
    }
}

void DocumentSearch::replaceAll()
{
    const std::unique_ptr<TextMatcher> matcher = replacingMatcher();
    if (!matcher)
        return;
    EditorBuffer &buffer = m_edit.buffer();
    qint64 start = 0;
    qint64 end = 0;
    replaceScope(start, end);
    // A selection that covers the whole text counts as no selection here; afterwards only the
    // caret is placed.
    const bool inSelection = start > 0 || end < buffer.length();
    qsizetype count = 0;
    {
        const QString searching = QStringLiteral("Searching for \"%1\"...").arg(m_lastSearch.text);
        const QString replacing = QStringLiteral("Replacing \"%1\"...").arg(m_lastSearch.text);
        // One operation covers both the searching and the replacing. The block ends it before the
        // message with the count appears.
        LongOperation operation(m_window, QStringLiteral("Replace All"), searching);
        Replacements found;
        const SearchResult result = BufferSearch(buffer).replacements(
            *matcher, start, end, found,
            [&](qint64 done, qint64 total) { return operation.proceed(done, total, searching); });
        // Cancelled, or a pattern that gave up: nothing is changed.
        if (result.outcome == SearchOutcome::Cancelled)
            return;
        if (result.outcome == SearchOutcome::Failed) {
            reportRunaway(result.hit);
            return;
        }
        // The count, the growth and the first hit are read here because found is moved from below
        // and must not be asked afterwards.
        count = found.count();
        // The end of the scope as it will be after replacing: if it is at byte 100 and the hits
        // grow by 6 bytes in all, it moves to 106.
        const qint64 endByte = buffer.bytePosition(end) + found.growth();
        const qint64 firstByte = found.isEmpty() ? 0 : found.start(0);
        if (count > 0
            && !m_edit.replaceAll(std::move(found), [&](qint64 done, qint64 total) {
                   return operation.proceed(done, total, replacing);
               }))
            return;
        if (count > 0 && inSelection) {
            // The selection is laid over the same stretch again with its new length. Its start
            // needs no correction, since no hit lies before it.
            m_edit.setSelStart(start);
            m_edit.setSelLength(buffer.characterPosition(endByte) - start);
        } else if (count > 0) {
            // Nothing changes before the first hit, so its byte position from before the replacing
            // still holds in the new text.
            m_edit.setSelStart(buffer.characterPosition(firstByte));
        }
    }
    m_edit.markHits(m_lastSearch);
    showMessage(QStringLiteral("Quillnote 1.0"),
                QStringLiteral("%1 occurrences replaced.").arg(count), PromptIcon::Information,
                PromptButton::Ok);
}
