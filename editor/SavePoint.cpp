/*
 * Joins Scintilla's save point and a mark of its own into one modified state, and reports that
 * state only when it turns.
 */
#include "SavePoint.h"

#include "editor/UndoSteps.h"

#include <Qsci/qsciscintillabase.h>

#include <utility>

SavePoint::SavePoint(QsciScintillaBase &editor, UndoSteps &steps)
    : m_editor(editor),
      m_steps(steps)
{
}

bool SavePoint::isModified() const
{
    return m_markedModified || m_editor.SendScintilla(QsciScintillaBase::SCI_GETMODIFY) != 0;
}

void SavePoint::setModified(bool modified)
{
    // The save point lies between two steps.
    m_steps.separate();
    m_markedModified = modified;
    if (!modified)
        m_editor.SendScintilla(QsciScintillaBase::SCI_SETSAVEPOINT);
    tellModified();
}

void SavePoint::tellModified()
{
    const bool modified = isModified();
    // The new state is stored before the call, so a handler that comes back here is not told
    // twice.
    if (std::exchange(m_toldModified, modified) != modified && changed)
        changed(modified);
}
