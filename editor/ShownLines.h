#pragma once

class QsciScintillaBase;

/// Document lines from `first` to `last`, both included.
struct LineRange
{
    long first = 0;
    long last = 0;
};

/// The document lines on the editor's screen and `margin` more on either side, within the
/// text: what marks that follow the view need to look at.
LineRange shownLines(QsciScintillaBase &editor, long margin);
