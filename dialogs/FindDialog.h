#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The modeless Find dialog of one document window: the text to look for (at most 255
/// characters) and Match case. It keeps both while it is closed; each Find Next press
/// raises findNext().
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialog(QWidget *owner);

    QString findText() const;
    void setFindText(const QString &text);
    bool matchCase() const;
    void setMatchCase(bool matchCase);

signals:
    /// Find Next was pressed (OnFind).
    void findNext();

private:
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
    QPushButton *m_findNext;
};
