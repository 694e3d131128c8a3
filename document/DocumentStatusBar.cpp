#include "DocumentStatusBar.h"

#include "document/StatusPanel.h"
#include "document/StatusPanelRow.h"

#include <QLabel>

namespace {

struct PanelSpec
{
    const char *name;
    const char *text;
    int width; // 0: the rest of the bar
    Qt::Alignment alignment;
    QFrame::Shape shape;
};

// The first three widths add up to 270; the fourth panel takes the rest of the bar, but for
// the fifth, which is as wide as its text.
const PanelSpec Panels[] = {
    {"StatusPanel_Selection", "0 Character/s Selected.", 150, Qt::AlignLeft, QFrame::NoFrame},
    {"StatusPanel_Modified", "Unchanged", 65, Qt::AlignCenter, QFrame::Panel},
    {"StatusPanel_Insert", "Insert", 55, Qt::AlignLeft, QFrame::Panel},
    {"StatusPanel_Caret", "0:0", 0, Qt::AlignLeft, QFrame::Panel},
    {"StatusPanel_Format", "", StatusPanel::FitsText, Qt::AlignLeft, QFrame::Panel},
};

// Every text a panel shows, so that it can be as wide as the longest.
QStringList panelTexts(int panel)
{
    switch (panel) {
    case 0: {
        // Positions are 32-bit: a count has up to ten digits, of which any may be the widest.
        QStringList texts{QString::fromUtf8(Panels[0].text)};
        for (qint64 digit = 0; digit <= 9; ++digit)
            texts.append(DocumentStatusBar::selectionCountText(digit * 1111111111LL));
        return texts;
    }
    case 1:
        return {QStringLiteral("Unchanged"), QStringLiteral("Modified")};
    case 2:
        return {QStringLiteral("Insert"), QStringLiteral("Overwrite")};
    default:
        return {};
    }
}

} // namespace

DocumentStatusBar::DocumentStatusBar()
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    m_singleText = new QLabel;
    m_singleText->setObjectName(QStringLiteral("StatusText"));
    addWidget(m_singleText, 1);
    m_panelBox = new StatusPanelRow;
    for (int i = 0; i < PanelCount; ++i) {
        const PanelSpec &declared = Panels[i];
        auto *label = new StatusPanel(QString::fromUtf8(declared.text), declared.width,
                                      panelTexts(i), declared.alignment, declared.shape);
        label->setObjectName(QString::fromUtf8(declared.name));
        m_panelBox->addPanel(label, declared.width == 0);
        m_panels[i] = label;
    }
    // In a narrow window the caret's place stays, and whether the text is modified.
    m_panelBox->setLeftOut({4, 2, 0, 1});
    addWidget(m_panelBox, 1);
    showSingleText(QString());
}

QString DocumentStatusBar::selectionCountText(qint64 count)
{
    return QStringLiteral("%1 Char/s Selected").arg(count);
}

void DocumentStatusBar::showSingleText(const QString &text)
{
    m_singleText->setText(text);
    m_panelBox->hide();
    m_singleText->show();
    // Shown before the work that it announces, which holds the event loop up.
    repaint();
}

void DocumentStatusBar::showPanels()
{
    m_singleText->hide();
    m_panelBox->show();
}

bool DocumentStatusBar::isSingleTextShown() const { return !m_singleText->isHidden(); }

void DocumentStatusBar::showSelectionCount(qint64 count)
{
    m_panels[0]->setText(selectionCountText(count));
}

void DocumentStatusBar::showModified(bool modified)
{
    m_panels[1]->setText(modified ? QStringLiteral("Modified") : QStringLiteral("Unchanged"));
}

void DocumentStatusBar::switchInsertMode()
{
    QLabel *mode = m_panels[2];
    mode->setText(mode->text() == QLatin1String("Insert") ? QStringLiteral("Overwrite")
                                                           : QStringLiteral("Insert"));
}

void DocumentStatusBar::showCaret(int column, int line)
{
    if (column >= 0 && line >= 0)
        m_panels[3]->setText(QStringLiteral("%1:%2").arg(column + 1).arg(line + 1));
}

void DocumentStatusBar::setFormatText(const QString &text)
{
    m_format = text;
    showFormat();
}

void DocumentStatusBar::setFormatSuffix(const QString &suffix)
{
    m_formatSuffix = suffix;
    showFormat();
}

void DocumentStatusBar::showFormat()
{
    m_panels[4]->setText(m_format + m_formatSuffix);
    m_panelBox->placePanels();
}
