#pragma once

#include "text/TextReplace.h"

#include <QObject>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QsciScintillaBase;
class EditorBuffer;

/// Replace All as one undo step of the editing control's own. Scintilla would keep every
/// replacement as a deletion and an insertion with their bytes, and the text removed and put
/// in twice over once it is made in larger pieces; the step here keeps only the replacements
/// (their places, the replaced bytes and what replaced them), and makes them in pieces of
/// about a megabyte with undo collection off. Undo and Redo make the same replacements the
/// other way; since they take the text exactly back, the steps around it on Scintilla's
/// stack stay true.
class ReplaceUndo : public QObject
{
    Q_OBJECT

public:
    ReplaceUndo(QsciScintillaBase &editor, EditorBuffer &buffer);

    /// Makes the replacements as one undo step; `between(done, total)` (replacements) runs
    /// before each piece. When it returns false the pieces already made are taken back, no
    /// step is left, and the result is false.
    bool replaceAll(Replacements replacements, const std::function<bool(qint64, qint64)> &between);
    /// Undo or Redo has run: the Replace All steps it reached change now.
    void applyReachedSteps();

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    void stepReached(int token, bool undone);
    Replacements displayed(Replacements replacements) const;
    /// Makes replacements piece after piece, without an undo record; returns how many were
    /// made (all of them unless `between` stopped it).
    qsizetype rewrite(const Replacements &replacements,
                      const std::function<bool(qint64, qint64)> &between);

    QsciScintillaBase &m_editor;
    EditorBuffer &m_buffer;
    struct Step
    {
        // The replacements the next Undo or Redo of the step makes.
        Replacements next;
        bool undone = false;
        // Its place among the undo steps, so that it goes once Undo can no longer reach it.
        qint64 position = 0;
    };
    std::map<int, Step> m_steps;
    std::vector<std::pair<int, bool>> m_reached;
};
