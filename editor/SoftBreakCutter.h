#pragma once

#include <QByteArray>
#include <QtGlobal>

class QsciScintillaBase;
class EditorBuffer;

/// Keeps the long lines of a buffer's document in pieces (see TextPositions): after an edit
/// the lines it touched get their soft breaks anew where the line cutter wants them, as part
/// of the undo step being made. The bytes of the text stay as they are.
class SoftBreakCutter
{
public:
    SoftBreakCutter(QsciScintillaBase &editor, const EditorBuffer &buffer)
        : m_editor(editor), m_buffer(buffer)
    {
    }

    /// A piece this long takes no more keys: it is cut first.
    static constexpr qint64 longestPiece = 2 * 4096;

    /// Cuts the lines of the document between two display positions into pieces anew where
    /// they have grown too long or lost a cut.
    void cutLines(qint64 start, qint64 end);
    /// Replaces display bytes, without an undo step of its own, and cuts the lines it touched.
    void replace(qint64 start, qint64 end, const QByteArray &bytes);

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;

    QsciScintillaBase &m_editor;
    const EditorBuffer &m_buffer;
};
