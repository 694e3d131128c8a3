#pragma once

#include <QList>
#include <QWidget>

class StatusPanel;

/// The widths of status panels side by side in `available` pixels: each its `wanted` width,
/// the one at `fill` what the others leave, and at least `fillLeast` where there is room.
/// Where they do not all fit, panels are left out from the last one back (0) until the rest
/// and the filling one fit; the widths never add up to more than `available`, so no panel
/// is ever drawn over another.
QList<int> statusPanelWidths(const QList<int> &wanted, int fill, int fillLeast, int available);

/// The status bar's panels in a row, placed by statusPanelWidths whenever the row's width,
/// a panel's font or a panel's text (and so its wanted width) changes.
class StatusPanelRow : public QWidget
{
public:
    StatusPanelRow();

    /// Adds the panel at the end; `fills` for the one that takes the rest.
    void addPanel(StatusPanel *panel, bool fills);
    /// Places the panels again: a panel's text, and so its wanted width, changed.
    void placePanels();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<StatusPanel *> m_panels;
    int m_fill = -1;
};
