/*
 * Takes the view's soft breaks out of text leaving the widget, for which setBuffer must have been
 * called, and reads clipboard text through QScintilla's own decoding.
 */
#include "EditorView.h"

#include "editor/EditorBuffer.h"

#include <QGuiApplication>

QMimeData *EditorView::toMimeData(const QByteArray &text, bool rectangular) const
{
    return QsciScintilla::toMimeData(m_buffer->withoutSoftBreaks(text), rectangular);
}

QByteArray EditorView::clipboardText(QClipboard::Mode mode, bool &rectangular) const
{
    const QMimeData *source = QGuiApplication::clipboard()->mimeData(mode);
    // On this path rectangular keeps the caller's value.
    if (!source || !canInsertFromMimeData(source))
        return QByteArray();
    return fromMimeData(source, rectangular);
}
