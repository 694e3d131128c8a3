#pragma once

#include "text/TextFile.h"

#include <QObject>

#include <map>
#include <utility>
#include <vector>

class QsciScintillaBase;
class EditorBuffer;

/// Line Breaks: every break of the text made one kind, as one undo step of the editing
/// control's own. A text that holds "\n" for every break (its file's breaks were alike)
/// keeps its bytes: only the kind it is saved with changes, which the step records. A text
/// that holds its breaks as they are (they were mixed) has them rewritten within the step.
class LineBreakSteps : public QObject
{
    Q_OBJECT

public:
    LineBreakSteps(QsciScintillaBase &editor, EditorBuffer &buffer);

    /// The breaks are `from` now (the first kind, and whether they are mixed); makes them all
    /// `to`. Nothing happens when they are `to` already.
    void convert(LineBreak from, bool fromMixed, LineBreak to);
    /// Undo or Redo has run: the steps it reached take effect now.
    void applyReachedSteps();

signals:
    /// The text's breaks are of this kind now (mixed: of several, the first of this kind):
    /// by a conversion, its Undo or its Redo.
    void lineBreaksChanged(LineBreak lineBreak, bool mixed);

private:
    struct Step
    {
        LineBreak from;
        bool fromMixed;
        LineBreak to;
    };
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    void stepReached(int token, bool undone);
    /// The text with every break as `lineBreak`.
    QByteArray rewritten(LineBreak lineBreak) const;
    void tell(LineBreak lineBreak, bool mixed);

    QsciScintillaBase &m_editor;
    EditorBuffer &m_buffer;
    std::map<int, Step> m_steps;
    std::vector<std::pair<int, bool>> m_reached;
};
