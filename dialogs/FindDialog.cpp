#include "FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FindDialog::FindDialog(QWidget *owner, SearchRequest &search) : QDialog(owner)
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
    layout->addWidget(buttons, 0, 2, 2, 1);

    m_text->setText(search.text);
    m_matchCase->setChecked(search.matchCase);
    // Nothing to look for, nothing to press.
    m_findNext->setEnabled(!search.text.isEmpty());
    connect(m_text, &QLineEdit::textChanged, this, [this, &search](const QString &text) {
        search.text = text;
        m_findNext->setEnabled(!text.isEmpty());
    });
    connect(m_matchCase, &QCheckBox::toggled, this,
            [&search](bool matchCase) { search.matchCase = matchCase; });
    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::findText() const { return m_text->text(); }

void FindDialog::setFindText(const QString &text) { m_text->setText(text); }

bool FindDialog::matchCase() const { return m_matchCase->isChecked(); }

void FindDialog::setMatchCase(bool matchCase) { m_matchCase->setChecked(matchCase); }
