/*
 * Draws the undo steps itself over Scintilla's history: beginKey holds a run of keys in one open
 * undo action, separate closes it, and the first recording() after a boundary counts one step.
 * m_position must move with each Scintilla undo and redo, as canUndo compares it with m_floor.
 */
#include "UndoSteps.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

} // namespace

UndoSteps::UndoSteps(QsciScintillaBase &editor) : m_editor(editor) {}

long UndoSteps::sci(unsigned int message) const { return m_editor.SendScintilla(message); }

void UndoSteps::setLimit(int limit)
{
    m_limit = std::max(limit, 0);
    // With a limit of 3, position 5 and floor 0, the floor rises to 2; a larger limit later does
    // not lower it.
    if (m_position - m_floor > m_limit) {
        m_floor = m_position - m_limit;
        if (floorRaised)
            floorRaised(m_floor);
    }
}

void UndoSteps::beginKey(Run run, bool selectionEmpty)
{
    if (run != Run::None && run == m_run && selectionEmpty)
        return;
    separate();
    if (run == Run::None)
        return;
    sci(Sci::SCI_BEGINUNDOACTION);
    m_run = run;
}

void UndoSteps::separate()
{
    // An undo action, even an empty one, keeps Scintilla from joining the next change to
    // the last.
    if (m_run == Run::None)
        sci(Sci::SCI_BEGINUNDOACTION);
    sci(Sci::SCI_ENDUNDOACTION);
    m_run = Run::None;
    m_counted = false;
}

void UndoSteps::recording()
{
    if (!std::exchange(m_counted, true))
        newStep();
}

void UndoSteps::addStep()
{
    newStep();
    m_counted = false;
}

void UndoSteps::clear()
{
    m_position = 0;
    m_floor = 0;
    m_run = Run::None;
    m_counted = false;
}

void UndoSteps::newStep()
{
    // What Undo had taken back is gone with the step that follows it.
    ++m_position;
    // The limit is unchanged; this lifts the floor when the new step exceeds it.
    setLimit(m_limit);
}

bool UndoSteps::canUndo() const
{
    return m_position > m_floor && sci(Sci::SCI_CANUNDO) != 0;
}

void UndoSteps::undo()
{
    // Closes an open run first, so that Scintilla takes it back as a whole step.
    separate();
    if (!canUndo())
        return;
    sci(Sci::SCI_UNDO);
    --m_position;
}

bool UndoSteps::canRedo() const { return sci(Sci::SCI_CANREDO) != 0; }

void UndoSteps::redo()
{
    separate();
    if (!canRedo())
        return;
    sci(Sci::SCI_REDO);
    ++m_position;
}
