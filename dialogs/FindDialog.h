#pragma once

#include "text/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The modeless Find dialog of one document window: the text to look for (at most 255
/// characters), Match case and Whole word, shown and edited in the search it is given, which
/// outlives it; each Find Next press raises findNext(). What it searches for is plain text.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    FindDialog(QWidget *owner, SearchRequest &search);

    QString findText() const;
    void setFindText(const QString &text);
    bool matchCase() const;
    void setMatchCase(bool matchCase);
    bool wholeWord() const;
    void setWholeWord(bool wholeWord);
    /// Shows the search as it is now (another dialog may have changed it).
    void showSearch();

signals:
    /// Find Next was pressed (OnFind).
    void findNext();

private:
    SearchRequest &m_search;
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QPushButton *m_findNext;
};
