#include "MainChildForm.h"

#include "dialogs/StatisticsForm.h"
#include "document/DocumentCommandItems.h"
#include "document/DocumentCommandState.h"
#include "document/DocumentFormatCommands.h"
#include "document/DocumentHost.h"
#include "document/DocumentPrinting.h"
#include "document/DocumentSearch.h"
#include "document/TextDocument.h"
#include "editor/TRichEdit98.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/ErrorReport.h"
#include "platform/Prompt.h"
#include "platform/WaitCursor.h"
#include "text/EditCommands.h"

#include <QAction>
#include <QLocale>

#include <optional>

// The commands of a document window's menus, but for its file's Save and Save As.

void TMainChildForm::MainMenu_Datei_Neu_OnClick() { m_host.newDocument(); }

void TMainChildForm::MainMenu_Datei_Oeffnen_OnClick() { m_host.openDocument(); }

void TMainChildForm::MainMenu_Datei_Schliessen_OnClick() { parentWidget()->close(); }

void TMainChildForm::MainMenu_Datei_AlleSchliessen_OnClick()
{
    // Oldest activation first, the active document last; a refusal ends nothing.
    const QList<TMainChildForm *> documents = m_host.documentsByActivation();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it)
        (*it)->parentWidget()->close();
}

void TMainChildForm::MainMenu_Datei_Beenden_OnClick()
{
    parentWidget()->close();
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
    m_document->setReadOnly(!m_document->isReadOnly());
}

void TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick()
{
    // The scroll bars are set before the wrapping changes.
    const bool wrap = !m_richEdit->wordWrap();
    m_richEdit->setScrollBars(wrap ? TRichEdit98::ScrollBars::Vertical
                                   : TRichEdit98::ScrollBars::Both);
    m_richEdit->setWordWrap(wrap);
    m_commands->itemOf(&TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick)
        ->setChecked(wrap);
    RichEdit_OnChange();
}

void TMainChildForm::convertSelection(bool upper)
{
    // One undo step: with this control, a change left out of the undo history would take
    // every step before it along.
    const WaitCursor hourglass;
    m_richEdit->convertSelectionCase(upper);
}

void TMainChildForm::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick() { convertSelection(true); }

void TMainChildForm::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick()
{
    convertSelection(false);
}

void TMainChildForm::MainMenu_Markierung_NichtsMarkieren_OnClick() { m_richEdit->setSelLength(0); }

void TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick() { m_richEdit->selectAll(); }

void TMainChildForm::insertLineAtCaret(const QString &text)
{
    const int line = m_richEdit->caretLine();
    m_richEdit->insertLine(line, text);
    m_richEdit->setSelStart(m_richEdit->lineStart(line + 1));
}

void TMainChildForm::MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick()
{
    insertLineAtCaret(timeText(currentDateTime().time(), QLocale::system()));
}

void TMainChildForm::Date1Click()
{
    insertLineAtCaret(dateText(currentDateTime().date(), QLocale::system()));
}

void TMainChildForm::MainMenu_Bearbeiten_DateinameEinfuegen_OnClick() { insertLineAtCaret(caption()); }

void TMainChildForm::PopupMenu_OnPopup() { m_commandState->popupClosed(); }

void TMainChildForm::RichEdit_OnUrlClick(const QString &url)
{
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
    const int count = std::max(1, m_richEdit->lineCount());
    const std::optional<int> line = prompter().number(
        {QStringLiteral("Go to Line"), QStringLiteral("Line number (1 - %1):").arg(count),
         std::min(m_richEdit->caretLine() + 1, count), 1, count});
    if (line && *line >= 1 && *line <= count)
        goToLine(*line);
}
