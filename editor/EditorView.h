#pragma once

#include <Qsci/qsciscintilla.h>

#include <QClipboard>

class EditorBuffer;

/// The Scintilla widget of the editing control. What it hands to the clipboard or a drag is
/// the text without the view's soft breaks (QScintilla makes the breaks of what comes in
/// the typed ones, so that a soft break never comes in that way).
class EditorView : public QsciScintilla
{
public:
    explicit EditorView(QWidget *parent) : QsciScintilla(parent) {}
    void setBuffer(const EditorBuffer *buffer) { m_buffer = buffer; }

    /// The text the clipboard (or the selection) offers, as Scintilla would paste it; empty
    /// when it offers none.
    QByteArray clipboardText(QClipboard::Mode mode, bool &rectangular) const;

protected:
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;

private:
    const EditorBuffer *m_buffer = nullptr;
};
