#pragma once

#include <QList>
#include <QWidget>

class StatusPanel;

/// The widths of status panels side by side in `available` pixels: each its `wanted` width,
/// the one at `fill` what the others leave, at least its `least` (its text, whole). Where
/// they do not all fit, each panel is only as wide as its text (`least`), and where that is
/// still too wide, panels are left out (0) in the order of `leftOut` (indexes). The widths
/// never add up to more than `available`, so no panel is ever drawn over another.
QList<int> statusPanelWidths(const QList<int> &wanted, const QList<int> &least, int fill,
                             const QList<int> &leftOut, int available);

/// The status bar's panels in a row, placed by statusPanelWidths whenever the row's width,
/// a panel's font or a panel's text (and so its wanted width) changes.
class StatusPanelRow : public QWidget
{
public:
    StatusPanelRow();

    /// Adds the panel at the end; `fills` for the one that takes the rest (one of them must).
    void addPanel(StatusPanel *panel, bool fills);
    /// Places the panels again: a panel's text, and so its wanted width, changed.
    void placePanels();
    /// The order in which panels (their indexes) are left out of a row too narrow for all.
    void setLeftOut(const QList<int> &order);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<StatusPanel *> m_panels;
    QList<int> m_leftOut;
    int m_fill = -1;
};
