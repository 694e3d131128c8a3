/*
 * Edits the text, case and whole-word fields of a SearchRequest held by reference. An edit goes
 * straight into the request, so there is no step that applies the values, and Cancel takes nothing
 * back. showSearch() runs the other way, from the request to the widgets, with their signals
 * blocked.
 */
#include "FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

FindDialog::FindDialog(QWidget *owner, SearchRequest &search) : QDialog(owner), m_search(search)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setMaxLength(255);
    auto *label = new QLabel(QStringLiteral("Fi&nd what:"));
    label->setBuddy(m_text);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"));
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWord = new QCheckBox(QStringLiteral("&Whole word"));
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));

    m_findNext = new QPushButton(QStringLiteral("&Find Next"));
    m_findNext->setObjectName(QStringLiteral("FindNext"));
    m_findNext->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto *buttons = new QDialogButtonBox(Qt::Vertical);
    buttons->addButton(m_findNext, QDialogButtonBox::ActionRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(m_matchCase, 1, 0, 1, 2);
    layout->addWidget(m_wholeWord, 2, 0, 1, 2);
    layout->addWidget(buttons, 0, 2, 3, 1);

    // Runs before the connections are made, so opening the dialog leaves the request as it was;
    // regularExpression is cleared only by an edit or by Find Next.
    showSearch();
    // What this dialog edits is a search for plain text, whatever the Replace dialog left.
    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_search.text = text;
        m_search.regularExpression = false;
        // Nothing to look for, nothing to press.
        m_findNext->setEnabled(!text.isEmpty());
    });
    connect(m_matchCase, &QCheckBox::toggled, this, [this](bool matchCase) {
        m_search.matchCase = matchCase;
        m_search.regularExpression = false;
    });
    connect(m_wholeWord, &QCheckBox::toggled, this, [this](bool wholeWord) {
        m_search.wholeWord = wholeWord;
        m_search.regularExpression = false;
    });
    // Find Next can be pressed without an edit, just after the Replace dialog left
    // regularExpression on. The flag is cleared before the signal, so the receiver already sees a
    // plain search.
    connect(m_findNext, &QPushButton::clicked, this, [this] {
        m_search.regularExpression = false;
        emit findNext();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FindDialog::showSearch()
{
    // Unblocked, these calls would run the edit handlers and clear regularExpression, so merely
    // showing the search would change it. The blockers let go when the function returns.
    const QSignalBlocker textBlocker(m_text);
    const QSignalBlocker caseBlocker(m_matchCase);
    const QSignalBlocker wordBlocker(m_wholeWord);
    m_text->setText(m_search.text);
    m_matchCase->setChecked(m_search.matchCase);
    m_wholeWord->setChecked(m_search.wholeWord);
    // The blocked textChanged handler would have set this, so it is done by hand here.
    m_findNext->setEnabled(!m_search.text.isEmpty());
}

QString FindDialog::findText() const { return m_text->text(); }

// Acts like typing: textChanged carries the text into the request and makes the search plain.
// Setting the text already shown raises no signal and changes nothing.
void FindDialog::setFindText(const QString &text) { m_text->setText(text); }

bool FindDialog::matchCase() const { return m_matchCase->isChecked(); }

void FindDialog::setMatchCase(bool matchCase) { m_matchCase->setChecked(matchCase); }

bool FindDialog::wholeWord() const { return m_wholeWord->isChecked(); }

void FindDialog::setWholeWord(bool wholeWord) { m_wholeWord->setChecked(wholeWord); }
