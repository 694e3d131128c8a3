#pragma once

#include "text/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The modeless Find dialog of one document window: the text to look for (at most 255
/// characters) and Match case, shown and edited in the search it is given, which outlives
/// it; each Find Next press raises findNext().
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    FindDialog(QWidget *owner, SearchRequest &search);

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
