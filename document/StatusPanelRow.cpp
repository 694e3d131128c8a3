#include "StatusPanelRow.h"

#include "document/StatusPanel.h"

#include <QEvent>

#include <algorithm>
#include <numeric>

QList<int> statusPanelWidths(const QList<int> &wanted, int fill, int fillLeast, int available)
{
    QList<int> widths = wanted;
    if (fill >= 0)
        widths[fill] = 0;
    const int least = fill >= 0 ? fillLeast : 0;
    int fixed = std::accumulate(widths.cbegin(), widths.cend(), 0);
    for (qsizetype last = widths.size() - 1; last >= 0 && fixed + least > available; --last) {
        fixed -= widths[last];
        widths[last] = 0;
    }
    if (fill >= 0)
        widths[fill] = std::max(0, available - fixed);
    return widths;
}

StatusPanelRow::StatusPanelRow() = default;

void StatusPanelRow::addPanel(StatusPanel *panel, bool fills)
{
    panel->setParent(this);
    panel->setWidthChanged([this] { placePanels(); });
    if (fills)
        m_fill = int(m_panels.size());
    m_panels.append(panel);
    placePanels();
}

void StatusPanelRow::placePanels()
{
    QList<int> wanted;
    for (const StatusPanel *panel : std::as_const(m_panels))
        wanted.append(panel->wantedWidth());
    const int fillLeast = m_fill >= 0 ? m_panels[m_fill]->leastWidth() : 0;
    const QList<int> widths = statusPanelWidths(wanted, m_fill, fillLeast, width());
    int x = 0;
    for (qsizetype i = 0; i < m_panels.size(); ++i) {
        StatusPanel *panel = m_panels[i];
        // A panel left out is hidden, not squeezed: a screen reader does not read it either.
        panel->setVisible(widths[i] > 0);
        panel->setGeometry(x, 0, widths[i], height());
        x += widths[i];
    }
    updateGeometry();
}

QSize StatusPanelRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const StatusPanel *panel : m_panels) {
        width += std::max(panel->wantedWidth(), panel->leastWidth());
        height = std::max(height, panel->sizeHint().height());
    }
    return {width, height};
}

// A narrow window shows fewer panels; it never pushes the bar wider.
QSize StatusPanelRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

// A panel whose text or font changed asks for its place anew.
bool StatusPanelRow::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        placePanels();
    return QWidget::event(event);
}

void StatusPanelRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanels();
}
