#pragma once

#include <QtGlobal>

#include <functional>
#include <limits>

class QsciScintillaBase;

/// The undo steps of a text as Undo takes them back, and the limit on how many are kept.
///
/// Scintilla joins changes into steps by rules of its own (adjacent typing, deletions of one
/// or two bytes, not across the save point) and says where a step begins only in the notices
/// after a change, which QScintilla answers with a count from the start of the text. So the
/// steps are drawn here: a run of typing (Return included), of Backspace or of Delete is held
/// in one undo action of Scintilla's, which it never splits; every other change begins after
/// a boundary, and the first change recorded after one is a new step. Undo goes back no
/// further than `limit` steps; older ones stay in Scintilla's history, out of reach, as it
/// cannot drop part of it.
class UndoSteps
{
public:
    enum class Run { None, Typing, DeletingBack, DeletingForward };

    explicit UndoSteps(QsciScintillaBase &editor);

    int limit() const { return m_limit; }
    void setLimit(int limit);

    /// A key of `run` is about to reach Scintilla. A run of the same kind with nothing
    /// selected goes on; any other key ends the run, and one of a run's kind begins a new one.
    void beginKey(Run run, bool selectionEmpty);
    /// Ends the run, if any, so that the next change is a step of its own.
    void separate();
    /// Scintilla is about to record a change (not one of Undo or Redo).
    void recording();
    /// Scintilla recorded a step of the program's own without a change of the text.
    void addStep();
    /// The history was emptied or belongs to a new text.
    void clear();

    /// Undo takes back one step of those within the limit; Redo makes the next one again.
    bool canUndo() const;
    void undo();
    bool canRedo() const;
    void redo();
    /// Steps from the start of the history to the text as it is, and the fewest Undo may
    /// leave.
    qint64 position() const { return m_position; }
    qint64 floor() const { return m_floor; }

    /// Called when steps drop out of reach: every step at or below the new floor.
    std::function<void(qint64 floor)> floorRaised;

private:
    long sci(unsigned int message) const;
    void newStep();

    QsciScintillaBase &m_editor;
    int m_limit = std::numeric_limits<int>::max();
    qint64 m_position = 0;
    qint64 m_floor = 0;
    Run m_run = Run::None;
    // The changes since the last boundary have been counted as a step.
    bool m_counted = false;
};
