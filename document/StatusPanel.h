#pragma once

#include <QLabel>
#include <QStringList>

#include <functional>

/// A panel of a document window's status bar. A panel laid out with a width is as wide as
/// that, or more where the current font needs more room for the longest of the texts it
/// shows; one laid out with FitsText is as wide as the text it shows now; one laid out
/// without a width takes the rest of the bar. The bar places them (StatusPanelRow).
class StatusPanel : public QLabel
{
public:
    static constexpr int FitsText = -1;

    StatusPanel(const QString &text, int layoutWidth, const QStringList &texts,
                Qt::Alignment alignment, QFrame::Shape shape);

    /// The width it is to have; 0 for the panel that takes the rest.
    int wantedWidth() const;
    /// The least width it may have where room is short: its text, whole.
    int leastWidth() const { return sizeHint().width(); }
    /// Runs whenever its wanted width changes with its font or style.
    void setWidthChanged(const std::function<void()> &widthChanged) { m_widthChanged = widthChanged; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitWidth();

    int m_layoutWidth;
    int m_width = 0;
    QStringList m_texts;
    std::function<void()> m_widthChanged;
};
