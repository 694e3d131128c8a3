#pragma once

#include "platform/Prompt.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

/// The dialog of a number question. Its field keeps what is typed as it was typed; OK takes
/// it only when it is a whole number within the bounds, and otherwise the dialog says which
/// numbers it takes, so that no number is changed behind the user's back. Up and Down step
/// through the numbers it takes.
class NumberDialog : public QDialog
{
    Q_OBJECT

public:
    NumberDialog(const NumberPrompt &prompt, QWidget *parent = nullptr);

    /// The number typed, once the dialog has been accepted.
    int value() const;

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<int> typedNumber() const;
    void step(int by);
    void hideRefusal();

    NumberPrompt m_prompt;
    QLineEdit *m_field;
    QLabel *m_refusal = nullptr;
};
