#include "DocumentRecovery.h"

#include "document/DocumentJournal.h"
#include "document/MainChildForm.h"
#include "document/RecoveryJournal.h"
#include "platform/ErrorReport.h"
#include "platform/Prompt.h"

namespace {

void recover(OrphanJournal &&journal, const RecoveryWindows &windows)
{
    if (fitsItsFile(journal)) {
        if (TMainChildForm *document = windows.open(journal.content().base.path)) {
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
    journal.discard();
}

} // namespace

void offerRecovery(const RecoveryWindows &windows)
{
    for (OrphanJournal &journal : findOrphanJournals(recoveryFolder())) {
        const PromptButton answer = showMessage(
            QStringLiteral("Quillnote 1.0"),
            QStringLiteral("Recover the unsaved changes of \"%1\"?").arg(recoveredDocumentName(journal)),
            PromptIcon::Question, PromptButton::Yes | PromptButton::No);
        if (answer == PromptButton::Yes)
            reportErrors([&] { recover(std::move(journal), windows); });
        else
            journal.discard();
    }
}
