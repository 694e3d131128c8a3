#include "StatusPanel.h"

#include <QEvent>

#include <algorithm>

StatusPanel::StatusPanel(const QString &text, int layoutWidth, const QStringList &texts,
                         Qt::Alignment alignment, QFrame::Shape shape)
    : QLabel(text), m_layoutWidth(layoutWidth), m_texts(texts)
{
    setAlignment(alignment | Qt::AlignVCenter);
    setFrameShape(shape);
    setFrameShadow(QFrame::Sunken);
    // The bar gives it less than its text where it has no more: never over its neighbour.
    setMinimumWidth(0);
    fitWidth();
}

int StatusPanel::wantedWidth() const
{
    return m_layoutWidth == FitsText ? sizeHint().width() : m_width;
}

void StatusPanel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitWidth();
}

// Measured as the label itself lays out each text, frame, margins and indent included.
void StatusPanel::fitWidth()
{
    if (m_layoutWidth <= 0) {
        // As wide as its text, or what is left: the font changes that too.
        if (m_widthChanged)
            m_widthChanged();
        return;
    }
    const QString shown = text();
    int width = m_layoutWidth;
    for (const QString &candidate : std::as_const(m_texts)) {
        setText(candidate);
        width = std::max(width, sizeHint().width());
    }
    setText(shown);
    m_width = width;
    if (m_widthChanged)
        m_widthChanged();
}
