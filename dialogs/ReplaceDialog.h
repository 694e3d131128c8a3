#pragma once

#include "text/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The modeless Replace dialog of one document window: what to find and what to put in its
/// place, Match case, Whole word, Regular expression and Wrap around, edited in the window's
/// search, which outlives it. A pattern that does not compile shows why under the fields and
/// cannot be searched for.
class ReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    ReplaceDialog(QWidget *owner, SearchRequest &search);

    void setFindText(const QString &text);
    void setReplaceText(const QString &text);
    void setMatchCase(bool matchCase);
    void setWholeWord(bool wholeWord);
    void setRegularExpression(bool regularExpression);
    void setWrapAround(bool wrapAround);
    /// The text under the fields: why the pattern does not compile, or empty.
    QString errorText() const;
    /// Replace and Replace All are offered only where the text may change.
    void setReplacingAllowed(bool allowed);
    /// Shows the search as it is now (the Find dialog may have changed it).
    void showSearch();

signals:
    void findNext();
    /// Replace: the hit selected is replaced, and the next one found.
    void replace();
    void replaceAll();

private:
    /// Find Next (the default), Replace, Replace All and Close, one above the other.
    QDialogButtonBox *buttonColumn();
    QCheckBox *addOption(const QString &caption, const QString &name, bool SearchRequest::*option);
    void takeEdits();

    SearchRequest &m_search;
    QLineEdit *m_text;
    QLineEdit *m_replacement;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regularExpression;
    QCheckBox *m_wrapAround;
    QLabel *m_error;
    QPushButton *m_findNext;
    QPushButton *m_replace;
    QPushButton *m_replaceAll;
    bool m_replacingAllowed = true;
};
