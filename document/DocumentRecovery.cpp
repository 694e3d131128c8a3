/*
 * Finds the journals that earlier runs left behind, asks what to do with them and recovers or
 * discards the ticked ones. offerRecovery drives it: scan, notices, question, then one claimed
 * journal after another. For each, recover first tries to replay the edits on the journal's own
 * file and otherwise puts the surviving text into a new document. Windows are opened, created and
 * dropped only through RecoveryWindows.
 */
#include "DocumentRecovery.h"

#include "document/DocumentJournal.h"
#include "document/JournalScan.h"
#include "document/MainChildForm.h"
#include "document/RecoveryJournal.h"
#include "document/TextDocument.h"
#include "platform/ErrorReport.h"
#include "platform/FileName.h"
#include "platform/Prompt.h"
#include "platform/WaitCursor.h"

#include <optional>

namespace {

// A message box taller than the screen hides its button: the first few, and how many more.
constexpr qsizetype noticesShown = 8;
// Of what was typed into a document never saved, the line that tells it from the others.
constexpr qsizetype typedLineShown = 40;

void recover(OrphanJournal &&journal, const RecoveryWindows &windows)
{
    if (fitsItsFile(journal)) {
        if (TMainChildForm *document = windows.open(journal.content().base.path)) {
            // DocumentJournal::recover moves from the journal only once the edits have been
            // applied, so after false it is still whole and the fallback below can use it.
            if (document->journal().recover(std::move(journal))) {
                document->RichEdit_OnChange();
                return;
            }
            windows.drop(document);
        }
    }
    TMainChildForm *document = windows.create();
    document->journal().takeRecoveredText(survivingText(journal));
    document->RichEdit_OnChange();
    // The old journal goes last, after takeRecoveredText has synced the text to the new document's
    // own journal; discarding it earlier would leave a moment with no copy on the disk.
    journal.discard();
}

void tellKeptAside(const QStringList &notices)
{
    // Ten notices show as eight and "And 2 more."
    QStringList shown = notices.mid(0, noticesShown);
    if (notices.size() > noticesShown)
        shown.append(QStringLiteral("And %1 more.").arg(notices.size() - noticesShown));
    showMessage(QStringLiteral("Warning:"), shown.join(QStringLiteral("\r\r")),
                PromptIcon::Warning);
}

ChecklistPrompt recoveryQuestion(const std::vector<FoundJournal> &journals)
{
    ChecklistPrompt prompt{
        QStringLiteral("Quillnote 1.0"),
        QStringLiteral("Quillnote ended without saving the changes of these documents.\r"
                       "Recover brings back the changes of the documents ticked, Discard "
                       "removes them for good. Those not ticked, and all of them after Later, "
                       "are offered again at the next start."),
        {},
        {QStringLiteral("&Recover"), QStringLiteral("&Discard"), QStringLiteral("&Later")}};
    // The items keep the order of the scan, since offerRecovery matches ticks to journals by
    // index.
    for (const FoundJournal &journal : journals)
        prompt.items.append(recoveryLine(journal.base(), journal.typed()));
    return prompt;
}

} // namespace

QString recoveryLine(const JournalBase &base, const QByteArray &typed)
{
    if (!base.path.isEmpty())
        return shownFileName(base.path);
    QString line;
    for (const QString &typedLine : QString::fromUtf8(typed).split('\n')) {
        // A line of white space alone comes out empty and the search goes on; a line typed as "
        // Shopping   list" gives "Shopping list".
        line = typedLine.simplified();
        if (!line.isEmpty())
            break;
    }
    if (line.isEmpty())
        return TextDocument::UntitledName;
    // A line of 50 characters shows its first 40 and three dots; one of exactly 40 stays whole.
    const QString shown = line.size() > typedLineShown
                              ? line.left(typedLineShown) + QStringLiteral("...")
                              : line;
    return QStringLiteral("%1: \"%2\"").arg(TextDocument::UntitledName, shown);
}

void offerRecovery(const RecoveryWindows &windows)
{
    std::optional<WaitCursor> busy(std::in_place);
    const JournalScan scan = scanJournals();
    busy.reset();
    if (!scan.notices.isEmpty())
        tellKeptAside(scan.notices);
    if (scan.journals.empty())
        return;
    const ChecklistAnswer answer = prompter().checklist(recoveryQuestion(scan.journals));
    if (answer.button != int(RecoveryAnswer::Recover) && answer.button != int(RecoveryAnswer::Discard))
        return;
    busy.emplace();
    for (size_t i = 0; i < scan.journals.size(); ++i) {
        // Journals beyond the end of the ticked list count as not ticked.
        if (qsizetype(i) >= answer.ticked.size() || !answer.ticked.at(qsizetype(i)))
            continue;
        // Taken by another run meanwhile, it is that run's to offer.
        std::optional<OrphanJournal> journal = scan.journals[i].claim();
        if (!journal)
            continue;
        if (answer.button == int(RecoveryAnswer::Discard)) {
            journal->discard();
            continue;
        }
        // A cancelled open keeps its journal for the next start, and those after it too.
        bool cancelled = false;
        // Each journal has its own reportErrors, so a failure with one does not keep the next from
        // being tried. A cancel is caught inside it, where it ends the loop instead of being
        // reported.
        reportErrors([&] {
            try {
                recover(std::move(*journal), windows);
            } catch (const OperationCancelled &) {
                cancelled = true;
            }
        });
        if (cancelled)
            return;
    }
}
