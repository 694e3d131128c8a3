#pragma once

#include "text/CommandState.h"

#include <QList>
#include <QObject>

class DocumentCommandItems;
class DocumentStatusBar;
class SaveSwitch;
class TextDocument;
class TMainChildForm;
class TRichEdit98;

/// Which commands of a document window can run, as the command rules set it when the text,
/// the selection or the read-only mode change or the pop-up menu closes: the window's items
/// take the states; the current window's go to the frame's buttons as well (updated). The
/// Save item and the second panel show modified or unchanged; for the current window they
/// change only when the one Save switch of all windows flips.
class DocumentCommandState : public QObject
{
    Q_OBJECT

public:
    DocumentCommandState(TMainChildForm &window, TextDocument &document, TRichEdit98 &edit,
                         DocumentCommandItems &items, DocumentStatusBar &statusBar,
                         SaveSwitch &saveSwitch);

    /// StateModified, StateUnchanged or StateReadOnly (UpdateCommandState).
    void show(int state);
    /// Modified or unchanged, as the document is.
    void showModified();
    void textChanged();
    void selectionChanged();
    void readOnlyOff();
    void popupClosed();
    /// True for the document the frame's buttons follow: the active one, or the one active
    /// last while a dialog has the keyboard.
    bool isCurrent() const;

signals:
    /// The commands took these states, and the window is the current one.
    void updated(const QList<CommandUpdate> &updates);

private:
    /// Gives the commands the states the rules set for `trigger`.
    void apply(CommandTrigger trigger, const CommandInputs &inputs);
    void showSaveState(bool modified);

    TMainChildForm &m_window;
    TextDocument &m_document;
    TRichEdit98 &m_edit;
    DocumentCommandItems &m_items;
    DocumentStatusBar &m_statusBar;
    SaveSwitch &m_saveSwitch;
};
