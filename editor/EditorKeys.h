#pragma once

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

private:
    /// Whether the key is one Scintilla binds to the message.
    bool isBoundTo(const QKeyEvent &key, int message) const;

    QsciScintilla &m_editor;
};
