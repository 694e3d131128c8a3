#pragma once

#include "platform/Prompt.h"

#include <QDialog>

class QListWidget;

/// The dialog of a list question: the entries in a list that has the keyboard, the one asked
/// for current. Return, a double click or OK chooses the current entry; typing its first
/// letters finds it.
class ChoiceDialog : public QDialog
{
    Q_OBJECT

public:
    ChoiceDialog(const ChoicePrompt &prompt, QWidget *parent = nullptr);

    /// The index of the entry chosen.
    int chosen() const;

private:
    QListWidget *m_list;
};
