/*
 * Turns Scintilla's notices before a change into edits in byte positions of the text, and replays
 * such edits. noticeChange can report a deletion at once, but an insertion's bytes are not in yet,
 * so it is kept in m_unreported until flushEdits reads them, at the next notice or from the event
 * loop. applyEdits sends its changes through the same notices with m_replaying set, which keeps
 * the positions up to date but reports no edit.
 */
#include "EditReport.h"

#include "editor/EditorBuffer.h"
#include "editor/SoftBreakCutter.h"
#include "editor/TextPositions.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

} // namespace

EditReport::EditReport(QsciScintillaBase &editor, EditorBuffer &buffer, TextPositions &positions)
    : m_editor(editor), m_buffer(buffer), m_positions(positions)
{
    // QScintilla's handling of insert and delete notifications counts characters from the
    // start of the document on every edit; with them masked an edit costs the same in a
    // small and a huge document. Only the notices before a change, which QScintilla passes
    // on as they are, are ever let through (see watchChanges).
    sci(Sci::SCI_SETMODEVENTMASK, 0);
    connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int,
                   int token, int) { noticeChange(position, type, length, token); });
}

long EditReport::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

bool EditReport::applyEdits(const QList<TextEdit> &edits)
{
    qint64 length = m_buffer.byteLength();
    for (const TextEdit &edit : edits) {
        // Each edit is checked against the length the ones before it leave: in a text of 10 bytes,
        // removing 3 at 8 fails, as only 2 are left. A CR is refused where it would pass for a
        // soft break.
        if (edit.position < 0 || edit.position > length || edit.removed < 0
            || edit.removed > length - edit.position
            || (!m_buffer.literalBreaks() && edit.inserted.contains('\r')))
            return false;
        length += edit.inserted.size() - edit.removed;
    }
    // An insertion still owed has to be read while its position fits the text, before the edits
    // below move it.
    flushEdits();
    m_buffer.undoSteps().separate();
    const bool readOnly = m_buffer.isReadOnly();
    m_buffer.setReadOnly(false);
    m_replaying = true;
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    for (const TextEdit &edit : edits) {
        const qint64 start = m_buffer.displayPosition(edit.position);
        // For a pure insertion displayEnd could fall before a soft break and displayPosition after
        // it, so the start serves as both.
        const qint64 end = edit.removed == 0 ? start : m_buffer.displayEnd(edit.position + edit.removed);
        SoftBreakCutter(m_editor, m_buffer).replace(start, end, edit.inserted);
    }
    sci(Sci::SCI_SETUNDOCOLLECTION, 1);
    sci(Sci::SCI_EMPTYUNDOBUFFER);
    m_buffer.undoSteps().clear();
    m_replaying = false;
    m_buffer.setReadOnly(readOnly);
    m_buffer.setModified(true);
    return true;
}

void EditReport::flushEdits()
{
    if (m_unreported.length <= 0)
        return;
    // Cleared before the signal goes out, so that a further call finds nothing owed and the
    // insertion is reported once.
    const Range inserted = std::exchange(m_unreported, Range());
    const qint64 length = std::min<qint64>(inserted.length, m_buffer.displayLength() - inserted.start);
    const QByteArray bytes =
        length > 0 ? m_buffer.displayedBytes(inserted.start, inserted.start + length) : QByteArray();
    if (!bytes.isEmpty())
        emit textEdited({m_buffer.textPosition(inserted.start), 0, bytes});
}

void EditReport::noticeChange(int position, int type, int length, int token)
{
    // The previous insertion is in by now and this change is not, so its bytes still stand where
    // they were noted.
    flushEdits();
    const bool inserting = type & Sci::SC_MOD_BEFOREINSERT;
    const bool deleting = type & Sci::SC_MOD_BEFOREDELETE;
    // What goes, as the text counts it: no soft break.
    const qint64 textStart = deleting ? m_buffer.textPosition(position) : 0;
    // Counted before the positions learn of the deletion. Ten display bytes with one soft break
    // among them are 9 of the text; a soft break alone gives 0 and is not reported.
    const qint64 textLength =
        deleting ? length - m_positions.softBreaksIn(position, position + length) : 0;
    m_positions.indexPendingInsertion();
    if (inserting)
        m_positions.inserting(position, length);
    if (deleting)
        m_positions.deleting(position, length);
    // Undo, Redo, replayed edits and changes made with undo collection off, such as a case
    // conversion's, add no step to the count.
    if ((inserting || deleting) && (type & Sci::SC_PERFORMED_USER) && !m_replaying
        && sci(Sci::SCI_GETUNDOCOLLECTION))
        m_buffer.undoSteps().recording();
    if (inserting || deleting)
        emit changing(position, length, inserting);
    if (type & Sci::SC_MOD_CONTAINER)
        emit stepReached(token, (type & Sci::SC_PERFORMED_UNDO) != 0);
    if (m_replaying || length <= 0)
        return;
    if (inserting) {
        m_unreported = {position, length};
        QMetaObject::invokeMethod(this, &EditReport::flushEdits, Qt::QueuedConnection);
    } else if (deleting && textLength > 0) {
        emit textEdited({textStart, textLength, {}});
    }
}

void EditReport::watchChanges() const
{
    sci(Sci::SCI_SETMODEVENTMASK,
        Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_CONTAINER);
}
