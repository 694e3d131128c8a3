/*
 * Asks the user to tick lines of a list and to end the dialog with one of several buttons. The
 * constructor ticks every line, wires the signals and sets the summary box. From then on a changed
 * line runs showAllState, and a click on the box runs tickAll, which ends in showAllState too. The
 * ticks live in the list items alone, and answer() reads them from there together with m_chosen.
 */
#include "ChecklistDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ChecklistDialog::ChecklistDialog(const ChecklistPrompt &prompt, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget), m_all(new QCheckBox(QStringLiteral("&All"))),
      m_chosen(int(prompt.buttons.size()) - 1)
{
    setObjectName(QStringLiteral("ChecklistDialog"));
    setWindowTitle(prompt.caption);
    auto *text = new QLabel(QString(prompt.text).replace('\r', '\n'));
    // The lines are data (file names): no markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setBuddy(m_list);

    m_list->setObjectName(QStringLiteral("Checklist"));
    m_list->setAccessibleName(prompt.text.section('\r', 0, 0));
    for (const QString &line : prompt.items) {
        auto *item = new QListWidgetItem(line, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_list->setCurrentRow(0);
    m_all->setObjectName(QStringLiteral("ChecklistAll"));
    m_all->setTristate(true);
    showAllState();
    // On a click a three-state box steps from unticked to partial, from partial to ticked and from
    // ticked to unticked, and the new state is already set here. So a click on an empty or partial
    // box ticks all lines, and a click on a full one clears them.
    connect(m_all, &QCheckBox::clicked, this,
            [this] { tickAll(m_all->checkState() != Qt::Unchecked); });
    connect(m_list, &QListWidget::itemChanged, this, &ChecklistDialog::showAllState);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < prompt.buttons.size(); ++i) {
        auto *button = new QPushButton(prompt.buttons.at(i));
        button->setDefault(i == 0);
        connect(button, &QPushButton::clicked, this, [this, i] {
            m_chosen = i;
            accept();
        });
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_all);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    const int last = int(prompt.buttons.size()) - 1;
    // accept() does not emit rejected, so the index a button stored just before it stays.
    connect(this, &QDialog::rejected, this, [this, last] { m_chosen = last; });
    m_list->setFocus();
    resize(520, 360);
}

ChecklistAnswer ChecklistDialog::answer() const
{
    ChecklistAnswer answer{m_chosen, {}};
    for (int row = 0; row < m_list->count(); ++row)
        answer.ticked.append(m_list->item(row)->checkState() == Qt::Checked);
    return answer;
}

void ChecklistDialog::tickAll(bool ticked)
{
    // Without this each changed line would emit itemChanged and count the whole list again; the
    // call at the end counts once.
    const QSignalBlocker quiet(m_list);
    for (int row = 0; row < m_list->count(); ++row)
        m_list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    m_list->viewport()->update();
    showAllState();
}

void ChecklistDialog::showAllState()
{
    int ticked = 0;
    for (int row = 0; row < m_list->count(); ++row)
        ticked += m_list->item(row)->checkState() == Qt::Checked;
    const QSignalBlocker quiet(m_all);
    // Zero is tested first, so an empty list shows as unticked although 0 also equals its count.
    m_all->setCheckState(ticked == 0 ? Qt::Unchecked
                         : ticked == m_list->count() ? Qt::Checked
                                                     : Qt::PartiallyChecked);
}
