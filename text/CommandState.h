#pragma once

#include <QList>

#include <optional>

/// The commands whose enabled state follows the documents.
enum class Command {
    Save,
    Undo,
    Redo,
    Cut,
    Copy,
    Delete,
    UpperCase,
    LowerCase,
    Paste,
    Print,
    UnselectAll,
    SelectAll,
    Find,
    SearchAgain,
    Replace,
    TileHorizontally,
    TileVertically,
    Cascade,
};

/// What makes the commands change.
enum class CommandTrigger {
    TextChange,
    SelectionChange,
    ReadOnlyOn,
    /// Read-only mode switched off, after the text and selection changes have been applied.
    ReadOnlyOff,
    /// The pop-up menu closed: its items follow the control and the clipboard.
    PopupClosed,
    /// The frame holds its first document.
    FirstDocument,
    /// The last document agreed to close.
    LastDocumentClosing,
};

/// What the commands follow in the active document.
struct CommandInputs
{
    bool readOnly = false;
    bool selection = false;
    bool canUndo = false;
    bool canRedo = false;
    bool clipboardHasText = false;
};

/// New states for some elements of one command: its items in the menus and the pop-up menu
/// and its button on the frame's toolbars, where it has them. An element without a new state
/// keeps the one it has.
struct CommandUpdate
{
    Command command;
    std::optional<bool> menuItem;
    std::optional<bool> popupItem;
    std::optional<bool> button;
    bool operator==(const CommandUpdate &) const = default;
};

/// The rules of the command states: what a trigger sets. The Save command is not among
/// them: it follows the one modified/unchanged switch of all documents (UpdateCommandState).
QList<CommandUpdate> commandUpdates(CommandTrigger trigger, const CommandInputs &inputs);
