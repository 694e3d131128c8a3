#pragma once

#include "platform/Globals.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <memory>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QsciScintilla;
class EditorBuffer;
class EditorClipboard;
class EditorKeys;
class Indentation;
class PieceKeys;
class TRichEdit98;

/// The events of the editing control before QScintilla acts on them: the keys it takes
/// itself (its commands, auto-indent, the keys of a line in pieces) or leaves to the menus,
/// dropped files, the middle button's paste of the primary selection, the context menu, and
/// where a run of typing ends as an undo step.
class EditorEvents : public QObject
{
    Q_OBJECT

public:
    EditorEvents(TRichEdit98 &edit, QsciScintilla &editor, EditorBuffer &buffer,
                 EditorClipboard &clipboard, Indentation &indentation);
    ~EditorEvents() override;

signals:
    /// As TRichEdit98's signals of the same names.
    void keyDown(QKeyEvent *event);
    void mouseDown(QMouseEvent *event);
    void contextMenuRequested(const QPoint &globalPos);
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    bool filterKey(QKeyEvent *key);
    static bool endsUndoRun(const QEvent *event);

    TRichEdit98 &m_edit;
    QsciScintilla &m_editor;
    EditorBuffer &m_buffer;
    EditorClipboard &m_clipboard;
    Indentation &m_indentation;
    std::unique_ptr<EditorKeys> m_keys;
    std::unique_ptr<PieceKeys> m_pieceKeys;
    FileDrop m_fileDrop;
};
