/*
 * Lets the user pick one entry of a list, where OK, Return and a double click all end in accept()
 * and the pick is read afterwards as the list's current row.
 */
#include "ChoiceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ChoiceDialog::ChoiceDialog(const ChoicePrompt &prompt, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(prompt.caption);
    auto *label = new QLabel(prompt.label);
    m_list = new QListWidget;
    m_list->addItems(prompt.items);
    // An index out of range moves to the nearest row: with four entries, 9 becomes 3 and -1
    // becomes 0.
    m_list->setCurrentRow(qBound(0, prompt.current, int(prompt.items.size()) - 1));
    label->setBuddy(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!prompt.items.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &ChoiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChoiceDialog::reject);
    // Return in the list, or a double click, chooses the entry.
    connect(m_list, &QListWidget::itemActivated, this, &ChoiceDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    m_list->setFocus();
}

// The row stays readable after a cancel too, so the caller must look at the dialog's result first.
int ChoiceDialog::chosen() const { return m_list->currentRow(); }
