#pragma once

#include <QObject>

class QsciScintilla;

/// The scroll bars of the editing control: shown whatever the text needs, and the horizontal
/// one as wide as the widest line Scintilla found while painting, with room for a few more
/// words.
class EditorScrollBars : public QObject
{
    Q_OBJECT

public:
    explicit EditorScrollBars(QsciScintilla &editor);

    /// Both bars, or the vertical one alone.
    void show(bool horizontal);
    /// Scintilla shows its bars only as needed (and hides the horizontal one while wrapping)
    /// whenever the wrap mode or the bars change; they are to stay.
    void applyPolicy();

private:
    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;
    /// Widens the horizontal bar to the width Scintilla found while painting.
    void applyScrollWidth();

    QsciScintilla &m_editor;
    bool m_horizontal = true;
    // The scroll width last given to Scintilla, in pixels.
    long m_scrollWidth = 1;
};
