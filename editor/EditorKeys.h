#pragma once

#include "editor/UndoSteps.h"

class QKeyEvent;
class QsciScintilla;

/// The keys of the editing control. A key QScintilla binds to a command of its own takes the
/// key before the menus see it: those the program's menus use or may use are taken off
/// QScintilla (line cut, case change, transposing lines, zoom and the like). Select All, Undo,
/// Redo, Copy, Cut and Paste keys are the control's own, so that they work as its commands do.
class EditorKeys
{
public:
    /// Takes the menus' keys off the editor's commands.
    explicit EditorKeys(QsciScintilla &editor);

    /// Scintilla types the text of any key that is none of its commands, Ctrl or Alt held or
    /// not: such a key is sent on without its text, so that a command still gets it. True
    /// when the key was sent so. (AltGr is neither Ctrl nor Alt on X11: its characters type.)
    bool sendWithoutText(QKeyEvent &key) const;

    /// The control's own command a key stands for.
    enum class Command { None, SelectAll, Undo, Redo, Copy, Cut, Paste };
    Command commandOf(const QKeyEvent &key) const;

    /// The run of one undo step a key goes on with: typing (Return too), Backspace, Delete;
    /// a key that changes nothing by itself (Shift, a dead key) is none and ends no run,
    /// unlike every other key.
    UndoSteps::Run runOf(const QKeyEvent &key) const;
    static bool isNeutral(const QKeyEvent &key);

    /// True for a key of Scintilla's that deletes or puts in text where the selection is
    /// (Delete, Backspace, Return, Tab, Paste). In a read-only text it changes nothing, yet
    /// Scintilla drops the selection, some of them without saying so.
    bool replacesSelection(const QKeyEvent &key) const;

private:
    /// Whether the key is one Scintilla binds to the message.
    bool isBoundTo(const QKeyEvent &key, int message) const;
    /// The message Scintilla binds the key to, or 0.
    int messageOf(const QKeyEvent &key) const;

    QsciScintilla &m_editor;
};
