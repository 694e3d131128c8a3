#pragma once

#include "text/CaseConversion.h"

#include <QObject>

#include <map>
#include <utility>
#include <vector>

class QsciScintillaBase;
class EditorBuffer;

/// Upper Case and Lower Case as one undo step of the editing control's own. Scintilla would
/// record a conversion of the whole text as a deletion and an insertion of all of it, and
/// keep both copies for Redo after an Undo; the step here keeps a bit per byte while it
/// stands and nothing but its ranges after Undo. It can stand on Scintilla's undo stack
/// among the text's own steps because no byte moves.
class CaseUndo : public QObject
{
    Q_OBJECT

public:
    CaseUndo(QsciScintillaBase &editor, EditorBuffer &buffer);

    /// Converts the selection, of each line of a rectangular one, as one undo step and keeps
    /// it selected. False when nothing is selected.
    bool convertSelection(bool upper);
    /// Undo or Redo has run: the conversions it reached change now.
    void applyReachedSteps();
    /// True while a conversion writes its bytes: no byte moves.
    bool isRewriting() const { return m_rewriting; }

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    /// Undo or Redo reached the conversion `step`: its bytes change once Scintilla is done
    /// with the step (it allows no change to the text while it undoes).
    void stepReached(int step, bool undone);
    /// Writes the step's conversion into the text (or takes it back), without an undo record
    /// of its own: the step is one. Keeps the selection.
    void rewrite(CaseConversion &step, bool back);
    void rewriteBytes(CaseConversion &step, bool back);

    QsciScintillaBase &m_editor;
    EditorBuffer &m_buffer;
    // The conversions on the undo stack, by their token there; and those that Undo (true) or
    // Redo has just reached.
    std::map<int, CaseConversion> m_steps;
    std::vector<std::pair<int, bool>> m_reached;
    bool m_rewriting = false;
};
