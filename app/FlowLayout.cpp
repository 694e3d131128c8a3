/*
 * Wraps widgets into rows by one calculation, arrange(), which the size hint, the row count and
 * the final placement each run afresh, so they agree as long as the entries have not changed.
 * Entries keep the order they were added in, and changes to them or to the wrap width invalidate
 * the layout.
 */
#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // takeAt detaches an item before it is deleted and gives null once the list is empty, which
    // ends the loop. Deleting a widget's item leaves the widget itself alone.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setWrapWidth(int width)
{
    m_wrapWidth = qMax(0, width);
    invalidate();
}

void FlowLayout::addSeparator(QWidget *separator)
{
    // The entry is appended directly, without addWidget, so the separator has to be made a child
    // of the layout's parent here.
    addChildWidget(separator);
    m_entries.append({new QWidgetItem(separator), true});
    invalidate();
}

int FlowLayout::rowCount() const { return arrange().rows; }

void FlowLayout::addItem(QLayoutItem *item)
{
    m_entries.append({item, false});
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int FlowLayout::count() const { return int(m_entries.size()); }

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Margins come on top: the wrap width measures the rows alone.
    return arrange().size.grownBy(margins);
}

// The rows are fixed by the wrap width: less room would cut buttons off.
QSize FlowLayout::minimumSize() const { return sizeHint(); }

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QPoint origin = contentsRect().topLeft();
    const Arrangement arrangement = arrange();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QRect &place = arrangement.places.at(i);
        m_entries.at(i).item->setGeometry(place.isNull() ? QRect(origin, QSize(0, 0))
                                                          : place.translated(origin));
    }
}

FlowLayout::Arrangement FlowLayout::arrange() const
{
    Arrangement result;
    result.places.resize(m_entries.size());
    const int gap = qMax(0, spacing());
    QList<qsizetype> row;
    int top = 0;
    int right = 0;
    int height = 0;
    // A separator waits for the widget after it: it shows only if that one stays in the row.
    qsizetype separator = -1;

    const auto endRow = [&] {
        // A row's height is known only when it ends, so its members, separators included, are
        // stretched to the tallest widget now.
        for (qsizetype index : std::as_const(row))
            result.places[index].setHeight(height);
        result.size = result.size.expandedTo(QSize(right, top + height));
        ++result.rows;
    };

    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (entry.item->isEmpty())
            continue;
        if (entry.separator) {
            // A separator at the start of a row is dropped, and of several in succession the last
            // one counts.
            if (!row.isEmpty())
                separator = i;
            continue;
        }
        const QSize hint = entry.item->sizeHint();
        const int separatorLeft = right + gap;
        int left = row.isEmpty() ? 0 : right + gap;
        // With a gap of 4, a row ending at 50 and a separator 2 wide, the separator goes to 54 and
        // the widget to 54 + 2 + 4 = 60.
        if (separator >= 0)
            left += m_entries.at(separator).item->sizeHint().width() + gap;
        // Ending exactly at the wrap width still fits. The first widget of a row is taken however
        // wide it is, so no row ends empty.
        if (!row.isEmpty() && m_wrapWidth > 0 && left + hint.width() > m_wrapWidth) {
            endRow();
            top += height + gap;
            height = 0;
            row.clear();
            separator = -1;
            left = 0;
        }
        if (separator >= 0) {
            result.places[separator] = QRect(separatorLeft, top,
                                             m_entries.at(separator).item->sizeHint().width(), 0);
            row.append(separator);
            separator = -1;
        }
        result.places[i] = QRect(left, top, hint.width(), 0);
        row.append(i);
        right = left + hint.width();
        height = qMax(height, hint.height());
    }
    if (!row.isEmpty())
        endRow();
    return result;
}
