/*
 * Holds the rows of docked tool windows as plain data: measured positions become numbered rows,
 * the rows are edited by name, and offsets become the gaps a dock has to leave. Each dock has a
 * map keyed by row number, so a number can be skipped, or its row emptied, without renumbering the
 * others. Because rows() leaves empty rows out, its indexes can differ from the row numbers that
 * find() returns and insert() takes.
 */
#include "ToolbarPlaces.h"

#include <algorithm>

namespace {

// Indexed by DockIndex, so the order has to follow that enum.
const char *const DockNames[DockCount] = {"DockLeft", "DockRight", "DockTop", "DockBottom"};

} // namespace

QString dockName(int dock)
{
    return dock >= 0 && dock < DockCount ? QString::fromLatin1(DockNames[dock]) : QString();
}

int dockByName(const QString &name)
{
    for (int dock = 0; dock < DockCount; ++dock) {
        if (name == QLatin1String(DockNames[dock]))
            return dock;
    }
    return -1;
}

bool isHorizontalDock(int dock)
{
    return dock == TopDock || dock == BottomDock;
}

// The result is a map key and a list index, so it serves at() only until that row changes.
std::optional<DockRows::Found> DockRows::find(const QString &name) const
{
    for (int dock = 0; dock < DockCount; ++dock) {
        for (auto row = m_rows[dock].cbegin(); row != m_rows[dock].cend(); ++row) {
            for (qsizetype k = 0; k < row->size(); ++k) {
                if (row->at(k).name == name)
                    return Found{dock, row.key(), k};
            }
        }
    }
    return std::nullopt;
}

// An emptied row keeps its key, so the numbers of the rows after it stay as they were.
void DockRows::remove(const QString &name)
{
    for (QMap<int, QList<ToolbarPlace>> &dock : m_rows) {
        for (QList<ToolbarPlace> &row : dock)
            row.removeIf([&](const ToolbarPlace &place) { return place.name == name; });
    }
}

void DockRows::insert(int dock, int row, ToolbarPlace place)
{
    QList<ToolbarPlace> &items = m_rows[dock][qMax(0, row)];
    qsizetype at = 0;
    // The scan relies on the row being sorted by offset. With one item at 40, a new one for 40
    // goes before it, or after it if that item is marked restored.
    while (at < items.size() && (items.at(at).restored ? items.at(at).pos <= place.pos
                                                        : items.at(at).pos < place.pos))
        ++at;
    items.insert(at, place);
}

void DockRows::append(int dock, int row, const ToolbarPlace &place)
{
    m_rows[dock][qMax(0, row)].append(place);
}

QList<QList<ToolbarPlace>> DockRows::rows(int dock) const
{
    QList<QList<ToolbarPlace>> result;
    for (const QList<ToolbarPlace> &row : m_rows[dock]) {
        if (!row.isEmpty())
            result.append(row);
    }
    return result;
}

DockRows rowsSeen(const QList<SeenToolbar> &seen)
{
    DockRows rows;
    for (int dock = 0; dock < DockCount; ++dock) {
        // The index of a distance in this list becomes the row number: 0 and 30 in the top dock
        // give rows 0 and 1, while 500 and 530 in the bottom dock make 530 row 0.
        QList<int> distances;
        for (const SeenToolbar &toolbar : seen) {
            if (toolbar.dock == dock && !distances.contains(toolbar.across))
                distances.append(toolbar.across);
        }
        // The bottom and right docks count their rows from the frame's far edge.
        std::sort(distances.begin(), distances.end());
        if (dock == BottomDock || dock == RightDock)
            std::reverse(distances.begin(), distances.end());
        QList<SeenToolbar> inDock;
        for (const SeenToolbar &toolbar : seen) {
            if (toolbar.dock == dock)
                inDock.append(toolbar);
        }
        const auto alongRow = [](const SeenToolbar &a, const SeenToolbar &b) {
            return a.along < b.along;
        };
        // Being stable, the sort leaves toolbars with equal offsets in the order they were seen.
        std::stable_sort(inDock.begin(), inDock.end(), alongRow);
        for (const SeenToolbar &toolbar : inDock)
            rows.append(dock, int(distances.indexOf(toolbar.across)),
                        ToolbarPlace{toolbar.name, true, false, toolbar.along});
    }
    return rows;
}

QList<int> gapsBefore(const QList<ToolbarPlace> &row, const QList<int> &lengths)
{
    QList<int> gaps;
    int end = 0;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const ToolbarPlace &place = row.at(i);
        if (!place.shown || place.floating) {
            // The zero keeps the gaps in step with the indexes of the row.
            gaps.append(0);
            continue;
        }
        // Offsets 10, 40 and 120 with lengths of 50 give gaps 10, 0 and 10: the second is pushed
        // to 60 and ends at 110.
        gaps.append(qMax(0, place.pos - end));
        end = qMax(end, place.pos) + lengths.value(i);
    }
    return gaps;
}
