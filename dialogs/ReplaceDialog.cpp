/*
 * Edits a shared SearchRequest in place and keeps the buttons in step with whether it can run. A
 * changed field leads to takeEdits(), which copies both texts into the request, builds a
 * TextMatcher from it and takes the error text and the button states from that. showSearch() goes
 * the other way, from the request to the fields, and then calls takeEdits() once. Find Next,
 * Replace and Replace All only raise signals; the receiver does the searching and replacing.
 */
#include "ReplaceDialog.h"

#include "text/TextMatcher.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

ReplaceDialog::ReplaceDialog(QWidget *owner, SearchRequest &search) : QDialog(owner), m_search(search)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);

    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setMaxLength(255);
    auto *textLabel = new QLabel(QStringLiteral("Fi&nd what:"));
    textLabel->setBuddy(m_text);
    m_replacement = new QLineEdit;
    m_replacement->setObjectName(QStringLiteral("ReplaceText"));
    auto *replacementLabel = new QLabel(QStringLiteral("Re&place with:"));
    replacementLabel->setBuddy(m_replacement);
    // addOption() connects the box at once, while m_error and the buttons are not yet created.
    // Nothing may toggle a box before they are, because takeEdits() uses them.
    m_matchCase = addOption(QStringLiteral("Match &case"), QStringLiteral("MatchCase"),
                            &SearchRequest::matchCase);
    m_wholeWord = addOption(QStringLiteral("&Whole word"), QStringLiteral("WholeWord"),
                            &SearchRequest::wholeWord);
    m_regularExpression = addOption(QStringLiteral("Regular e&xpression"),
                                    QStringLiteral("RegularExpression"),
                                    &SearchRequest::regularExpression);
    m_wrapAround = addOption(QStringLiteral("Wrap ar&ound"), QStringLiteral("WrapAround"),
                             &SearchRequest::wrapAround);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("PatternError"));
    m_error->setWordWrap(true);

    QDialogButtonBox *buttons = buttonColumn();

    auto *layout = new QGridLayout(this);
    layout->addWidget(textLabel, 0, 0);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(replacementLabel, 1, 0);
    layout->addWidget(m_replacement, 1, 1);
    // The four options take rows 2 to 5 and leave row at 6: the error goes into row 6 across all
    // three columns, and the buttons span the six rows above it.
    int row = 2;
    for (QCheckBox *option : {m_matchCase, m_wholeWord, m_regularExpression, m_wrapAround})
        layout->addWidget(option, row++, 0, 1, 2);
    layout->addWidget(m_error, row, 0, 1, 3);
    layout->addWidget(buttons, 0, 2, row, 1);

    // Has to follow the layout and buttonColumn(): it ends in takeEdits(), which uses the buttons
    // and may show m_error, and a label shown without a parent would open as a window of its own.
    showSearch();
    connect(m_text, &QLineEdit::textChanged, this, &ReplaceDialog::takeEdits);
    connect(m_replacement, &QLineEdit::textChanged, this, &ReplaceDialog::takeEdits);
    connect(m_findNext, &QPushButton::clicked, this, &ReplaceDialog::findNext);
    connect(m_replace, &QPushButton::clicked, this, &ReplaceDialog::replace);
    connect(m_replaceAll, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
}

// Also sets the three button members that takeEdits() enables and disables. Close is connected
// here to reject(), since the box's own rejected() signal is not connected to anything.
QDialogButtonBox *ReplaceDialog::buttonColumn()
{
    m_findNext = new QPushButton(QStringLiteral("&Find Next"));
    m_findNext->setObjectName(QStringLiteral("FindNext"));
    m_findNext->setDefault(true);
    m_replace = new QPushButton(QStringLiteral("&Replace"));
    m_replace->setObjectName(QStringLiteral("Replace"));
    m_replaceAll = new QPushButton(QStringLiteral("Replace &All"));
    m_replaceAll->setObjectName(QStringLiteral("ReplaceAll"));
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close"));
    auto *buttons = new QDialogButtonBox(Qt::Vertical);
    buttons->addButton(m_findNext, QDialogButtonBox::ActionRole);
    buttons->addButton(m_replace, QDialogButtonBox::ActionRole);
    buttons->addButton(m_replaceAll, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

// The member pointer says which flag of the request the box edits, so one handler serves all four:
// ticking the box made with &SearchRequest::wholeWord sets m_search.wholeWord to true.
QCheckBox *ReplaceDialog::addOption(const QString &caption, const QString &name,
                                    bool SearchRequest::*option)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, [this, option](bool on) {
        // The flag goes in first: takeEdits() copies only the two texts, and would otherwise check
        // the pattern under the old option.
        m_search.*option = on;
        takeEdits();
    });
    return box;
}

// The fields are the search; the buttons follow whether it can run.
void ReplaceDialog::takeEdits()
{
    m_search.text = m_text->text();
    m_search.replacement = m_replacement->text();
    // Built only to learn whether the request compiles and, if not, why; it is dropped at the end
    // of the call, and the next edit builds another.
    const TextMatcher matcher(m_search, false);
    m_error->setText(matcher.errorText());
    m_error->setVisible(!matcher.errorText().isEmpty());
    m_findNext->setEnabled(matcher.isValid());
    // Find Next needs only a valid pattern. With a valid pattern in a text that may not change,
    // Find Next is enabled and both replace buttons are disabled.
    m_replace->setEnabled(matcher.isValid() && m_replacingAllowed);
    m_replaceAll->setEnabled(matcher.isValid() && m_replacingAllowed);
}

void ReplaceDialog::showSearch()
{
    // All six stay blocked until the last one is set. Otherwise the first setText() would run
    // takeEdits(), which copies both texts back, and the old replacement still in its field would
    // overwrite the new one in m_search.
    const QList<QObject *> fields{m_text, m_replacement, m_matchCase, m_wholeWord,
                                  m_regularExpression, m_wrapAround};
    for (QObject *field : fields)
        field->blockSignals(true);
    m_text->setText(m_search.text);
    m_replacement->setText(m_search.replacement);
    m_matchCase->setChecked(m_search.matchCase);
    m_wholeWord->setChecked(m_search.wholeWord);
    m_regularExpression->setChecked(m_search.regularExpression);
    m_wrapAround->setChecked(m_search.wrapAround);
    for (QObject *field : fields)
        field->blockSignals(false);
    // Stands in for the signals held back above: the error text and the buttons now follow the
    // search shown.
    takeEdits();
}

void ReplaceDialog::setReplacingAllowed(bool allowed)
{
    // The flag is kept because later edits work out the button states again; takeEdits() applies
    // it at once.
    m_replacingAllowed = allowed;
    takeEdits();
}

QString ReplaceDialog::errorText() const { return m_error->text(); }

// This setter and those below work through the widgets' change signals, so the request and the
// buttons follow as they do for a user's edit. A value already shown raises no signal.
void ReplaceDialog::setFindText(const QString &text) { m_text->setText(text); }

void ReplaceDialog::setReplaceText(const QString &text) { m_replacement->setText(text); }

void ReplaceDialog::setMatchCase(bool matchCase) { m_matchCase->setChecked(matchCase); }

void ReplaceDialog::setWholeWord(bool wholeWord) { m_wholeWord->setChecked(wholeWord); }

void ReplaceDialog::setRegularExpression(bool regularExpression)
{
    m_regularExpression->setChecked(regularExpression);
}

void ReplaceDialog::setWrapAround(bool wrapAround) { m_wrapAround->setChecked(wrapAround); }
