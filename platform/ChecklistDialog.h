#pragma once

#include "platform/Prompt.h"

#include <QDialog>

class QCheckBox;
class QListWidget;

/// A list with a tick box on every line, a box that ticks them all or none, and a row of
/// buttons that end the dialog. Escape and closing the window choose the last button.
class ChecklistDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ChecklistDialog(const ChecklistPrompt &prompt, QWidget *parent = nullptr);

    /// The button that ended the dialog and the lines ticked.
    ChecklistAnswer answer() const;

private:
    void tickAll(bool ticked);
    /// The all-or-none box as the lines are.
    void showAllState();

    QListWidget *m_list;
    QCheckBox *m_all;
    int m_chosen;
};
