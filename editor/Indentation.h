#pragma once

class QKeyEvent;
class QsciScintilla;
class EditorBuffer;
struct ViewSettings;

/// Tab stops, what Tab types, and the indent that Return keeps: part of the editing control.
/// The tab width and Tab's blanks belong to Scintilla's document, so a text that replaces
/// the old one takes them again (applyToText).
class Indentation
{
public:
    Indentation(QsciScintilla &editor, EditorBuffer &buffer);

    /// Tab width, blanks for Tab and auto-indent as the settings say.
    void apply(const ViewSettings &settings);
    /// Gives the text the control holds now the tab width and Tab's blanks.
    void applyToText();

    /// Return with auto-indent on, in a text that may be edited: the line break, then the
    /// blanks that begin the line the selection starts in, as far as they go before it, as
    /// one undo step. True when the key was taken so.
    bool newLine(const QKeyEvent &key);

    int tabWidth() const { return m_tabWidth; }
    bool insertsSpaces() const { return m_insertSpaces; }
    bool autoIndents() const { return m_autoIndent; }

private:
    long sci(unsigned int message, long wParam = 0, long lParam = 0) const;

    QsciScintilla &m_editor;
    EditorBuffer &m_buffer;
    int m_tabWidth = 8;
    bool m_insertSpaces = false;
    bool m_autoIndent = false;
};
