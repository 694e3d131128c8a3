/*
 * Connects the selected text with two PrimarySelection objects, one for the primary selection and
 * one for the clipboard. Both hold ranges in display positions and share a reader on the buffer,
 * so changing() has to tell them of every edit before the ranges shift. Rectangular blocks are
 * left to Scintilla's own commands, while other edits go through EditorBuffer::replace in text
 * positions.
 */
#include "EditorClipboard.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorView.h"
#include "editor/PrimarySelection.h"

namespace {

using Sci = QsciScintillaBase;

} // namespace

EditorClipboard::EditorClipboard(EditorView &view, EditorBuffer &buffer, QObject *parent)
    : QObject(parent), m_view(view), m_buffer(buffer)
{
    const auto reader = [this](qint64 start, qint64 end) {
        return m_buffer.displayedBytes(start, end);
    };
    m_primary = new PrimarySelection(reader, this);
    m_clipboard = new PrimarySelection(reader, this, QClipboard::Clipboard);
    // What was offered of the old text goes with it.
    connect(&buffer, &EditorBuffer::replacing, this, [this] {
        // Reported as a deletion of everything shown, while the old text can still be read.
        changing(0, m_buffer.displayLength(), false);
    });
}

EditorClipboard::~EditorClipboard()
{
    // Left to QObject, these children would be deleted only after this class's members are gone,
    // and their reader works through m_buffer.
    delete m_primary;
    delete m_clipboard;
}

long EditorClipboard::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_view.SendScintilla(message, static_cast<unsigned long>(wParam),
                                static_cast<long>(lParam));
}

void EditorClipboard::select(qint64 start, qint64 end) { m_primary->offer(start, end); }

// Scintilla's Copy would copy the selection twice over at once (and a block would need its
// own rows): the clipboard is offered the selection, read when a program asks for it.
void EditorClipboard::copy()
{
    if (sci(Sci::SCI_GETSELECTIONEMPTY))
        return;
    if (sci(Sci::SCI_SELECTIONISRECTANGLE)) {
        sci(Sci::SCI_COPY);
        return;
    }
    m_clipboard->offer(sci(Sci::SCI_GETSELECTIONSTART), sci(Sci::SCI_GETSELECTIONEND));
}

void EditorClipboard::cut()
{
    if (m_buffer.isReadOnly() || sci(Sci::SCI_GETSELECTIONEMPTY))
        return;
    if (sci(Sci::SCI_SELECTIONISRECTANGLE)) {
        sci(Sci::SCI_CUT);
        return;
    }
    const qint64 start = sci(Sci::SCI_GETSELECTIONSTART);
    const qint64 end = sci(Sci::SCI_GETSELECTIONEND);
    // The bytes are taken now, since the range is removed by the next step and could not be read
    // later.
    m_clipboard->offerCopy(m_buffer.displayedBytes(start, end));
    const qint64 at =
        m_buffer.replace(m_buffer.textPosition(start), m_buffer.textPosition(end), QByteArray());
    // Converted after the edit, because display positions may differ once the text has changed.
    sci(Sci::SCI_GOTOPOS, m_buffer.displayPosition(at));
    sci(Sci::SCI_CHOOSECARETX);
}

void EditorClipboard::paste(QClipboard::Mode mode)
{
    if (m_buffer.isReadOnly())
        return;
    bool rectangular = false;
    const QByteArray text = m_view.clipboardText(mode, rectangular);
    // SCI_PASTE reads the clipboard, so a block from the primary selection goes in as ordinary
    // text instead.
    if (rectangular && mode == QClipboard::Clipboard) {
        sci(Sci::SCI_PASTE);
        return;
    }
    if (text.isEmpty())
        return;
    // With nothing selected both ends are equal, which makes this a plain insertion.
    const qint64 end = m_buffer.replace(m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONSTART)),
                                        m_buffer.textPosition(sci(Sci::SCI_GETSELECTIONEND)),
                                        m_buffer.pastable(text));
    sci(Sci::SCI_GOTOPOS, m_buffer.displayPosition(end));
    sci(Sci::SCI_CHOOSECARETX);
}

void EditorClipboard::changing(qint64 position, qint64 length, bool inserting)
{
    for (PrimarySelection *offer : {m_primary, m_clipboard}) {
        if (inserting)
            offer->inserting(position, length);
        else
            offer->deleting(position, length);
    }
}
