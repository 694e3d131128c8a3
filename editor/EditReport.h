#pragma once

#include "text/TextEdit.h"

#include <QList>
#include <QObject>

class QsciScintillaBase;
class EditorBuffer;
class TextPositions;

/// The report of a buffer's changes: the notices before each insertion and deletion, undo and
/// redo included, which say that the text changes and where its positions must look again,
/// and every change as an edit in byte positions of the text, as a journal records it; and
/// such a journal's edits made again without a report.
class EditReport : public QObject
{
    Q_OBJECT

public:
    EditReport(QsciScintillaBase &editor, EditorBuffer &buffer, TextPositions &positions);

    /// The notices before each insertion and deletion say that the text changed, and where
    /// the positions must look again; Undo and Redo of a step of the control's own are told
    /// too.
    void watchChanges() const;
    /// Makes the edits of a journal (see textEdited) on the text, in order, without
    /// reporting them again and without undo steps, and marks the text modified. False, with
    /// nothing changed, when one of them does not fit the text.
    bool applyEdits(const QList<TextEdit> &edits);
    /// Reports the last insertion now, if its textEdited is still owed (it goes out once
    /// its bytes are in, at the next change or when the event loop comes round).
    void flushEdits();

signals:
    /// As EditorBuffer's signals of the same names.
    void changing(qint64 position, qint64 length, bool inserting);
    void stepReached(int token, bool undone);
    void textEdited(const TextEdit &edit);

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    /// The notices before each change, undo and redo included (QScintilla passes on the
    /// notice before an insertion without its bytes: they are read once they are in).
    void noticeChange(int position, int type, int length, int token);

    QsciScintillaBase &m_editor;
    EditorBuffer &m_buffer;
    TextPositions &m_positions;
    // The last insertion, until its bytes are reported in textEdited.
    struct Range
    {
        qint64 start = 0;
        qint64 length = 0;
    };
    Range m_unreported;
    // While a journal's edits are made again: they are not reported.
    bool m_replaying = false;
};
