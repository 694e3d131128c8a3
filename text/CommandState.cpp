#include "CommandState.h"

#include <algorithm>

namespace {

// A button takes the state its menu item has just been given.
CommandUpdate withButton(Command command, bool enabled, bool popup)
{
    return {command, enabled, popup ? std::optional<bool>(enabled) : std::nullopt, enabled};
}

QList<CommandUpdate> readOnlyUpdates()
{
    QList<CommandUpdate> updates;
    for (const Command command : {Command::UpperCase, Command::LowerCase, Command::Undo,
                                  Command::Redo, Command::Cut, Command::Copy, Command::Paste,
                                  Command::Delete}) {
        updates.append(withButton(command, false, elementsOf(command).popupItem != nullptr));
    }
    return updates;
}

QList<CommandUpdate> textChangeUpdates(const CommandInputs &in)
{
    return {withButton(Command::Undo, in.canUndo, true),
            withButton(Command::Redo, in.canRedo, false)};
}

QList<CommandUpdate> selectionUpdates(const CommandInputs &in)
{
    QList<CommandUpdate> updates;
    for (const Command command : {Command::UpperCase, Command::LowerCase, Command::Cut,
                                  Command::Copy, Command::Delete}) {
        updates.append(
            withButton(command, in.selection, elementsOf(command).popupItem != nullptr));
    }
    return updates;
}

QList<CommandUpdate> buttonsOnly(std::initializer_list<Command> commands, bool enabled)
{
    QList<CommandUpdate> updates;
    for (const Command command : commands)
        updates.append({command, std::nullopt, std::nullopt, enabled});
    return updates;
}

} // namespace

const QList<CommandElements> &commandElements()
{
    static const QList<CommandElements> elements{
        {Command::Save, "MainMenu_Datei_Speichern", nullptr, "Button_Speichern"},
        {Command::Undo, "MainMenu_Bearbeiten_Rueckgaengig", "PopupMenu_Rueckgaengig",
         "Button_Rueckgaengig"},
        {Command::Redo, "MainMenu_Bearbeiten_Wiederherstellen", nullptr,
         "Button_Wiederherstellen"},
        {Command::Cut, "MainMenu_Bearbeiten_Ausschneiden", "PopupMenu_Ausschneiden",
         "Button_Ausschneiden"},
        {Command::Copy, "MainMenu_Bearbeiten_Kopieren", "PopupMenu_Kopieren", "Button_Kopieren"},
        {Command::Delete, "MainMenu_Bearbeiten_Loeschen", "PopupMenu_Loeschen",
         "Button_Loeschen"},
        {Command::UpperCase, "MainMenu_Markierung_InGrobuchstabenUmwandeln", nullptr,
         "Button_Grossbuchstaben"},
        {Command::LowerCase, "MainMenu_Markierung_InKleinbuchstabenUmwandeln", nullptr,
         "Button_Kleinbuchstaben"},
        {Command::Paste, "MainMenu_Bearbeiten_Einfuegen", "PopupMenu_Einfuegen",
         "Button_Einfuegen"},
        {Command::Print, "MainMenu_Datei_Drucken", nullptr, "Button_Drucken"},
        {Command::UnselectAll, "MainMenu_Markierung_NichtsMarkieren", nullptr,
         "Button_NichtsMarkieren"},
        {Command::SelectAll, "MainMenu_Markierung_AllesMarkieren", "PopupMenu_AllesMarkieren",
         "Button_AllesMarkieren"},
        {Command::Find, "MainMenu_Suchen_Suchen", nullptr, "Button_Suchen"},
        {Command::SearchAgain, "MainMenu_Suchen_Weitersuchen", nullptr, "Button_Weitersuchen"},
        {Command::TileHorizontally, "MainMenu_Fenster_Laengsteilen", nullptr,
         "Button_Laengsteilen"},
        {Command::TileVertically, "MainMenu_Fenster_Querteilen", nullptr, "Button_Querteilen"},
        {Command::Cascade, "MainMenu_Fenster_Ueberlappen", nullptr, "Button_Ueberlappen"},
    };
    return elements;
}

const CommandElements &elementsOf(Command command)
{
    const QList<CommandElements> &all = commandElements();
    return *std::find_if(all.cbegin(), all.cend(),
                         [command](const CommandElements &e) { return e.command == command; });
}

QList<CommandUpdate> commandUpdates(CommandTrigger trigger, const CommandInputs &in)
{
    switch (trigger) {
    case CommandTrigger::TextChange:
        return in.readOnly ? readOnlyUpdates() : textChangeUpdates(in);
    case CommandTrigger::SelectionChange:
        return in.readOnly ? readOnlyUpdates() : selectionUpdates(in);
    case CommandTrigger::ReadOnlyOn:
        return readOnlyUpdates();
    case CommandTrigger::ReadOnlyOff:
        // After the change and selection rules: Paste comes back whatever the clipboard holds.
        return {withButton(Command::Paste, true, true)};
    case CommandTrigger::PopupClosed:
        return {{Command::Undo, std::nullopt, in.canUndo, std::nullopt},
                {Command::Cut, std::nullopt, in.selection, std::nullopt},
                {Command::Copy, std::nullopt, in.selection, std::nullopt},
                {Command::Delete, std::nullopt, in.selection, std::nullopt},
                {Command::Paste, std::nullopt, in.clipboardHasText, std::nullopt}};
    case CommandTrigger::FirstDocument:
        // The editing buttons are left alone: they follow the document's state.
        return buttonsOnly({Command::Print, Command::Paste, Command::UnselectAll,
                            Command::SelectAll, Command::Find, Command::SearchAgain,
                            Command::TileHorizontally, Command::TileVertically,
                            Command::Cascade},
                           true);
    case CommandTrigger::LastDocumentClosing:
        return buttonsOnly({Command::Print, Command::Undo, Command::Redo, Command::Cut,
                            Command::Copy, Command::Paste, Command::Delete, Command::UpperCase,
                            Command::LowerCase, Command::UnselectAll, Command::SelectAll,
                            Command::Find, Command::SearchAgain, Command::TileHorizontally,
                            Command::TileVertically, Command::Cascade},
                           false);
    }
    return {};
}
