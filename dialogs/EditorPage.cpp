/*
 * Holds three editing controls and moves their values between the widgets and a ViewSettings, in
 * both directions. fill() copies the settings into the controls and storeInto() copies them back;
 * in between, the widgets are the only place the values live. A control whose value really changes
 * raises changed(), and fill() does so just as the user does, so an owner that tracks edits has to
 * reset its mark after filling.
 */
#include "EditorPage.h"

#include "platform/ViewSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

EditorPage::EditorPage()
{
    setObjectName(QStringLiteral("TabEditor"));
    m_tabWidth = new QSpinBox;
    m_tabWidth->setObjectName(QStringLiteral("SpinBox_TabWidth"));
    // The box clamps what it is given: a stored width outside MinTabWidth to MaxTabWidth is shown,
    // and later stored, as the nearer limit.
    m_tabWidth->setRange(MinTabWidth, MaxTabWidth);
    m_tabWidth->setValue(DefaultTabWidth);
    auto *tabWidthLabel = new QLabel(QStringLiteral("Tab width:"));
    tabWidthLabel->setBuddy(m_tabWidth);
    m_insertSpaces = new QCheckBox(QStringLiteral("Insert spaces for Tab"));
    m_insertSpaces->setObjectName(QStringLiteral("CheckBox_InsertSpaces"));
    m_autoIndent = new QCheckBox(QStringLiteral("Keep the indent of the line above"));
    m_autoIndent->setObjectName(QStringLiteral("CheckBox_AutoIndent"));

    auto *tabWidthRow = new QHBoxLayout;
    tabWidthRow->addWidget(tabWidthLabel);
    tabWidthRow->addWidget(m_tabWidth);
    tabWidthRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tabWidthRow);
    layout->addWidget(m_insertSpaces);
    layout->addWidget(m_autoIndent);
    layout->addStretch();

    connect(m_tabWidth, &QSpinBox::valueChanged, this, &EditorPage::changed);
    for (QCheckBox *box : {m_insertSpaces, m_autoIndent})
        connect(box, &QCheckBox::toggled, this, &EditorPage::changed);
}

void EditorPage::fill(const ViewSettings &settings)
{
    m_tabWidth->setValue(settings.tabWidth);
    m_insertSpaces->setChecked(settings.insertSpaces);
    m_autoIndent->setChecked(settings.autoIndent);
}

void EditorPage::storeInto(ViewSettings &settings) const
{
    settings.tabWidth = m_tabWidth->value();
    settings.insertSpaces = m_insertSpaces->isChecked();
    settings.autoIndent = m_autoIndent->isChecked();
}
