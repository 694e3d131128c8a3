#include "EditorEvents.h"

#include "editor/EditorBuffer.h"
#include "editor/EditorClipboard.h"
#include "editor/EditorKeys.h"
#include "editor/Indentation.h"
#include "editor/PieceKeys.h"
#include "editor/TRichEdit98.h"

#include <Qsci/qsciscintilla.h>

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

using Sci = QsciScintillaBase;

} // namespace

EditorEvents::EditorEvents(TRichEdit98 &edit, QsciScintilla &editor, EditorBuffer &buffer,
                           EditorClipboard &clipboard, Indentation &indentation)
    : QObject(&edit),
      m_edit(edit),
      m_editor(editor),
      m_buffer(buffer),
      m_clipboard(clipboard),
      m_indentation(indentation),
      m_keys(std::make_unique<EditorKeys>(editor)),
      m_pieceKeys(std::make_unique<PieceKeys>(editor, buffer))
{
    editor.installEventFilter(this);
    editor.viewport()->installEventFilter(this);
}

EditorEvents::~EditorEvents()
{
    m_editor.removeEventFilter(this);
    m_editor.viewport()->removeEventFilter(this);
}

long EditorEvents::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

bool EditorEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu
        && (watched == &m_editor || watched == m_editor.viewport())) {
        emit contextMenuRequested(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    // Files open as documents; a drag of text goes on to the control, which moves or
    // copies it.
    if (watched == m_editor.viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
            || event->type() == QEvent::Drop)) {
        const QStringList files = m_fileDrop.take(*static_cast<QDropEvent *>(event));
        if (!files.isEmpty()) {
            if (event->type() == QEvent::Drop)
                emit filesDropped(files);
            return true;
        }
        if (event->type() == QEvent::Drop && !m_pieceKeys->isDelivering()
            && m_pieceKeys->take(*static_cast<QDropEvent *>(event)))
            return true;
    }
    if (watched == &m_editor && event->type() == QEvent::KeyPress
        && filterKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (endsUndoRun(event))
        m_buffer.undoSteps().separate();
    if (watched == &m_editor && event->type() == QEvent::InputMethod
        && !m_pieceKeys->isDelivering()
        && m_pieceKeys->take(*static_cast<QInputMethodEvent *>(event)))
        return true;
    if (watched == m_editor.viewport()
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit mouseDown(mouse);
        if (mouse->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            // The primary selection goes in where the button went down, as the program's edit.
            const QPoint at = mouse->position().toPoint();
            sci(Sci::SCI_GOTOPOS, sci(Sci::SCI_POSITIONFROMPOINT, at.x(), at.y()));
            m_clipboard.paste(QClipboard::Selection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Whatever the mouse, an input method or a drop does is an undo step of its own, and so is
// the next key after the control has lost the focus.
bool EditorEvents::endsUndoRun(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::FocusOut:
        return true;
    case QEvent::MouseMove:
        // Dragging text away takes it out once the drop is done.
        return static_cast<const QMouseEvent *>(event)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

// True when the key is taken here.
bool EditorEvents::filterKey(QKeyEvent *key)
{
    if (m_pieceKeys->isDelivering())
        return false;
    if (m_keys->sendWithoutText(*key))
        return true;
    emit keyDown(key);
    if (m_edit.isReadOnly() && m_keys->replacesSelection(*key))
        return true;
    if (!EditorKeys::isNeutral(*key))
        m_buffer.undoSteps().beginKey(m_keys->runOf(*key), sci(Sci::SCI_GETSELECTIONEMPTY) != 0);
    // Escape ends the marking of a search's hits, and goes on to the control.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        m_edit.clearHits();
    if (m_indentation.newLine(*key))
        return true;
    // Scintilla's own Select All would copy the whole text for the primary selection; its
    // Undo and Redo would leave a case conversion's bytes for later; its Copy and Cut would
    // copy the selection at once, its Paste would not cut a long line pasted into pieces.
    switch (m_keys->commandOf(*key)) {
    case EditorKeys::Command::SelectAll:
        m_edit.selectAll();
        return true;
    case EditorKeys::Command::Undo:
        m_edit.undo();
        return true;
    case EditorKeys::Command::Redo:
        m_edit.redo();
        return true;
    case EditorKeys::Command::Copy:
        m_edit.copyToClipboard();
        return true;
    case EditorKeys::Command::Cut:
        m_edit.cutToClipboard();
        return true;
    case EditorKeys::Command::Paste:
        m_edit.pasteFromClipboard();
        return true;
    case EditorKeys::Command::None:
        break;
    }
    return m_pieceKeys->take(*key);
}
