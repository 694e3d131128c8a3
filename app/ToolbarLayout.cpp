#include "ToolbarLayout.h"

#include "app/MainForm.h"
#include "app/ToolWindowStyle.h"
#include "app/ToolbarRows.h"
#include "platform/Profile.h"

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QIODevice>
#include <QMap>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

#include <optional>

// Qt has no public call to float a toolbar at a given point, nor to put one into a given row
// and order of a dock. QMainWindow::restoreState does both, and its toolbar data is a stable,
// documented-by-compatibility format (Qt reads states written since 4.4). So the layout is
// read from saveState(), changed here, and handed back to restoreState(): Qt then floats the
// toolbar exactly as after a drag, keeps it in the line it came from (its last dock), and
// docks it again into that line when asked to.

namespace {

// Qt's numbering of the four docks inside the state data.
enum Dock { Left = 0, Right = 1, Top = 2, Bottom = 3, DockCount = 4 };

const char *const DockNames[DockCount] = {"DockLeft", "DockRight", "DockTop", "DockBottom"};

constexpr int StateVersionMarker = 0xff;
constexpr uchar DockWidgetStateMarker = 0xfd;
constexpr uchar ToolBarStateMarker = 0xfc;
constexpr int StateVersion = 0;

const char *const LastDockProperty = "lastDock";
const char *const FloatPositionProperty = "floatPosition";

struct Item
{
    QString name;
    bool shown = true;
    bool vertical = false;
    int pos = 0;
    int size = -1;
    bool floating = false;
    QRect rect;
    // Placed from the settings file in this load; not part of Qt's data.
    bool restored = false;
};

struct Line
{
    int dock = Top;
    QList<Item> items;
};

using Layout = QList<Line>;

// Qt packs a floating toolbar's geometry into two integers.
void packRect(const QRect &rect, bool floating, uint *geom0, uint *geom1)
{
    *geom0 = 0;
    *geom1 = 0;
    if (!floating)
        return;
    *geom0 = (uint(qMax(0, rect.width())) & 0xffff) << 16;
    *geom1 = (uint(qMax(0, rect.height())) & 0xffff) << 16;
    *geom0 |= uint(qMax(0, rect.x() + 0x7fff)) & 0xffff;
    *geom1 |= uint(qMax(0, rect.y() + 0x7fff)) & 0xffff;
    *geom0 = (*geom0 << 1) | 1;
}

QRect unpackRect(uint geom0, uint geom1, bool *floating)
{
    *floating = geom0 & 1;
    if (!*floating)
        return {};
    geom0 >>= 1;
    const int x = int(geom0 & 0xffff) - 0x7fff;
    const int y = int(geom1 & 0xffff) - 0x7fff;
    return QRect(x, y, int((geom0 >> 16) & 0xffff), int((geom1 >> 16) & 0xffff));
}

enum class WithTabBand { No, Yes };

// The tool windows' places as Qt holds them; the tab band only when asked for.
std::optional<Layout> currentLayout(const TMainForm &frame,
                                    WithTabBand withTabBand = WithTabBand::No)
{
    QDataStream in(frame.saveState(StateVersion));
    in.setVersion(QDataStream::Qt_5_0);
    int versionMarker = 0;
    int version = 0;
    in >> versionMarker >> version;
    if (versionMarker != StateVersionMarker)
        return std::nullopt;
    Layout layout;
    while (!in.atEnd()) {
        uchar marker = 0;
        in >> marker;
        if (marker == DockWidgetStateMarker) {
            // The frame has no dock widgets: only the central size and the corners follow.
            int areas = 0;
            QSize central;
            int corners[4];
            in >> areas >> central >> corners[0] >> corners[1] >> corners[2] >> corners[3];
            if (areas != 0)
                return std::nullopt;
        } else if (marker == ToolBarStateMarker) {
            int lines = 0;
            in >> lines;
            for (int j = 0; j < lines; ++j) {
                Line line;
                int count = 0;
                in >> line.dock >> count;
                if (line.dock < 0 || line.dock >= DockCount)
                    return std::nullopt;
                for (int k = 0; k < count; ++k) {
                    Item item;
                    uchar shown = 0;
                    uint geom0 = 0;
                    uint geom1 = 0;
                    in >> item.name >> shown >> item.pos >> item.size >> geom0 >> geom1;
                    item.shown = shown & 1;
                    item.vertical = shown & 2;
                    item.rect = unpackRect(geom0, geom1, &item.floating);
                    line.items.append(item);
                }
                if (withTabBand == WithTabBand::No)
                    line.items.removeIf([](const Item &item) { return item.name == TabBandName; });
                if (!line.items.isEmpty())
                    layout.append(line);
            }
        } else {
            return std::nullopt;
        }
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return layout;
}

bool applyLayout(TMainForm &frame, const Layout &layout)
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_0);
    // The tab band is the top dock's last row, alone.
    Layout lines = layout;
    Item band;
    band.name = TabBandName;
    lines.append(Line{Top, {band}});
    out << StateVersionMarker << StateVersion << ToolBarStateMarker << int(lines.size());
    for (const Line &line : lines) {
        out << line.dock << int(line.items.size());
        for (const Item &item : line.items) {
            uint geom0 = 0;
            uint geom1 = 0;
            packRect(item.rect, item.floating, &geom0, &geom1);
            out << item.name << uchar((item.shown ? 1 : 0) | (item.vertical ? 2 : 0)) << item.pos
                << item.size << geom0 << geom1;
        }
    }
    return frame.restoreState(state, StateVersion);
}

// A toolbar dropped beside the tab band or below it goes to a row of its own above it.
void keepTabBandLast(TMainForm &frame)
{
    const std::optional<Layout> raw = currentLayout(frame, WithTabBand::Yes);
    if (!raw)
        return;
    qsizetype lastTop = -1;
    for (qsizetype i = 0; i < raw->size(); ++i) {
        if (raw->at(i).dock == Top)
            lastTop = i;
    }
    if (lastTop >= 0 && raw->at(lastTop).items.size() == 1
        && raw->at(lastTop).items.first().name == TabBandName)
        return;
    applyLayout(frame, currentLayout(frame).value_or(Layout()));
}

struct Place
{
    int dock = Top;
    int row = 0; // the line's number within its dock, 0 nearest the frame's edge
    int index = 0;
    Item item;
};

std::optional<Place> findPlace(const Layout &layout, const QString &name)
{
    int rows[DockCount] = {};
    for (const Line &line : layout) {
        for (qsizetype k = 0; k < line.items.size(); ++k) {
            if (line.items.at(k).name == name)
                return Place{line.dock, rows[line.dock], int(k), line.items.at(k)};
        }
        ++rows[line.dock];
    }
    return std::nullopt;
}

int dockByName(const QString &name)
{
    for (int dock = 0; dock < DockCount; ++dock) {
        if (name == QLatin1String(DockNames[dock]))
            return dock;
    }
    return -1;
}

int dockOf(const TMainForm &frame, QToolBar *bar)
{
    switch (frame.toolBarArea(bar)) {
    case Qt::LeftToolBarArea: return Left;
    case Qt::RightToolBarArea: return Right;
    case Qt::TopToolBarArea: return Top;
    case Qt::BottomToolBarArea: return Bottom;
    default: return -1;
    }
}

// The docks' lines by row number; rows that end up empty vanish when the layout is rebuilt.
using Rows = QMap<int, QList<Item>>;

struct Docks
{
    Rows rows[DockCount];

    // Offsets are taken as Qt will pack the rows: Qt's own are not known before the frame
    // has been laid out for the first time.
    Docks(const TMainForm &frame, const Layout &layout)
    {
        int count[DockCount] = {};
        for (const Line &line : layout) {
            QList<Item> items = line.items;
            int pos = 0;
            for (Item &item : items) {
                item.pos = pos;
                const QToolBar *bar = frame.toolbar(item.name);
                if (bar && item.shown && !item.floating) {
                    const QSize hint = bar->sizeHint();
                    pos += line.dock == Left || line.dock == Right ? hint.height() : hint.width();
                }
            }
            rows[line.dock].insert(count[line.dock]++, items);
        }
    }

    struct Found
    {
        int dock;
        int row;
        qsizetype index;
    };

    std::optional<Found> find(const QString &name) const
    {
        for (int dock = 0; dock < DockCount; ++dock) {
            for (auto row = rows[dock].cbegin(); row != rows[dock].cend(); ++row) {
                for (qsizetype k = 0; k < row->size(); ++k) {
                    if (row->at(k).name == name)
                        return Found{dock, row.key(), k};
                }
            }
        }
        return std::nullopt;
    }

    Item &at(const Found &found) { return rows[found.dock][found.row][found.index]; }

    void remove(const QString &name)
    {
        for (Rows &dock : rows) {
            for (QList<Item> &items : dock)
                items.removeIf([&](const Item &item) { return item.name == name; });
        }
    }

    // Before the first toolbar of the row that lies as far along it or further; after the
    // ones placed before it at the same offset (a hidden or floating toolbar takes no room).
    void insert(int dock, int row, Item item)
    {
        QList<Item> &items = rows[dock][qMax(0, row)];
        qsizetype at = 0;
        while (at < items.size() && (items.at(at).restored ? items.at(at).pos <= item.pos
                                                            : items.at(at).pos < item.pos))
            ++at;
        item.restored = true;
        items.insert(at, item);
    }

    Layout layout() const
    {
        Layout result;
        for (int dock = 0; dock < DockCount; ++dock) {
            for (const QList<Item> &items : rows[dock]) {
                if (!items.isEmpty())
                    result.append(Line{dock, items});
            }
        }
        return result;
    }
};

// A place wholly outside every screen's usable area is moved onto the primary screen.
QRect onScreen(QRect rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->availableGeometry().intersects(rect))
            return rect;
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return rect;
    const QRect area = primary->availableGeometry();
    rect.moveLeft(qBound(area.left(), rect.left(), qMax(area.left(), area.right() - rect.width() + 1)));
    rect.moveTop(qBound(area.top(), rect.top(), qMax(area.top(), area.bottom() - rect.height() + 1)));
    return rect;
}

bool isMenuBarWindow(const QToolBar *bar)
{
    return bar->objectName() == QLatin1String("MainMenu981");
}

class ToolWindowEvents : public QObject
{
public:
    explicit ToolWindowEvents(TMainForm &frame) : QObject(&frame), m_frame(frame) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *bar = static_cast<QToolBar *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // Only the handle and the empty part reach the toolbar itself; buttons keep theirs.
            toggleFloating(m_frame, bar);
            return true;
        case QEvent::Move:
            if (bar->isWindow())
                bar->setProperty(FloatPositionProperty, bar->pos());
            return false;
        case QEvent::WinIdChange:
            // A floating toolbar is a window of its own, made anew whenever Qt changes its
            // kind. A click on it must leave the keyboard with the document, as a docked one
            // does: the window system is told it takes no focus before it shows.
            if (bar->isWindow() && bar->windowHandle())
                bar->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus);
            return false;
        default: return false;
        }
    }

private:
    TMainForm &m_frame;
};

} // namespace

void setUpToolWindows(TMainForm &frame)
{
    auto *events = new ToolWindowEvents(frame);
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = frame.toolbar(QString::fromUtf8(name));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setFloatable(!isMenuBarWindow(bar));
        bar->installEventFilter(events);
        // A toolbar dragged off a dock remembers that dock; Qt keeps its place in that dock's
        // row, and a double-click puts it back there.
        QObject::connect(bar, &QToolBar::topLevelChanged, bar, [&frame, bar](bool floating) {
            setFloatingLook(bar, floating);
            if (!floating) {
                updateWrap(bar);
                QMetaObject::invokeMethod(&frame, [&frame] { keepTabBandLast(frame); },
                                          Qt::QueuedConnection);
                return;
            }
            // Qt lays a toolbar dragged off a dock out once more for its line there, after
            // this signal; the rows come after that.
            QMetaObject::invokeMethod(bar, [bar] { updateWrap(bar); }, Qt::QueuedConnection);
            const int dock = dockOf(frame, bar);
            bar->setProperty(LastDockProperty,
                             dock < 0 ? QString() : QString::fromUtf8(DockNames[dock]));
        });
    }
}

void toggleFloating(TMainForm &frame, QToolBar *bar)
{
    std::optional<Layout> layout = currentLayout(frame);
    if (!layout)
        return;
    const QString name = bar->objectName();
    if (!bar->isWindow()) {
        if (!bar->isFloatable())
            return;
        const int dock = dockOf(frame, bar);
        Item floated{name, !bar->isHidden(), false, 0, -1, true,
                     QRect(bar->mapToGlobal(QPoint(0, 0)), wrappedFloatingSize(bar))};
        for (Line &line : *layout) {
            for (Item &item : line.items) {
                if (item.name == name) {
                    floated.pos = item.pos;
                    item = floated;
                }
            }
        }
        applyLayout(frame, *layout);
        // Should it not float after all, it has its buttons in one line again.
        updateWrap(bar);
        bar->setProperty(LastDockProperty, dock < 0 ? QString() : QString::fromUtf8(DockNames[dock]));
        return;
    }
    const std::optional<Place> place = findPlace(*layout, name);
    if (!place)
        return;
    Docks docks(frame, *layout);
    Item docked = place->item;
    docked.floating = false;
    docked.rect = QRect();
    docked.size = -1;
    const int lastDock = dockByName(bar->property(LastDockProperty).toString());
    docks.remove(name);
    if (lastDock == place->dock) {
        docks.rows[place->dock][place->row].insert(place->index, docked);
    } else if (lastDock >= 0) {
        Rows &rows = docks.rows[lastDock];
        rows[rows.isEmpty() ? 0 : rows.lastKey()].append(docked);
    } else {
        docks.rows[Top][docks.rows[Top].isEmpty() ? 0 : docks.rows[Top].firstKey()].prepend(docked);
    }
    applyLayout(frame, docks.layout());
}

void LoadToolbarLayout(TMainForm &frame, const QString &fileName, const QString &prefix)
{
    const std::optional<Layout> current = currentLayout(frame);
    if (!current)
        return;
    Docks docks(frame, *current);
    struct Floated
    {
        QToolBar *bar;
        QString lastDock;
    };
    QList<Floated> floated;
    for (const char *name : ToolWindowNames) {
        const QString barName = QString::fromUtf8(name);
        QToolBar *bar = frame.toolbar(barName);
        const QString section = prefix + barName;
        const int rev = Profile::readInteger(fileName, section, QStringLiteral("Rev"), 0);
        if (rev != 2 && rev != 3)
            continue;
        const std::optional<Docks::Found> place = docks.find(barName);
        if (!place)
            continue;
        Item item = docks.at(*place);
        item.shown = Profile::readInteger(fileName, section, QStringLiteral("Visible"),
                                          item.shown ? 1 : 0) != 0;
        const QString dockedTo =
            Profile::readString(fileName, section, QStringLiteral("DockedTo"), QString());
        const int dock = dockByName(dockedTo);
        const bool floats = dockedTo == QLatin1String("+") && bar->isFloatable();
        if (dock < 0 && !floats) {
            docks.at(*place) = item;
            continue;
        }
        int targetDock = dock;
        QString lastDock;
        if (floats) {
            if (rev == 3) {
                lastDock = Profile::readString(fileName, section, QStringLiteral("LastDock"),
                                               QString());
                if (dockByName(lastDock) < 0)
                    lastDock.clear();
            }
            // A float without a last dock stays, out of sight, in the row it had.
            targetDock = lastDock.isEmpty() ? place->dock : dockByName(lastDock);
            bar->setProperty(WrapWidthProperty,
                             qMax(0, Profile::readInteger(fileName, section,
                                                          QStringLiteral("FloatRightX"), 0)));
            const QPoint topLeft(
                Profile::readInteger(fileName, section, QStringLiteral("FloatLeft"), 0),
                Profile::readInteger(fileName, section, QStringLiteral("FloatTop"), 0));
            item.floating = true;
            item.vertical = false;
            item.rect = onScreen(QRect(topLeft, wrappedFloatingSize(bar)));
            floated.append({bar, lastDock});
        } else {
            item.floating = false;
            item.rect = QRect();
        }
        const bool sameRow = targetDock == place->dock;
        const int row = Profile::readInteger(fileName, section, QStringLiteral("DockRow"),
                                             sameRow ? place->row : 0);
        item.pos = Profile::readInteger(fileName, section, QStringLiteral("DockPos"), item.pos);
        item.size = -1;
        docks.remove(barName);
        docks.insert(targetDock, row, item);
    }
    // The docks are laid out once, with every section read.
    applyLayout(frame, docks.layout());
    for (const Floated &entry : std::as_const(floated)) {
        entry.bar->setProperty(LastDockProperty, entry.lastDock);
        // Should it not float after all, it has its buttons in one line again.
        updateWrap(entry.bar);
        entry.bar->setProperty(FloatPositionProperty, entry.bar->pos());
    }
}

QList<Profile::Entry> toolbarLayoutEntries(TMainForm &frame, const QString &prefix)
{
    QList<Profile::Entry> entries;
    const Layout layout = currentLayout(frame).value_or(Layout());
    for (const char *name : ToolWindowNames) {
        const QString barName = QString::fromUtf8(name);
        QToolBar *bar = frame.toolbar(barName);
        const QString section = prefix + barName;
        const std::optional<Place> place = findPlace(layout, barName);
        const bool floating = bar->isWindow();
        const QString dock = place ? QString::fromUtf8(DockNames[place->dock]) : QString();
        const QPoint floatPosition =
            floating ? bar->pos() : bar->property(FloatPositionProperty).toPoint();
        // Only buttons that do take more than one row keep their wrap width.
        const int wrapAt = floating ? rowsWrapWidth(bar) : 0;

        const auto add = [&](const char *key, const QString &value) {
            entries.append({section, QString::fromUtf8(key), value});
        };
        add("Rev", QStringLiteral("3"));
        add("Visible", QString::number(bar->isHidden() ? 0 : 1));
        add("DockedTo", floating ? QStringLiteral("+") : dock);
        add("LastDock", floating ? bar->property(LastDockProperty).toString() : dock);
        add("DockRow", QString::number(place ? place->row : 0));
        add("DockPos", QString::number(place ? place->item.pos : 0));
        add("FloatLeft", QString::number(floatPosition.x()));
        add("FloatTop", QString::number(floatPosition.y()));
        add("FloatRightX", QString::number(wrapAt));
    }
    return entries;
}

void SaveToolbarLayout(TMainForm &frame, const QString &fileName, const QString &prefix)
{
    Profile::writeStrings(fileName, toolbarLayoutEntries(frame, prefix));
}
