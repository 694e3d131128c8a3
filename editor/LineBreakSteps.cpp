#include "LineBreakSteps.h"

#include "editor/EditorBuffer.h"

#include <Qsci/qsciscintillabase.h>

#include <QMetaObject>

#include <cstdint>
#include <cstring>

namespace {

using Sci = QsciScintillaBase;

} // namespace

LineBreakSteps::LineBreakSteps(QsciScintillaBase &editor, EditorBuffer &buffer)
    : QObject(&editor), m_editor(editor), m_buffer(buffer)
{
    connect(&buffer, &EditorBuffer::stepReached, this, &LineBreakSteps::stepReached);
    // A new text has no undo history.
    connect(&buffer, &EditorBuffer::replaced, this, [this] {
        m_steps.clear();
        m_reached.clear();
    });
}

long LineBreakSteps::sci(unsigned int message, qint64 wParam, qint64 lParam) const
{
    return m_editor.SendScintilla(message, static_cast<unsigned long>(wParam),
                                  static_cast<long>(lParam));
}

void LineBreakSteps::convert(LineBreak from, bool fromMixed, LineBreak to)
{
    if (from == to && !fromMixed)
        return;
    const int token = m_buffer.newStepToken();
    m_steps.emplace(token, Step{from, fromMixed, to});
    const bool readOnly = m_buffer.isReadOnly();
    m_buffer.setReadOnly(false);
    UndoSteps &steps = m_buffer.undoSteps();
    steps.separate();
    sci(Sci::SCI_BEGINUNDOACTION);
    m_editor.SendScintilla(Sci::SCI_ADDUNDOACTION, uintptr_t(token), 0L);
    // Rewritten breaks count as the step's change; without them the step has none.
    if (m_buffer.literalBreaks())
        m_buffer.replace(0, m_buffer.byteLength(), rewritten(to));
    else
        steps.addStep();
    sci(Sci::SCI_ENDUNDOACTION);
    m_buffer.setReadOnly(readOnly);
    // A step of the control's own leaves the save point without Scintilla saying so.
    m_buffer.tellModified();
    tell(to, false);
}

void LineBreakSteps::stepReached(int token, bool undone)
{
    if (!m_steps.contains(token))
        return;
    m_reached.emplace_back(token, undone);
    // Scintilla's own Undo and Redo keys end here too: the change follows at once.
    QMetaObject::invokeMethod(this, [this] { applyReachedSteps(); }, Qt::QueuedConnection);
}

void LineBreakSteps::applyReachedSteps()
{
    for (const auto &[token, undone] : std::exchange(m_reached, {})) {
        const auto found = m_steps.find(token);
        if (found == m_steps.end())
            continue;
        const Step &step = found->second;
        if (undone)
            tell(step.from, step.fromMixed);
        else
            tell(step.to, false);
    }
}

void LineBreakSteps::tell(LineBreak lineBreak, bool mixed)
{
    // In a text that holds its breaks as they are, Enter types the kind the text has.
    if (m_buffer.literalBreaks())
        m_buffer.setTypedBreak(lineBreak);
    emit lineBreaksChanged(lineBreak, mixed);
}

QByteArray LineBreakSteps::rewritten(LineBreak lineBreak) const
{
    const QByteArrayView text = m_buffer.textView();
    const QByteArrayView breakBytes = lineBreakBytes(lineBreak);
    QByteArray result;
    result.reserve(text.size() + text.size() / 16);
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        const char *stop = p;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        result.append(p, stop - p);
        if (stop == end)
            break;
        result.append(breakBytes);
        p = stop + (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n' ? 2 : 1);
    }
    return result;
}
