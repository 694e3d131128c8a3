/*
 * Carries out view and text commands on the editor, keeping no state beyond references to it and
 * to the window's command items. Time and date share one path, which puts the text in as a line of
 * its own.
 */
#include "DocumentEditCommands.h"

#include "document/DocumentCommandItems.h"
#include "document/MainChildForm.h"
#include "editor/TRichEdit98.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/WaitCursor.h"
#include "text/EditCommands.h"

#include <QAction>
#include <QLocale>

#include <optional>

DocumentEditCommands::DocumentEditCommands(TRichEdit98 &edit, DocumentCommandItems &items)
    : m_edit(edit), m_items(items)
{
}

void DocumentEditCommands::switchWordWrap()
{
    // The scroll bars are set before the wrapping changes.
    const bool wrap = !m_edit.wordWrap();
    m_edit.setScrollBars(wrap ? TRichEdit98::ScrollBars::Vertical : TRichEdit98::ScrollBars::Both);
    m_edit.setWordWrap(wrap);
    // Set from the same value as the wrapping, so the mark cannot drift from the editor.
    m_items.itemOf(&TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick)->setChecked(wrap);
}

void DocumentEditCommands::convertSelection(bool upper)
{
    // One undo step: with this control, a change left out of the undo history would take
    // every step before it along.
    const WaitCursor hourglass;
    m_edit.convertSelectionCase(upper);
}

void DocumentEditCommands::insertTime()
{
    insertLineAtCaret(timeText(currentDateTime().time(), QLocale::system()));
}

void DocumentEditCommands::insertDate()
{
    insertLineAtCaret(dateText(currentDateTime().date(), QLocale::system()));
}

void DocumentEditCommands::insertLineAtCaret(const QString &text)
{
    const int line = m_edit.caretLine();
    m_edit.insertLine(line, text);
    m_edit.setSelStart(m_edit.lineStart(line + 1));
}

int DocumentEditCommands::askLine() const
{
    // At least 1, so that the range offered is not empty.
    const int count = std::max(1, m_edit.lineCount());
    const std::optional<int> line = prompter().number(
        {QStringLiteral("Go to Line"), QStringLiteral("Line number (1 - %1):").arg(count),
         std::min(m_edit.caretLine() + 1, count), 1, count});
    // Caret lines count from 0, the result from 1, which leaves 0 free for Cancel or a number out
    // of range.
    return line && *line >= 1 && *line <= count ? *line : 0;
}
