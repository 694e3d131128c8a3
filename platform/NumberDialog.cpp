/*
 * Asks for a whole number and closes with OK only when the text is one within the prompt's bounds.
 * typedNumber is the single test of the text, used both by accept to decide and by value to
 * answer. A refusal shows a label that goes away at the next edit or step.
 */
#include "NumberDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

NumberDialog::NumberDialog(const NumberPrompt &prompt, QWidget *parent)
    : QDialog(parent), m_prompt(prompt)
{
    setWindowTitle(prompt.caption);
    auto *label = new QLabel(prompt.label);
    m_field = new QLineEdit(QString::number(prompt.value));
    label->setBuddy(m_field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &NumberDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NumberDialog::reject);
    // textEdited reports the user's typing but not setText, which is why step hides the refusal
    // itself.
    connect(m_field, &QLineEdit::textEdited, this, &NumberDialog::hideRefusal);
    m_field->installEventFilter(this);
    m_field->selectAll();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    // Keeps the dialog at its size hint, so it grows when the refusal label appears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<int> NumberDialog::typedNumber() const
{
    bool ok = false;
    // A number too large for an int is as far out of bounds as any.
    const qlonglong number = m_field->text().trimmed().toLongLong(&ok);
    if (!ok || number < m_prompt.minimum || number > m_prompt.maximum)
        return std::nullopt;
    return int(number);
}

// Falls back to the prompt's value when the text is not acceptable.
int NumberDialog::value() const { return typedNumber().value_or(m_prompt.value); }

void NumberDialog::accept()
{
    if (typedNumber()) {
        QDialog::accept();
        return;
    }
    // Made only now, so that nothing reads it before there is a refusal to tell.
    if (!m_refusal) {
        m_refusal = new QLabel(QStringLiteral("Type a number from %1 to %2.")
                                   .arg(m_prompt.minimum)
                                   .arg(m_prompt.maximum));
        // The label is at 0 and the field at 1, so index 2 puts the refusal between field and
        // buttons.
        static_cast<QVBoxLayout *>(layout())->insertWidget(2, m_refusal);
    }
    m_refusal->setVisible(true);
    // The text stays as typed, selected, so that typing replaces it.
    m_field->setFocus();
    m_field->selectAll();
}

void NumberDialog::step(int by)
{
    bool ok = false;
    const qlonglong typed = m_field->text().trimmed().toLongLong(&ok);
    // With bounds 1 to 10, Up at 10 stays at 10, and Down from 250 gives 249, then 10. Text that
    // is no number goes back to the prompt's value without a step.
    const qlonglong next = std::clamp<qlonglong>(ok ? typed + by : m_prompt.value,
                                                 m_prompt.minimum, m_prompt.maximum);
    m_field->setText(QString::number(next));
    m_field->selectAll();
    hideRefusal();
}

void NumberDialog::hideRefusal()
{
    if (m_refusal)
        m_refusal->setVisible(false);
}

bool NumberDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // The key is used up here and does not reach the field.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
