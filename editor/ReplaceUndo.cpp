#include "ReplaceUndo.h"

#include "editor/EditorBuffer.h"

#include <Qsci/qsciscintillabase.h>

#include <QMetaObject>

#include <cstdint>

namespace {

using Sci = QsciScintillaBase;

// Each piece is rebuilt and put in with one replacement of Scintilla's: a megabyte or so.
constexpr qsizetype replacePieceBytes = 1024 * 1024;

} // namespace

ReplaceUndo::ReplaceUndo(QsciScintillaBase &editor, EditorBuffer &buffer)
    : QObject(&editor), m_editor(editor), m_buffer(buffer)
{
    connect(&buffer, &EditorBuffer::stepReached, this, &ReplaceUndo::stepReached);
    // A new text has no undo history.
    connect(&buffer, &EditorBuffer::replaced, this, [this] {
        m_steps.clear();
        m_reached.clear();
    });
    connect(&buffer, &EditorBuffer::undoFloorRaised, this, [this](qint64 floor) {
        std::erase_if(m_steps, [floor](const auto &entry) { return entry.second.position <= floor; });
    });
}

long ReplaceUndo::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

bool ReplaceUndo::replaceAll(Replacements replacements,
                             const std::function<bool(qint64, qint64)> &between)
{
    if (replacements.isEmpty())
        return true;
    replacements = displayed(std::move(replacements));
    // Steps that Undo left behind are gone from Scintilla's stack once nothing can be redone.
    if (!m_buffer.canRedo())
        std::erase_if(m_steps, [](const auto &entry) { return entry.second.undone; });
    const bool readOnly = m_buffer.isReadOnly();
    m_buffer.setReadOnly(false);
    UndoSteps &steps = m_buffer.undoSteps();
    steps.separate();
    const qsizetype made = rewrite(replacements, between);
    if (made < replacements.count()) {
        // Cancelled: what was made goes back, and no step stands for it.
        replacements.truncate(made);
        replacements.invert();
        rewrite(replacements, {});
        m_buffer.setReadOnly(readOnly);
        return false;
    }
    replacements.invert();
    const int token = m_buffer.newStepToken();
    m_editor.SendScintilla(Sci::SCI_ADDUNDOACTION, uintptr_t(token), 0L);
    steps.addStep();
    m_steps.emplace(token, Step{std::move(replacements), false, steps.position()});
    m_buffer.setReadOnly(readOnly);
    return true;
}

void ReplaceUndo::stepReached(int token, bool undone)
{
    if (!m_steps.contains(token))
        return;
    m_reached.emplace_back(token, undone);
    // Scintilla allows no change of the text while it undoes: the change follows at once.
    QMetaObject::invokeMethod(this, [this] { applyReachedSteps(); }, Qt::QueuedConnection);
}

void ReplaceUndo::applyReachedSteps()
{
    for (const auto &[token, undone] : std::exchange(m_reached, {})) {
        const auto found = m_steps.find(token);
        if (found == m_steps.end() || found->second.undone == undone)
            continue;
        Step &step = found->second;
        const bool readOnly = m_buffer.isReadOnly();
        m_buffer.setReadOnly(false);
        rewrite(step.next, {});
        m_buffer.setReadOnly(readOnly);
        step.next.invert();
        step.undone = undone;
        sci(Sci::SCI_GOTOPOS, step.next.start(0));
    }
}

// The replacements in display positions, each replacing what the document holds there, soft
// breaks included: undone, they put back the document as it was.
Replacements ReplaceUndo::displayed(Replacements replacements) const
{
    const qint64 length = m_buffer.displayLength();
    if (m_buffer.positions().nextSoftBreak(0, length) == length)
        return replacements;
    Replacements shown;
    for (qsizetype i = 0; i < replacements.count(); ++i) {
        const qint64 start = m_buffer.displayPosition(replacements.start(i));
        const qint64 end = replacements.replaced(i).isEmpty()
            ? start
            : m_buffer.displayEnd(replacements.start(i) + replacements.replaced(i).size());
        shown.append(start, m_buffer.displayView(start, end), replacements.replacement(i));
    }
    return shown;
}

qsizetype ReplaceUndo::rewrite(const Replacements &replacements,
                               const std::function<bool(qint64, qint64)> &between)
{
    const bool collecting = sci(Sci::SCI_GETUNDOCOLLECTION) != 0;
    sci(Sci::SCI_SETUNDOCOLLECTION, 0);
    // How far the pieces made so far moved the rest of the text.
    qsizetype shift = 0;
    qsizetype first = 0;
    while (first < replacements.count()) {
        if (between && !between(first, replacements.count()))
            break;
        const qsizetype last = replacements.pieceEnd(first, replacePieceBytes);
        const qsizetype start = replacements.start(first);
        const qsizetype end = replacements.start(last - 1) + replacements.replaced(last - 1).size();
        // The text after the pieces made is as it was: reading it moves nothing.
        const QByteArray bytes = replacements.rewrite(m_buffer.displayView(start + shift, end + shift),
                                                      start, first, last);
        sci(Sci::SCI_SETTARGETRANGE, start + shift, end + shift);
        m_editor.SendScintilla(Sci::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
        shift += bytes.size() - (end - start);
        first = last;
    }
    sci(Sci::SCI_SETUNDOCOLLECTION, collecting ? 1 : 0);
    return first;
}
