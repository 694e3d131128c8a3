#include "StatusPanelRow.h"

#include "document/StatusPanel.h"

#include <QEvent>

#include <algorithm>
#include <numeric>

QList<int> statusPanelWidths(const QList<int> &wanted, const QList<int> &least, int fill,
                             const QList<int> &leftOut, int available)
{
    const auto sum = [](const QList<int> &widths) {
        return std::accumulate(widths.cbegin(), widths.cend(), 0);
    };
    // The filling one is counted at its least, and gets the rest at the end.
    QList<int> widths = wanted;
    widths[fill] = least[fill];
    if (sum(widths) > available) {
        widths = least;
        for (qsizetype i = 0; i < leftOut.size() && sum(widths) > available; ++i)
            widths[leftOut[i]] = 0;
    }
    widths[fill] = 0;
    widths[fill] = std::max(0, available - sum(widths));
    return widths;
}

StatusPanelRow::StatusPanelRow() = default;

void StatusPanelRow::setLeftOut(const QList<int> &order)
{
    m_leftOut = order;
    placePanels();
}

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
    if (m_fill < 0)
        return;
    QList<int> wanted;
    QList<int> least;
    for (const StatusPanel *panel : std::as_const(m_panels)) {
        wanted.append(panel->wantedWidth());
        least.append(panel->leastWidth());
    }
    const QList<int> widths = statusPanelWidths(wanted, least, m_fill, m_leftOut, width());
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
