#pragma once

#include <QClipboard>
#include <QObject>

class EditorBuffer;
class EditorView;
class PrimarySelection;

/// What the editing control gives to the clipboard and the X11 primary selection, and takes
/// from them: the selected text offered as the primary selection, Copy and Cut offering the
/// clipboard the text (see PrimarySelection), and Paste as the program's own edit, so that a
/// long line pasted goes in cut into pieces. Positions are display positions.
class EditorClipboard : public QObject
{
    Q_OBJECT

public:
    EditorClipboard(EditorView &view, EditorBuffer &buffer, QObject *parent);
    /// The offers copy what they keep while the text is still there.
    ~EditorClipboard() override;

    /// Offers the text between two display positions as the primary selection.
    void select(qint64 start, qint64 end);
    void copy();
    void cut();
    void paste(QClipboard::Mode mode);
    /// The text is about to change (see EditorBuffer::changing): the offers follow it.
    void changing(qint64 position, qint64 length, bool inserting);

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;

    EditorView &m_view;
    EditorBuffer &m_buffer;
    PrimarySelection *m_primary = nullptr;
    PrimarySelection *m_clipboard = nullptr;
};
