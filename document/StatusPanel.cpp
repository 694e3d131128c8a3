/*
 * Keeps a status bar label wide enough for its listed texts by measuring them at construction and
 * again after each font or style change.
 */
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
    // Comes last because the frame set above counts in the measured width.
    fitWidth();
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
    if (m_layoutWidth == 0)
        return;
    const QString shown = text();
    // Starts from the laid-out width, not the current one, so a smaller font can narrow the panel
    // again: 60 with texts needing 48 and 75 gives 75.
    int width = m_layoutWidth;
    for (const QString &candidate : std::as_const(m_texts)) {
        setText(candidate);
        width = std::max(width, sizeHint().width());
    }
    setText(shown);
    setFixedWidth(width);
}
