/*
 * Works out which commands to enable or disable after an event, separately for the menu item, the
 * pop-up item and the button. commandUpdates picks a rule by trigger and fills it from the inputs;
 * the helpers build the lists. Nothing is kept between calls and nothing is applied here: the
 * result is a list of changes, in which an empty optional carries no state for that place.
 */
#include "CommandState.h"

namespace {

// The pop-up item, where there is one, and the button take the state of the menu item.
CommandUpdate everywhere(Command command, bool enabled)
{
    return {command, enabled, enabled, enabled};
}

CommandUpdate menuOnly(Command command, bool enabled)
{
    return {command, enabled, std::nullopt, std::nullopt};
}

QList<CommandUpdate> readOnlyUpdates()
{
    QList<CommandUpdate> updates;
    // Off whatever the inputs say: Undo is disabled here even when canUndo is true.
    for (const Command command : {Command::UpperCase, Command::LowerCase, Command::Undo,
                                  Command::Redo, Command::Cut, Command::Copy, Command::Paste,
                                  Command::Delete}) {
        updates.append(everywhere(command, false));
    }
    // A read-only document offers no Replace (a menu item alone).
    updates.append(menuOnly(Command::Replace, false));
    return updates;
}

QList<CommandUpdate> textChangeUpdates(const CommandInputs &in)
{
    return {everywhere(Command::Undo, in.canUndo), everywhere(Command::Redo, in.canRedo)};
}

// Paste is not among these, since it doesn't depend on a selection; Undo and Redo come with text
// changes instead.
QList<CommandUpdate> selectionUpdates(const CommandInputs &in)
{
    QList<CommandUpdate> updates;
    for (const Command command : {Command::UpperCase, Command::LowerCase, Command::Cut,
                                  Command::Copy, Command::Delete}) {
        updates.append(everywhere(command, in.selection));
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

QList<CommandUpdate> commandUpdates(CommandTrigger trigger, const CommandInputs &in)
{
    switch (trigger) {
    case CommandTrigger::TextChange:
        // The read-only list replaces the usual one, so that an edit or a new selection can't
        // enable commands again while the document is read-only.
        return in.readOnly ? readOnlyUpdates() : textChangeUpdates(in);
    case CommandTrigger::SelectionChange:
        return in.readOnly ? readOnlyUpdates() : selectionUpdates(in);
    case CommandTrigger::ReadOnlyOn:
        return readOnlyUpdates();
    case CommandTrigger::ReadOnlyOff:
        // After the change and selection rules: Paste comes back whatever the clipboard holds.
        return {everywhere(Command::Paste, true), menuOnly(Command::Replace, true)};
    // Sets the pop-up items alone. Paste follows the clipboard here, while the end of read-only
    // turns it on regardless.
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
    // Wider than the list for the first document: the seven editing buttons left alone there, such
    // as Undo and Cut, are turned off here as well.
    case CommandTrigger::LastDocumentClosing:
        return buttonsOnly({Command::Print, Command::Undo, Command::Redo, Command::Cut,
                            Command::Copy, Command::Paste, Command::Delete, Command::UpperCase,
                            Command::LowerCase, Command::UnselectAll, Command::SelectAll,
                            Command::Find, Command::SearchAgain, Command::TileHorizontally,
                            Command::TileVertically, Command::Cascade},
                           false);
    }
    // Reached only by a value that matches no case; it changes nothing.
    return {};
}
