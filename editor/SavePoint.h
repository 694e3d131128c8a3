#pragma once

#include <functional>

class QsciScintillaBase;
class UndoSteps;

/// Whether a text changed since it was last loaded or saved: Scintilla's save point, or a
/// mark of the program's own where the save point cannot say so.
class SavePoint
{
public:
    SavePoint(QsciScintillaBase &editor, UndoSteps &steps);

    /// Changed since the save point, or marked so.
    bool isModified() const;
    /// False sets the save point; true marks the text changed until the next save point.
    void setModified(bool modified);
    /// Calls `changed` where isModified() turned: after a step of the control's own,
    /// which leaves the save point without a change of the bytes.
    void tellModified();

    /// Called when isModified() turned.
    std::function<void(bool modified)> changed;

private:
    QsciScintillaBase &m_editor;
    UndoSteps &m_steps;
    // Modified by the program's own edits or setModified(true), which the save point does
    // not record; and what `changed` was told last.
    bool m_markedModified = false;
    bool m_toldModified = false;
};
