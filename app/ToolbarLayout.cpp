#include "ToolbarLayout.h"

#include "app/ToolWindowStyle.h"
#include "app/ToolbarPlaces.h"
#include "app/ToolbarRows.h"
#include "platform/Profile.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

// Qt places a toolbar only at the end of a dock's last row, before another toolbar, or after
// a break that starts a new row, and tells where it is only by its area, whether a row starts
// with it, and its geometry. So the layout is seen from the toolbars' geometry, and made by
// filling the docks anew row after row. A row lays its toolbars out one after the other from
// its start: a toolbar stands at its offset behind an empty toolbar that takes the room
// before it. A floating toolbar is a window of its own (as Qt makes it when one is dragged
// off) whose place Qt keeps in its row, where it docks again. Where a hidden or floating
// toolbar stands in its row cannot be seen, so each one remembers the row it was last seen
// in by the toolbars beside it there.

namespace {

const char *const LastDockProperty = "lastDock";
const char *const FloatPositionProperty = "floatPosition";
const char *const SeenRowProperty = "seenRow";
const char *const SeenPosProperty = "seenPos";
const char *const SeenBesideProperty = "seenBeside";

const QString GapName = QStringLiteral("DockGap");

constexpr Qt::ToolBarArea Areas[DockCount] = {Qt::LeftToolBarArea, Qt::RightToolBarArea,
                                              Qt::TopToolBarArea, Qt::BottomToolBarArea};

QToolBar *toolWindow(const QMainWindow &frame, const QString &name)
{
    return frame.findChild<QToolBar *>(name, Qt::FindDirectChildrenOnly);
}

bool isMenuBarWindow(const QToolBar *bar)
{
    return bar->objectName() == QLatin1String("MainMenu981");
}

int dockOf(const QMainWindow &frame, QToolBar *bar)
{
    for (int dock = 0; dock < DockCount; ++dock) {
        if (frame.toolBarArea(bar) == Areas[dock])
            return dock;
    }
    return -1;
}

// The room a toolbar takes along a row of its dock, measured as the dock measures it.
int lengthAlong(const QToolBar *bar, int dock)
{
    const QSize hint = bar->sizeHint()
                           .expandedTo(bar->minimumSizeHint())
                           .boundedTo(bar->maximumSize())
                           .expandedTo(bar->minimumSize());
    return isHorizontalDock(dock) ? hint.width() : hint.height();
}

// The room before a toolbar in its row. It takes none across the row, draws nothing, and
// gives way (down to nothing) when the user moves the toolbars beside it.
class DockGap : public QToolBar
{
public:
    DockGap(int length, QWidget *parent) : QToolBar(parent), m_length(length)
    {
        setObjectName(GapName);
        setMovable(false);
        setFloatable(false);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(m_length, 0) : QSize(0, m_length);
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    int m_length;
};

// A screen reader passes over the room between toolbars.
class DockGapAccessible : public QAccessibleWidget
{
public:
    explicit DockGapAccessible(QWidget *gap) : QAccessibleWidget(gap, QAccessible::Whitespace) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface *dockGapAccessible(const QString &, QObject *object)
{
    auto *gap = qobject_cast<QToolBar *>(object);
    return gap && gap->objectName() == GapName ? new DockGapAccessible(gap) : nullptr;
}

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

// Seeing the layout --------------------------------------------------------------------------

SeenToolbar seenToolbar(const QMainWindow &frame, const QToolBar *bar, int dock)
{
    // A side dock starts below the top dock, where the client area starts.
    const int sideStart = frame.centralWidget() ? frame.centralWidget()->y() : 0;
    if (isHorizontalDock(dock))
        return {bar->objectName(), dock, bar->y(), bar->x()};
    return {bar->objectName(), dock, bar->x(), bar->y() - sideStart};
}

void remember(QToolBar *bar, int row, const ToolbarPlace &place,
              const QList<ToolbarPlace> &rowPlaces)
{
    QStringList beside;
    for (const ToolbarPlace &other : rowPlaces) {
        if (other.name != place.name)
            beside.append(other.name);
    }
    bar->setProperty(SeenRowProperty, row);
    bar->setProperty(SeenPosProperty, place.pos);
    bar->setProperty(SeenBesideProperty, beside);
}

void rememberRows(const QMainWindow &frame, const DockRows &docks)
{
    for (int dock = 0; dock < DockCount; ++dock) {
        const QList<QList<ToolbarPlace>> rows = docks.rows(dock);
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (const ToolbarPlace &place : rows.at(row))
                remember(toolWindow(frame, place.name), int(row), place, rows.at(row));
        }
    }
}

// The row a toolbar that cannot be seen was last seen in: that of a toolbar then beside it,
// should one still be in the dock.
int rememberedRow(const QToolBar *bar, const DockRows &docks, int dock)
{
    const QStringList beside = bar->property(SeenBesideProperty).toStringList();
    for (const QString &name : beside) {
        const std::optional<DockRows::Found> found = docks.find(name);
        if (found && found->dock == dock)
            return found->row;
    }
    return qMin(bar->property(SeenRowProperty).toInt(), docks.rowCount(dock));
}

// Where every tool window is: the docked ones that show as seen, the others as remembered.
// `alsoSeen`, about to hide, counts as showing where it was last laid out.
DockRows seenPlaces(QMainWindow &frame, const QToolBar *alsoSeen = nullptr)
{
    if (!alsoSeen && frame.layout())
        frame.layout()->activate();
    QList<SeenToolbar> seen;
    QList<QToolBar *> unseen;
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = toolWindow(frame, QString::fromUtf8(name));
        const int dock = dockOf(frame, bar);
        if (dock >= 0 && !bar->isWindow() && (!bar->isHidden() || bar == alsoSeen))
            seen.append(seenToolbar(frame, bar, dock));
        else
            unseen.append(bar);
    }
    DockRows docks = rowsSeen(seen);
    rememberRows(frame, docks);
    for (QToolBar *bar : std::as_const(unseen)) {
        const int dock = qMax(0, dockOf(frame, bar));
        docks.insert(dock, rememberedRow(bar, docks, dock),
                     ToolbarPlace{bar->objectName(), !bar->isHidden(), bar->isWindow(),
                                  bar->property(SeenPosProperty).toInt()});
    }
    return docks;
}

// Making the layout --------------------------------------------------------------------------

void fillRow(QMainWindow &frame, int dock, const QList<ToolbarPlace> &row)
{
    QList<int> lengths;
    for (const ToolbarPlace &place : row) {
        QToolBar *bar = toolWindow(frame, place.name);
        frame.addToolBar(Areas[dock], bar);
        lengths.append(lengthAlong(bar, dock));
    }
    const QList<int> gaps = gapsBefore(row, lengths);
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (gaps.at(i) > 0)
            frame.insertToolBar(toolWindow(frame, row.at(i).name), new DockGap(gaps.at(i), &frame));
    }
}

// The tab band is the top dock's last row, alone.
void keepTabBandLast(QMainWindow &frame)
{
    QToolBar *band = toolWindow(frame, TabBandName);
    if (!band)
        return;
    frame.removeToolBar(band);
    frame.addToolBarBreak(Qt::TopToolBarArea);
    frame.addToolBar(Qt::TopToolBarArea, band);
    band->show();
}

void placeAll(QMainWindow &frame, const DockRows &docks)
{
    const QList<QToolBar *> gaps = frame.findChildren<QToolBar *>(GapName);
    for (QToolBar *gap : gaps) {
        frame.removeToolBar(gap);
        delete gap;
    }
    for (const char *name : ToolWindowNames)
        frame.removeToolBar(toolWindow(frame, QString::fromUtf8(name)));
    for (int dock = 0; dock < DockCount; ++dock) {
        const QList<QList<ToolbarPlace>> rows = docks.rows(dock);
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (row > 0)
                frame.addToolBarBreak(Areas[dock]);
            fillRow(frame, dock, rows.at(row));
        }
    }
    keepTabBandLast(frame);
    // Taken out of the docks, every one was hidden.
    for (int dock = 0; dock < DockCount; ++dock) {
        for (const QList<ToolbarPlace> &row : docks.rows(dock)) {
            for (const ToolbarPlace &place : row)
                toolWindow(frame, place.name)->setVisible(place.shown);
        }
    }
    rememberRows(frame, docks);
}

// Floating and docking -----------------------------------------------------------------------

// What follows a toolbar's floating or docking, by a drag (Qt's) or by a double-click.
void toolWindowFloated(QMainWindow &frame, QToolBar *bar, bool floating, bool dragged)
{
    setFloatingLook(bar, floating);
    if (!floating) {
        updateWrap(bar);
        QMetaObject::invokeMethod(&frame, [&frame] { keepTabBandLast(frame); },
                                  Qt::QueuedConnection);
        return;
    }
    if (!dragged) {
        updateWrap(bar);
        return;
    }
    // Qt lays a toolbar dragged off a dock out once more for its row there, after it has
    // told so; the rows come after that.
    QMetaObject::invokeMethod(bar, [bar] { updateWrap(bar); }, Qt::QueuedConnection);
    bar->setProperty(LastDockProperty, dockName(dockOf(frame, bar)));
}

// As Qt floats a toolbar that was dragged off its dock.
void floatAt(QMainWindow &frame, QToolBar *bar, const QRect &place)
{
    const bool shown = !bar->isHidden();
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->setGeometry(place);
    toolWindowFloated(frame, bar, true, false);
    bar->setProperty(FloatPositionProperty, bar->pos());
    bar->setVisible(shown);
}

// The end of the dock's last row; in the top dock, the last row above the tab band.
void appendToLastRow(QMainWindow &frame, int dock, QToolBar *bar)
{
    QToolBar *band = toolWindow(frame, TabBandName);
    if (dock != TopDock || !band) {
        frame.addToolBar(Areas[dock], bar);
        return;
    }
    frame.insertToolBar(band, bar);
    frame.insertToolBarBreak(band);
    frame.removeToolBarBreak(bar);
}

// The left end of the top dock's first row that shows.
void prependToFirstRow(QMainWindow &frame, QToolBar *bar)
{
    if (frame.layout())
        frame.layout()->activate();
    QToolBar *first = nullptr;
    const QList<QToolBar *> docked = frame.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
    for (QToolBar *other : docked) {
        if (other == bar || other->objectName() == TabBandName || other->isHidden()
            || other->isWindow() || frame.toolBarArea(other) != Qt::TopToolBarArea)
            continue;
        if (!first || std::pair(other->y(), other->x()) < std::pair(first->y(), first->x()))
            first = other;
    }
    if (first) {
        frame.insertToolBar(first, bar);
        return;
    }
    appendToLastRow(frame, TopDock, bar);
}

void dockAgain(QMainWindow &frame, QToolBar *bar)
{
    const bool shown = !bar->isHidden();
    const int lastDock = dockByName(bar->property(LastDockProperty).toString());
    const bool inPlace = lastDock >= 0 && lastDock == dockOf(frame, bar);
    // Qt kept its place in the row it floated from.
    bar->setWindowFlags(Qt::Widget);
    if (!inPlace && lastDock >= 0)
        appendToLastRow(frame, lastDock, bar);
    else if (!inPlace)
        prependToFirstRow(frame, bar);
    bar->setVisible(shown);
    toolWindowFloated(frame, bar, false, false);
}

class ToolWindowEvents : public QObject
{
public:
    explicit ToolWindowEvents(QMainWindow &frame) : QObject(&frame), m_frame(frame) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *bar = static_cast<QToolBar *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // Only the handle and the empty part reach the toolbar itself; buttons keep theirs.
            toggleFloating(m_frame, bar);
            return true;
        case QEvent::MouseButtonPress:
            // A drag may take it away from the toolbars beside it.
            if (!bar->isWindow())
                seenPlaces(m_frame);
            return false;
        case QEvent::Hide:
            if (!bar->isWindow() && bar->isHidden() && m_frame.isVisible())
                seenPlaces(m_frame, bar);
            return false;
        case QEvent::Move:
            if (bar->isWindow())
                bar->setProperty(FloatPositionProperty, bar->pos());
            return false;
        case QEvent::WinIdChange:
            // A floating toolbar is a window of its own, made anew whenever its kind changes.
            // A click on it must leave the keyboard with the document, as a docked one does:
            // the window system is told it takes no focus before it shows.
            if (bar->isWindow() && bar->windowHandle())
                bar->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus);
            return false;
        default: return false;
        }
    }

private:
    QMainWindow &m_frame;
};

// Reading the settings -----------------------------------------------------------------------

struct Section
{
    const QString &fileName;
    QString name;

    int integer(const char *key, int defaultValue) const
    {
        return Profile::readInteger(fileName, name, QString::fromLatin1(key), defaultValue);
    }
    QString text(const char *key) const
    {
        return Profile::readString(fileName, name, QString::fromLatin1(key), QString());
    }
};

struct Float
{
    QToolBar *bar;
    QString lastDock;
    QRect place;
};

Float readFloat(const Section &section, QToolBar *bar, int rev)
{
    QString lastDock;
    if (rev == 3) {
        lastDock = section.text("LastDock");
        if (dockByName(lastDock) < 0)
            lastDock.clear();
    }
    bar->setProperty(WrapWidthProperty, qMax(0, section.integer("FloatRightX", 0)));
    const QPoint topLeft(section.integer("FloatLeft", 0), section.integer("FloatTop", 0));
    return {bar, lastDock, onScreen(QRect(topLeft, wrappedFloatingSize(bar)))};
}

// Applies one tool window's section to the docks; false when it is ignored.
bool readSection(const Section &section, QToolBar *bar, DockRows &docks, QList<Float> &floats)
{
    const int rev = section.integer("Rev", 0);
    const std::optional<DockRows::Found> found = docks.find(bar->objectName());
    if ((rev != 2 && rev != 3) || !found)
        return false;
    ToolbarPlace place = docks.at(*found);
    place.shown = section.integer("Visible", place.shown ? 1 : 0) != 0;
    const QString dockedTo = section.text("DockedTo");
    int dock = dockByName(dockedTo);
    place.floating = dockedTo == QLatin1String("+") && bar->isFloatable();
    if (dock < 0 && !place.floating) {
        docks.at(*found) = place;
        return true;
    }
    if (place.floating) {
        floats.append(readFloat(section, bar, rev));
        // A float without a last dock stays, out of sight, in the row it had.
        dock = floats.last().lastDock.isEmpty() ? found->dock : dockByName(floats.last().lastDock);
    }
    const int row = section.integer("DockRow", dock == found->dock ? found->row : 0);
    place.pos = section.integer("DockPos", place.pos);
    place.restored = true;
    docks.remove(place.name);
    docks.insert(dock, row, place);
    return true;
}

} // namespace

void setUpToolWindows(QMainWindow &frame)
{
    static bool accessibilityInstalled = false;
    if (!accessibilityInstalled) {
        QAccessible::installFactory(dockGapAccessible);
        accessibilityInstalled = true;
    }
    auto *events = new ToolWindowEvents(frame);
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = toolWindow(frame, QString::fromUtf8(name));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setFloatable(!isMenuBarWindow(bar));
        bar->installEventFilter(events);
        // A toolbar dragged off a dock remembers that dock; Qt keeps its place in that dock's
        // row, and a double-click puts it back there.
        QObject::connect(bar, &QToolBar::topLevelChanged, bar, [&frame, bar](bool floating) {
            toolWindowFloated(frame, bar, floating, true);
        });
    }
}

void toggleFloating(QMainWindow &frame, QToolBar *bar)
{
    if (bar->isWindow()) {
        dockAgain(frame, bar);
        return;
    }
    if (!bar->isFloatable())
        return;
    // It is remembered in its row before it leaves it.
    seenPlaces(frame);
    const int dock = dockOf(frame, bar);
    floatAt(frame, bar, QRect(bar->mapToGlobal(QPoint(0, 0)), wrappedFloatingSize(bar)));
    bar->setProperty(LastDockProperty, dockName(dock));
}

void LoadToolbarLayout(QMainWindow &frame, const QString &fileName, const QString &prefix)
{
    frame.ensurePolished();
    DockRows docks = seenPlaces(frame);
    QList<Float> floats;
    bool changed = false;
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = toolWindow(frame, QString::fromUtf8(name));
        changed |= readSection({fileName, prefix + bar->objectName()}, bar, docks, floats);
    }
    if (!changed)
        return;
    // The docks are laid out once, with every section read.
    placeAll(frame, docks);
    for (const Float &floating : std::as_const(floats)) {
        floatAt(frame, floating.bar, floating.place);
        floating.bar->setProperty(LastDockProperty, floating.lastDock);
    }
}

QList<Profile::Entry> toolbarLayoutEntries(QMainWindow &frame, const QString &prefix)
{
    QList<Profile::Entry> entries;
    DockRows docks = seenPlaces(frame);
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = toolWindow(frame, QString::fromUtf8(name));
        const QString section = prefix + bar->objectName();
        const std::optional<DockRows::Found> place = docks.find(bar->objectName());
        const bool floating = bar->isWindow();
        const QString dock = place ? dockName(place->dock) : QString();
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
        add("DockPos", QString::number(place ? docks.at(*place).pos : 0));
        add("FloatLeft", QString::number(floatPosition.x()));
        add("FloatTop", QString::number(floatPosition.y()));
        add("FloatRightX", QString::number(wrapAt));
    }
    return entries;
}

void SaveToolbarLayout(QMainWindow &frame, const QString &fileName, const QString &prefix)
{
    Profile::writeStrings(fileName, toolbarLayoutEntries(frame, prefix));
}
