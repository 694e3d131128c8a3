/*
 * Carries out the menu commands of a document window, mostly with one call to the part that does
 * the work: the editing control for undo and the clipboard, the edit and search helpers for
 * whatever needs more steps, and the host for anything beyond this document. The menu handlers
 * take no arguments, so that each fits the Handler type and can be started by runCommand(). The
 * busy test and the error report sit there and not here, so a direct call to a handler goes
 * without them.
 */
#include "MainChildForm.h"

#include "dialogs/StatisticsForm.h"
#include "document/DocumentCommandItems.h"
#include "document/DocumentCommandState.h"
#include "document/DocumentEditCommands.h"
#include "document/DocumentFormatCommands.h"
#include "document/DocumentHost.h"
#include "document/DocumentPrinting.h"
#include "document/DocumentSearch.h"
#include "document/TextDocument.h"
#include "editor/TRichEdit98.h"
#include "platform/Browser.h"
#include "platform/ErrorReport.h"

#include <QAction>


// The commands of a document window's menus, but for its file's Save and Save As.

void TMainChildForm::MainMenu_Datei_Neu_OnClick() { m_host.newDocument(); }

void TMainChildForm::MainMenu_Datei_Oeffnen_OnClick() { m_host.openDocument(); }

// The widget around the window is closed, not the window itself, so the window must have been
// given a parent by the time this runs.
void TMainChildForm::MainMenu_Datei_Schliessen_OnClick() { parentWidget()->close(); }

void TMainChildForm::MainMenu_Datei_AlleSchliessen_OnClick()
{
    // Oldest activation first, the active document last; a refusal ends nothing.
    const QList<TMainChildForm *> documents = m_host.documentsByActivation();
    // Walks the list from its end: A, B, C are closed as C, B, A. The list is a copy, so a window
    // that leaves the host meanwhile does not disturb the loop.
    for (auto it = documents.crbegin(); it != documents.crend(); ++it)
        (*it)->parentWidget()->close();
}

void TMainChildForm::MainMenu_Datei_Beenden_OnClick()
{
    parentWidget()->close();
    // The answer of close() above is not consulted; the frame is asked to close even when the
    // document stayed open.
    m_host.closeFrame();
}

void TMainChildForm::MainMenu_Datei_SaveWithEncoding_OnClick()
{
    m_formatCommands->saveWithEncoding();
}

void TMainChildForm::MainMenu_Datei_Statistik_OnClick()
{
    TStatisticsForm::execute(dialogParent(), properties());
}

void TMainChildForm::MainMenu_Datei_Drucken_OnClick()
{
    printDocument(*this, *m_richEdit, m_printCopies);
}

void TMainChildForm::MainMenu_Datei_DruckerEinrichten_OnClick() { setUpPrinter(); }

void TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick() { m_richEdit->undo(); }

void TMainChildForm::MainMenu_Bearbeiten_Wiederherstellen_OnClick() { m_richEdit->redo(); }

void TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick() { m_richEdit->cutToClipboard(); }

void TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick() { m_richEdit->copyToClipboard(); }

void TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick() { m_richEdit->pasteFromClipboard(); }

void TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick() { m_richEdit->clearSelection(); }

void TMainChildForm::MainMenu_Bearbeiten_NurLesenZulassen_OnClick()
{
    // Only the model's flag is flipped here; control and commands have to follow the model.
    m_document->setReadOnly(!m_document->isReadOnly());
}

void TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick()
{
    m_editCommands->switchWordWrap();
    // Run by hand so that what is shown of the text follows the new line layout.
    RichEdit_OnChange();
}

void TMainChildForm::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick()
{
    // The flag alone separates this conversion from the next one, which passes false.
    m_editCommands->convertSelection(true);
}

void TMainChildForm::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick()
{
    m_editCommands->convertSelection(false);
}

// A length of zero drops the selection and leaves the text alone.
void TMainChildForm::MainMenu_Markierung_NichtsMarkieren_OnClick() { m_richEdit->setSelLength(0); }

void TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick() { m_richEdit->selectAll(); }

void TMainChildForm::MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick() { m_editCommands->insertTime(); }

void TMainChildForm::Date1Click() { m_editCommands->insertDate(); }

void TMainChildForm::MainMenu_Bearbeiten_DateinameEinfuegen_OnClick()
{
    // The caption is the display name, so a document that was never saved inserts "<Untitled>".
    m_editCommands->insertLineAtCaret(caption());
}

void TMainChildForm::PopupMenu_OnPopup() { m_commandState->popupClosed(); }

void TMainChildForm::RichEdit_OnUrlClick(const QString &url)
{
    // This handler takes an argument and so does not fit Handler; it therefore wraps its own
    // errors instead of relying on runCommand().
    reportErrors([&url] { openLink(url); });
}

void TMainChildForm::MainMenu_Suchen_Suchen_OnClick() { m_search->showDialog(); }

void TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick() { m_search->findNext(); }

void TMainChildForm::MainMenu_Suchen_Zuruecksuchen_OnClick() { m_search->findPrevious(); }

void TMainChildForm::MainMenu_Suchen_Ersetzen_OnClick() { m_search->showReplaceDialog(); }

void TMainChildForm::ReplaceDialog_OnFind() { m_search->findNextFromReplace(); }

void TMainChildForm::ReplaceDialog_OnReplace() { m_search->replace(); }

void TMainChildForm::ReplaceDialog_OnReplaceAll() { m_search->replaceAll(); }

FindDialog *TMainChildForm::findDialog() const { return m_search->dialog(); }

ReplaceDialog *TMainChildForm::replaceDialog() const { return m_search->replaceDialog(); }

void TMainChildForm::goToLine(int line)
{
    m_richEdit->goToLine(line - 1);
    RichEdit_OnSelectionChange();
}

void TMainChildForm::MainMenu_Suchen_GotoLine_OnClick()
{
    // Zero or less means there is no line to go to, and the caret stays where it is.
    if (const int line = m_editCommands->askLine(); line > 0)
        goToLine(line);
}
