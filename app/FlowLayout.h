#pragma once

#include <QLayout>
#include <QList>

/// Lays its widgets out left to right in rows that end at the wrap width, each row below the
/// one before. A widget wider than the wrap width has a row of its own. A separator shows
/// only between two widgets of the same row; at a row break it gets no room.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    /// 0 keeps every widget in one row.
    void setWrapWidth(int width);
    int wrapWidth() const { return m_wrapWidth; }
    /// The separator must be able to shrink to nothing.
    void addSeparator(QWidget *separator);
    int rowCount() const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    Qt::Orientations expandingDirections() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Entry
    {
        QLayoutItem *item;
        bool separator;
    };

    struct Arrangement
    {
        // Relative to the top left of the rows; empty for what gets no room.
        QList<QRect> places;
        QSize size;
        int rows = 0;
    };

    Arrangement arrange() const;

    QList<Entry> m_entries;
    int m_wrapWidth = 0;
};
