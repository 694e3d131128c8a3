#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

/// The frame's four docks, in this order.
enum DockIndex { LeftDock, RightDock, TopDock, BottomDock, DockCount };

/// The component name of a dock as the settings file gives it ("DockTop"); empty for none.
QString dockName(int dock);
/// The dock of that name, matched exactly; -1 for none.
int dockByName(const QString &name);
/// Whether the dock's rows run across the frame (top and bottom) rather than down it.
bool isHorizontalDock(int dock);

/// A tool window in a row of a dock: where it stands along the row, or would stand again
/// while it floats or is hidden.
struct ToolbarPlace
{
    QString name;
    bool shown = true;
    bool floating = false;
    int pos = 0; ///< offset in pixels from the row's start
    bool restored = false; ///< placed from the settings file in the load going on
};

/// The rows of the four docks, each row its tool windows in order along it. Rows are known
/// by number, 0 nearest the frame's edge; a number beyond the rows there are makes a row
/// after them, and a row left empty is no row.
class DockRows
{
public:
    struct Found
    {
        int dock;
        int row;
        qsizetype index;
    };

    std::optional<Found> find(const QString &name) const;
    ToolbarPlace &at(const Found &found) { return m_rows[found.dock][found.row][found.index]; }
    void remove(const QString &name);
    /// Puts the tool window before the first one of the row that stands as far along it or
    /// further, but after those placed from the settings before it at the same offset; a
    /// restored place counts as such for later ones.
    void insert(int dock, int row, ToolbarPlace place);
    void append(int dock, int row, const ToolbarPlace &place);
    /// The dock's rows that hold a tool window, in order.
    QList<QList<ToolbarPlace>> rows(int dock) const;
    int rowCount(int dock) const { return int(rows(dock).size()); }

private:
    QMap<int, QList<ToolbarPlace>> m_rows[DockCount];
};

/// A docked tool window as it is seen on the frame.
struct SeenToolbar
{
    QString name;
    int dock;
    int across; ///< its row's distance from the frame's top or left edge
    int along;  ///< its offset from the dock's start along the row
};

/// The rows of tool windows as they are seen: those at the same distance from the edge
/// share a row, row 0 nearest the frame's edge (the bottom or right one for the bottom and
/// right docks), each row in order along it.
DockRows rowsSeen(const QList<SeenToolbar> &seen);

/// The room to leave before each tool window of a row, whose lengths along the row are
/// given, so that each stands at its offset: a dock lays a row's toolbars out one after the
/// other. One that would overlap the one before it follows that one; one that floats or is
/// hidden takes no room.
QList<int> gapsBefore(const QList<ToolbarPlace> &row, const QList<int> &lengths);
