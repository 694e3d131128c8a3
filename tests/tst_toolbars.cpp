#include "app/FlowLayout.h"
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/ToolbarLayout.h"
#include "app/ToolbarPlaces.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QGuiApplication>
#include <QMap>
#include <QMenuBar>
#include <QTimer>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Ends the session the way a user does and returns the settings text. The file is read as soon as
// trigger() returns, so this relies on the frame having written it by then. The result is that of
// the last session in this home.
QByteArray closeFrame(const TempHome &home, TMainForm &frame)
{
    frame.action("MainMenu_Datei_Beenden")->trigger();
    return TempHome::readFile(home.workFolder() + "/Quillnote.ini");
}

// Where a tool window is: a dock's name, or "+" when it floats.
QString placeOf(const TMainForm &frame, QToolBar *bar)
{
    // Floating is asked first, so that a dock area the frame may still report for a toolbar in its
    // own window plays no part.
    if (bar->isWindow())
        return "+";
    switch (frame.toolBarArea(bar)) {
    case Qt::LeftToolBarArea: return "DockLeft";
    case Qt::RightToolBarArea: return "DockRight";
    case Qt::TopToolBarArea: return "DockTop";
    case Qt::BottomToolBarArea: return "DockBottom";
    // The empty string equals neither "+" nor a dock's name, so a toolbar in no dock fails the
    // comparisons that expect a place.
    default: return "";
    }
}

bool isHorizontal(const TMainForm &frame, QToolBar *bar)
{
    const Qt::ToolBarArea area = frame.toolBarArea(bar);
    return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

// Toggles a toolbar between floating and docked, so two calls in a row bring it back to the state
// it had. The mouse events are delivered before this returns, but a dock may still have layout
// work pending; callers that compare positions afterwards process events first.
void doubleClickHandle(QToolBar *bar)
{
    // The handle sits at the start of the toolbar; no button is there.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(2, 2));
}

// Object names in the order the buttons stand in the toolbar. The tests compare whole lists with
// it, so both the names and their order matter.
const QStringList FileButtons{"Button_Neu", "Button_Oeffnen", "Button_Speichern", "Button_Drucken",
                              "tbbClose"};

// The section of a File toolbar floating at 100,120 that came from the top dock.
QByteArray floatingFileToolbar(int wrapAt)
{
    // Rev=3 is needed for LastDock to count, as the section tests show. The wrap width goes into
    // FloatRightX, where 0 means one row however long.
    return "[ToolbarPositionToolbar_File]\nRev=3\nDockedTo=+\nLastDock=DockTop\nFloatLeft=100\n"
           "FloatTop=120\nFloatRightX=" +
           QByteArray::number(wrapAt) + "\n";
}

// A widget that asks for exactly one size, so that the positions the layout hands out can be
// worked out by hand and do not depend on fonts or style.
class SizedWidget : public QWidget
{
public:
    explicit SizedWidget(QSize hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// The button behind which a toolbar or the menu bar puts what does not fit.
bool isExtensionButton(const QWidget *widget)
{
    // These are the object names Qt itself gives to the extension buttons it creates. They are
    // children of the bar like the real buttons, so a search by type finds them as well.
    return widget->objectName() == "qt_toolbar_ext_button"
        || widget->objectName() == "qt_menubar_ext_button";
}

// The toolbar's buttons that show, by row from the top, each row from the left.
QList<QStringList> buttonRows(QToolBar *bar)
{
    // Positions are read below, so a pending layout must be carried out first.
    QApplication::processEvents();
    // Keyed by top edge, then by left edge. QMap iterates in ascending key order, which does the
    // sorting: buttons at (0,0), (25,0) and (0,24) come out as two rows, the first with two names.
    // Tops that differ by a single pixel count as two rows.
    QMap<int, QMap<int, QString>> byPlace;
    for (QToolButton *button : bar->findChildren<QToolButton *>()) {
        if (button->isVisible() && !isExtensionButton(button)) {
            // Mapped to the toolbar rather than taken from pos(), because a button's parent may be
            // a widget inside the toolbar with an origin of its own.
            const QPoint at = button->mapTo(bar, QPoint(0, 0));
            byPlace[at.y()][at.x()] = button->objectName();
        }
    }
    QList<QStringList> rows;
    for (const QMap<int, QString> &row : std::as_const(byPlace))
        rows.append(row.values());
    return rows;
}

// Shown buttons that a too small toolbar or row cuts off.
QStringList clippedButtons(QToolBar *bar)
{
    QStringList clipped;
    for (QToolButton *button : bar->findChildren<QToolButton *>()) {
        // The visible region leaves out what a parent's edge cuts off, so anything short of the
        // full rectangle means the button is shown only in part. Extension buttons are not skipped
        // here.
        if (button->isVisible() && button->visibleRegion() != QRegion(button->rect()))
            clipped.append(button->objectName());
    }
    return clipped;
}

// Returns the value of a key within one section, or a null string if the section or the key is not
// there. For "[A]\nX=1\n" with section A and key X, the section starts at 0 and the key's line
// break is at 3, so the value starts at 3 + 1 + 2 = 6 and runs up to the next line break: "1".
QString keyOf(const QByteArray &written, const QByteArray &section, const QByteArray &key)
{
    const qsizetype start = written.indexOf("[" + section + "]");
    // Stays -1 for the last section, which then reaches to the end of the text.
    const qsizetype end = written.indexOf("\n[", start + 1);
    const qsizetype at = written.indexOf("\n" + key + "=", start);
    // The key search runs on past the section's end, so a hit beyond the next section's header
    // belongs to another section and counts as not found.
    if (start < 0 || at < 0 || (end >= 0 && at > end))
        return {};
    const qsizetype valueStart = at + key.size() + 2;
    return written.mid(valueStart, written.indexOf('\n', valueStart) - valueStart);
}

// The sections SaveToolbarLayout writes for tool windows that are all docked in the top dock,
// taken from the widgets' own rows and offsets.
QByteArray dockedSections(const TMainForm &frame, const QByteArray &lineEnd)
{
    QByteArray text;
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = frame.toolbar(name);
        int row = 0;
        // The row is the number of rows above. Each of those is counted once, through its toolbar
        // at x 0: for Toolbar_Search the count takes in Toolbar_File at 0 but not Toolbar_Edit at
        // 140, although both are above it. A row without a toolbar at its left end would be
        // missed.
        for (const char *other : ToolWindowNames) {
            QToolBar *otherBar = frame.toolbar(other);
            if (otherBar != bar && otherBar->y() < bar->y() && otherBar->x() == 0)
                ++row;
        }
        // The result is compared byte for byte, so the order of the keys and the empty line ahead
        // of each section are part of the expectation. The float keys are 0 because the toolbars
        // concerned have not floated.
        text += lineEnd + "[ToolbarPosition" + name + "]" + lineEnd + "Rev=3" + lineEnd +
                "Visible=" + (bar->isHidden() ? "0" : "1") + lineEnd + "DockedTo=DockTop" +
                lineEnd + "LastDock=DockTop" + lineEnd + "DockRow=" + QByteArray::number(row) +
                lineEnd + "DockPos=" + QByteArray::number(bar->x()) + lineEnd + "FloatLeft=0" +
                lineEnd + "FloatTop=0" + lineEnd + "FloatRightX=0" + lineEnd;
    }
    return text;
}

} // namespace

class TestToolbars : public QObject
{
    Q_OBJECT

private slots:
    void sections_data()
    {
        // Each row gives one section and what must come of it. Together they fix the rules for
        // Rev: below 2, or missing, the whole section is passed over, with 2 it counts except for
        // LastDock, and with 3 LastDock counts too.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("visible");
        // Where a double-click on the floating toolbar docks it, and whether it is then the
        // first of its row.
        QTest::addColumn<QString>("dockedBack");

        QTest::newRow("Rev 1 ignored, Visible too")
            << QByteArray("[ToolbarPositionToolbar_File]\nRev=1\nVisible=0\nDockedTo=DockLeft\n")
            << "Toolbar_File" << "DockTop" << true << "";
        QTest::newRow("no Rev ignored, Visible too")
            << QByteArray("[ToolbarPositionToolbar_File]\nVisible=0\nDockedTo=DockLeft\n")
            << "Toolbar_File" << "DockTop" << true << "";
        // DockedTo is missing, so the toolbar keeps its designed dock, yet Visible still takes
        // effect: the two keys do not depend on each other.
        QTest::newRow("Rev 2 applies Visible without a dock")
            << QByteArray("[ToolbarPositionToolbar_Edit]\nRev=2\nVisible=0\n") << "Toolbar_Edit"
            << "DockTop" << false << "";
        QTest::newRow("Rev 3 into DockRight")
            << QByteArray("[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=DockRight\n")
            << "Toolbar_Search" << "DockRight" << true << "";
        QTest::newRow("dock name of the wrong case ignored")
            << QByteArray("[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=dockleft\n")
            << "Toolbar_Search" << "DockTop" << true << "";
        QTest::newRow("name of no dock ignored")
            << QByteArray("[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=DockMiddle\n")
            << "Toolbar_Search" << "DockTop" << true << "";
        // With LastDock out of play there is no dock to return to, so the double-click falls back
        // to the start of the top dock.
        QTest::newRow("Rev 2 float ignores LastDock")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=2\nDockedTo=+\n"
                          "LastDock=DockLeft\nFloatLeft=100\nFloatTop=120\n")
            << "Toolbar_Options" << "+" << true << "DockTop first";
        QTest::newRow("Rev 3 float with LastDock")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nDockedTo=+\n"
                          "LastDock=DockLeft\nFloatLeft=100\nFloatTop=120\n")
            << "Toolbar_Options" << "+" << true << "DockLeft";
        QTest::newRow("Rev 3 float with a LastDock of no dock")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nDockedTo=+\n"
                          "LastDock=Dock\nFloatLeft=100\nFloatTop=120\n")
            << "Toolbar_Options" << "+" << true << "DockTop first";
        // dockedBack is empty here because a hidden toolbar offers no handle to click, and the
        // test skips that step.
        QTest::newRow("hidden float")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nVisible=0\nDockedTo=+\n"
                          "FloatLeft=100\nFloatTop=120\n")
            << "Toolbar_Options" << "+" << false << "";
        // A floating menu bar is refused and the bar keeps its designed dock, just as with a dock
        // name that is not known.
        QTest::newRow("the menu bar never floats")
            << QByteArray("[ToolbarPositionMainMenu981]\nRev=3\nDockedTo=+\n") << "MainMenu981"
            << "DockTop" << true << "";
        QTest::newRow("the menu bar in DockBottom")
            << QByteArray("[ToolbarPositionMainMenu981]\nRev=3\nDockedTo=DockBottom\n")
            << "MainMenu981" << "DockBottom" << true << "";
    }

    void sections()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        TempHome home;
        auto frame = startTestFrame(home, file);
        QToolBar *bar = frame->toolbar(name);
        // QTEST compares with the named column of the current row, which is why place and visible
        // are not fetched above.
        QTEST(placeOf(*frame, bar), "place");
        QTEST(!bar->isHidden(), "visible");
        // A section may move only its own toolbar; the others must stay in the designed dock.
        for (const char *other : ToolWindowNames) {
            if (name != other)
                QCOMPARE(placeOf(*frame, frame->toolbar(other)), "DockTop");
        }
        // The floating rows of the table all store 100,120.
        if (bar->isWindow())
            QCOMPARE(bar->pos(), QPoint(100, 120));
        if (bar->isWindow() && !bar->isHidden()) {
            QFETCH(QString, dockedBack);
            doubleClickHandle(bar);
            // Takes the word before the space: "DockTop first" gives "DockTop", while "DockLeft"
            // has no space and is taken whole.
            QCOMPARE(placeOf(*frame, bar), dockedBack.section(' ', 0, 0));
            if (dockedBack.endsWith(" first")) {
                // The left end of the first row, before the menu bar.
                QApplication::processEvents();
                QCOMPARE(bar->pos(), QPoint(0, 0));
            }
        }
    }

    void floatingPlaceOffScreenBroughtBack_data()
    {
        // Both places lie far outside an ordinary screen, one beyond each pair of opposite edges,
        // so that correcting only the right and bottom or only the left and top would not pass.
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("far right and below") << QPoint(20000, 15000);
        QTest::newRow("far left and above") << QPoint(-9000, -9000);
    }

    void floatingPlaceOffScreenBroughtBack()
    {
        QFETCH(QPoint, stored);
        TempHome home;
        auto frame = startTestFrame(home, "[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=+\nFloatLeft=" +
                                          QByteArray::number(stored.x()) + "\nFloatTop=" +
                                          QByteArray::number(stored.y()) + "\n");
        QToolBar *bar = frame->toolbar("Toolbar_Edit");
        QVERIFY(bar->isWindow());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole toolbar must be within the available area, not just a corner of it. On failure
        // the message gives the position it ended up at.
        QVERIFY2(screen.contains(bar->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(bar->x()).arg(bar->y())));
    }

    void floatingPartlyOnScreenStaysWhereItIs()
    {
        TempHome home;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // right() is the last column inside the screen, so eleven columns of the toolbar remain on
        // it. That is enough for the stored place to be kept exactly, unlike a place that is
        // wholly off the screen.
        const QPoint stored(screen.right() - 10, 40);
        auto frame = startTestFrame(home, "[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=+\nFloatLeft=" +
                                          QByteArray::number(stored.x()) + "\nFloatTop=40\n");
        QCOMPARE(frame->toolbar("Toolbar_Edit")->pos(), stored);
    }

    // Each toolbar stands at its stored offset along its row, before and after a restart,
    // and the close stores the offset it stands at. "name dock row offset" for each.
    void offsetsAlongTheRow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("apart in a row of the top dock")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nDockedTo=DockTop\nDockRow=2\n"
                          "DockPos=100\n[ToolbarPositionToolbar_Windows]\nRev=3\n"
                          "DockedTo=DockTop\nDockRow=2\nDockPos=220\n")
            << QStringList{"Toolbar_Search DockTop 2 0", "Toolbar_Options DockTop 2 100",
                           "Toolbar_Windows DockTop 2 220"};
        QTest::newRow("alone in the bottom dock")
            << QByteArray("[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=DockBottom\nDockRow=0\n"
                          "DockPos=30\n")
            << QStringList{"Toolbar_Edit DockBottom 0 30"};
        QTest::newRow("two apart in the bottom dock")
            << QByteArray("[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=DockBottom\nDockPos=30\n"
                          "[ToolbarPositionToolbar_Selection]\nRev=3\nDockedTo=DockBottom\n"
                          "DockPos=250\n")
            << QStringList{"Toolbar_Edit DockBottom 0 30", "Toolbar_Selection DockBottom 0 250"};
        QTest::newRow("down the left dock")
            << QByteArray("[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=DockLeft\nDockPos=40\n")
            << QStringList{"Toolbar_Search DockLeft 0 40"};
        QTest::newRow("an offset within the one before follows it")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nDockedTo=DockTop\nDockRow=2\n"
                          "DockPos=10\n")
            << QStringList{"Toolbar_Search DockTop 2 0", "Toolbar_Options DockTop 2 59"};
        QTest::newRow("a hidden toolbar takes no room")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nVisible=0\n"
                          "[ToolbarPositionToolbar_Windows]\nRev=3\nDockedTo=DockTop\nDockRow=2\n"
                          "DockPos=200\n")
            << QStringList{"Toolbar_Search DockTop 2 0", "Toolbar_Options DockTop 2 59",
                           "Toolbar_Windows DockTop 2 200"};
    }

    void offsetsAlongTheRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, places);
        TempHome home;
        QByteArray saved = "[General]\nAutoSaveSettings=1\n" + file;
        for (int start = 0; start < 2; ++start) {
            auto frame = startTestFrame(home, saved);
            QApplication::processEvents();
            for (const QString &expected : places) {
                const QStringList parts = expected.split(' ');
                QToolBar *bar = frame->toolbar(parts[0]);
                QCOMPARE(placeOf(*frame, bar), parts[1]);
                const int along = isHorizontal(*frame, bar)
                                      ? bar->x()
                                      : bar->y() - frame->mdiArea()->y();
                if (!bar->isHidden())
                    QCOMPARE(along, parts[3].toInt());
            }
            saved = closeFrame(home, *frame);
            for (const QString &expected : places) {
                const QStringList parts = expected.split(' ');
                const QByteArray section = "ToolbarPosition" + parts[0].toLatin1();
                QCOMPARE(keyOf(saved, section, "DockRow"), parts[2]);
                QCOMPARE(keyOf(saved, section, "DockPos"), parts[3]);
            }
        }
    }

    // Moved along its row by its handle, as a user does, a toolbar stands where it was let
    // go, is stored there and comes back there.
    void movedAlongItsRow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("by");
        QTest::addColumn<int>("offset");
        const QByteArray apart = "[ToolbarPositionToolbar_Windows]\nRev=3\nDockedTo=DockTop\n"
                                 "DockRow=2\nDockPos=220\n";
        QTest::newRow("from its designed place") << QByteArray() << 60 << 184;
        QTest::newRow("towards the one before it") << apart << -50 << 170;
        QTest::newRow("further away") << apart << 40 << 260;
    }

    void movedAlongItsRow()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, by);
        QFETCH(int, offset);
        TempHome home;
        QByteArray saved;
        {
            auto frame = startTestFrame(home, "[General]\nAutoSaveSettings=1\n" + file);
            QApplication::processEvents();
            QToolBar *bar = frame->toolbar("Toolbar_Windows");
            const QPoint grip = bar->mapToGlobal(QPoint(4, bar->height() / 2));
            QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFromGlobal(grip));
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(bar, bar->mapFromGlobal(grip + QPoint(by * step / 10, 0)));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(grip + QPoint(by, 0)));
            QApplication::processEvents();
            QCOMPARE(bar->x(), offset);
            saved = closeFrame(home, *frame);
        }
        QCOMPARE(keyOf(saved, "ToolbarPositionToolbar_Windows", "DockPos"),
                 QString::number(offset));
        auto frame = startTestFrame(home, saved);
        QApplication::processEvents();
        QCOMPARE(frame->toolbar("Toolbar_Windows")->x(), offset);
    }

    void rowsSeen_data()
    {
        // Toolbars as "name dock across along"; the rows as "dock: names / names".
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one row, in order along it")
            << QStringList{"b 2 30 100", "a 2 30 0", "c 2 30 240"} << QStringList{"2: a b c"};
        QTest::newRow("top dock rows from the top")
            << QStringList{"low 2 60 0", "high 2 0 0", "middle 2 30 5"}
            << QStringList{"2: high / middle / low"};
        QTest::newRow("bottom dock rows from the bottom")
            << QStringList{"high 3 500 0", "low 3 530 0"} << QStringList{"3: low / high"};
        QTest::newRow("right dock rows from the right")
            << QStringList{"inner 1 380 0", "outer 1 400 10"} << QStringList{"1: outer / inner"};
        QTest::newRow("left dock rows from the left, docks apart")
            << QStringList{"inner 0 25 0", "outer 0 0 0", "top 2 0 0"}
            << QStringList{"0: outer / inner", "2: top"};
    }

    void rowsSeen()
    {
        QFETCH(QStringList, seen);
        QList<SeenToolbar> toolbars;
        for (const QString &one : seen) {
            const QStringList parts = one.split(' ');
            toolbars.append({parts[0], parts[1].toInt(), parts[2].toInt(), parts[3].toInt()});
        }
        const DockRows docks = ::rowsSeen(toolbars);
        QStringList rows;
        for (int dock = 0; dock < DockCount; ++dock) {
            QStringList names;
            for (const QList<ToolbarPlace> &row : docks.rows(dock)) {
                QStringList inRow;
                for (const ToolbarPlace &place : row)
                    inRow.append(place.name);
                names.append(inRow.join(' '));
            }
            if (!names.isEmpty())
                rows.append(QString::number(dock) + ": " + names.join(" / "));
        }
        QTEST(rows, "rows");
    }

    void gapsBefore_data()
    {
        // A row as "offset:length", "h" for hidden, "f" for floating after it.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("gaps");
        QTest::newRow("packed") << "0:59 59:65 124:70" << "0 0 0";
        QTest::newRow("apart") << "0:59 100:65 220:70" << "0 41 55";
        QTest::newRow("first one away from the start") << "30:140" << "30";
        QTest::newRow("within the one before") << "0:59 10:65 124:70" << "0 0 0";
        QTest::newRow("hidden and floating take no room")
            << "0:59 59:65h 100:70f 200:70" << "0 0 0 141";
    }

    void gapsBefore()
    {
        QFETCH(QString, row);
        QList<ToolbarPlace> places;
        QList<int> lengths;
        for (QString item : row.split(' ')) {
            ToolbarPlace place;
            place.shown = !item.endsWith('h');
            place.floating = item.endsWith('f');
            if (!place.shown || place.floating)
                item.chop(1);
            place.pos = item.section(':', 0, 0).toInt();
            places.append(place);
            lengths.append(item.section(':', 1, 1).toInt());
        }
        QStringList gaps;
        for (const int gap : ::gapsBefore(places, lengths))
            gaps.append(QString::number(gap));
        QTEST(gaps.join(' '), "gaps");
    }

    void rowsAndOrderWithinADock()
    {
        TempHome home;
        // Windows to the front of the File row, File to the end of the Search row, Edit alone
        // in a row of DockLeft given as 7 (rows are kept in order, not by number).
        auto frame = startTestFrame(home, "[ToolbarPositionToolbar_File]\nRev=3\nDockedTo=DockTop\n"
                                      "DockRow=2\nDockPos=900\n"
                                      "[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=DockLeft\n"
                                      "DockRow=7\nDockPos=0\n"
                                      "[ToolbarPositionToolbar_Windows]\nRev=3\n"
                                      "DockedTo=DockTop\nDockRow=1\nDockPos=0\n");
        // Rows and offsets exist only after the dock has been laid out.
        QApplication::processEvents();
        QToolBar *file = frame->toolbar("Toolbar_File");
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        QToolBar *windows = frame->toolbar("Toolbar_Windows");
        QToolBar *selection = frame->toolbar("Toolbar_Selection");
        QToolBar *search = frame->toolbar("Toolbar_Search");
        QToolBar *options = frame->toolbar("Toolbar_Options");
        // Toolbar_Windows was designed into the row of Toolbar_Search, so sharing a top edge with
        // Toolbar_Selection shows that DockRow moved it, and the smaller x that DockPos=0 put it
        // in front.
        QCOMPARE(windows->y(), selection->y());
        QVERIFY(windows->x() < selection->x());
        // The line break has to stand before the new first toolbar of the row. Left at another
        // one, it would split the row in two.
        QVERIFY(frame->toolBarBreak(windows));
        QCOMPARE(file->y(), search->y());
        // DockPos=900 lies beyond both toolbars of that row, so the position only decides the
        // order and Toolbar_File comes last.
        QVERIFY(search->x() < options->x() && options->x() < file->x());
        QCOMPARE(placeOf(*frame, edit), "DockLeft");
        QCOMPARE(edit->orientation(), Qt::Vertical);
    }

    void savedKeysInOrder()
    {
        TempHome home;
        auto frame = startTestFrame(home, "[General]\nAutoSaveSettings=1\n");
        QApplication::processEvents();
        // Taken while the frame is still open, because the expectation is read from the live
        // widgets.
        const QByteArray sections = dockedSections(*frame, "\n");
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        // Makes sure the layout has taken place. With offsets still at 0 the comparison below
        // would prove little.
        QVERIFY(edit->x() > 0);
        // Checks the helper against a section written out by hand, so that a mistake in its row
        // count could not pass unnoticed. Toolbar_Edit is in row 1 because the menu bar takes row
        // 0.
        QVERIFY(sections.contains("[ToolbarPositionToolbar_Edit]\nRev=3\nVisible=1\n"
                                  "DockedTo=DockTop\nLastDock=DockTop\nDockRow=1\nDockPos=" +
                                  QByteArray::number(edit->x()) + "\n"));
        const QByteArray written = closeFrame(home, *frame);
        QVERIFY(written.startsWith("[General]\nAutoSaveSettings=1\n\n[MainWindow]\n"));
        // The 1 skips the line break that ends the section before, leaving the empty line with
        // which the expected text starts. mid() runs to the end of the file, so nothing may follow
        // the toolbar sections.
        QCOMPARE(written.mid(written.indexOf("\n\n[ToolbarPosition") + 1), sections);
    }

    void savedFloatingToolbar()
    {
        TempHome home;
        // Keys already in the file keep their lines; the others are added after them.
        auto frame = startTestFrame(home, "[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=DockLeft\n"
                                      "[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=+\n"
                                      "LastDock=DockLeft\nFloatLeft=210\nFloatTop=220\n"
                                      "FloatRightX=40\n");
        QToolBar *search = frame->toolbar("Toolbar_Search");
        // A wrap width of 40 has no room for the two buttons side by side, so they stand one below
        // the other.
        QCOMPARE(buttonRows(search),
                 (QList<QStringList>{{"Button_Suchen"}, {"Button_Weitersuchen"}}));
        // Moved away from the stored 210,220, so that the saved position must come from the widget
        // and not from the text that was read.
        search->move(230, 240);
        const QByteArray written = closeFrame(home, *frame);
        const qsizetype start = written.indexOf("[ToolbarPositionToolbar_Search]");
        // Cut at the next empty line, without the section's last line break. Visible, DockRow and
        // DockPos were not in the file and so come last; a floating toolbar writes 0 for both dock
        // keys.
        QCOMPARE(written.mid(start, written.indexOf("\n\n", start) - start),
                 "[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=+\nLastDock=DockLeft\n"
                 "FloatLeft=230\nFloatTop=240\nFloatRightX=40\nVisible=1\nDockRow=0\nDockPos=0");
    }

    void flowRows_data()
    {
        // Widths of widgets 10 high, "|" for a separator 4 wide; rows of the indices that get
        // room, "/" between rows. The spacing is 2.
        QTest::addColumn<QString>("widths");
        QTest::addColumn<int>("wrapWidth");
        QTest::addColumn<QString>("rows");
        QTest::newRow("no wrap width: one row") << "20 20 | 20" << 0 << "0 1 2 3";
        // 20 + 2 + 20 = 42, so a row may fill the wrap width completely.
        QTest::newRow("exactly as wide as the wrap width") << "20 20" << 42 << "0 1";
        QTest::newRow("a pixel too wide") << "20 20" << 41 << "0/1";
        // Three widgets take 10 + 2 + 10 + 2 + 10 = 34 and just fit; a fourth would need 46 and
        // opens the second row.
        QTest::newRow("filled in order, row by row") << "10 10 10 10 10" << 34 << "0 1 2/3 4";
        // 20 + 2 + 4 + 2 + 20 = 48, the separator counted with a spacing on both sides.
        QTest::newRow("separator within a row") << "20 | 20" << 48 << "0 1 2";
        // One pixel short of 48, the last widget moves down. The separator would still fit at the
        // end of the first row, at 26, but is left out because nothing follows it there.
        QTest::newRow("separator takes room too") << "20 | 20" << 47 << "0/2";
        // After the first break, two widgets of 20 would need 42, more than 30, so the last one
        // gets a third row.
        QTest::newRow("separator dropped at a break") << "20 | 20 20" << 30 << "0/2/3";
        QTest::newRow("separator first or last never shows") << "| 20 20 |" << 0 << "1 2";
        // A widget of 50 cannot fit into 30, yet it is placed at full width. It shares its row
        // with neither neighbour.
        QTest::newRow("wider than the wrap width: a row of its own") << "20 50 20" << 30 << "0/1/2";
    }

    void flowRows()
    {
        QFETCH(QString, widths);
        QFETCH(int, wrapWidth);
        constexpr int Spacing = 2;
        constexpr int Height = 10;
        // The host is never shown. The test calls sizeHint() and setGeometry() itself, so no event
        // loop or window system has a part in the result.
        QWidget host;
        auto *layout = new FlowLayout(&host);
        // Without margins the first row starts at 0,0, which the position checks below take for
        // granted.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Spacing);
        layout->setWrapWidth(wrapWidth);
        QList<QWidget *> widgets;
        for (const QString &width : widths.split(' ')) {
            auto *widget = new SizedWidget(QSize(width == "|" ? 4 : width.toInt(), Height));
            if (width == "|")
                layout->addSeparator(widget);
            else
                layout->addWidget(widget);
            widgets.append(widget);
        }
        // The layout gets just the size it asked for, so a hint too small or too large shows up in
        // the last comparison.
        const QSize size = layout->sizeHint();
        layout->setGeometry(QRect(QPoint(0, 0), size));

        QStringList rows;
        QRect bounds;
        // Stands for no row yet; the first row's top is 0, so it cannot be mistaken for one.
        int rowTop = -1;
        int rowRight = 0;
        int rowItems = 0;
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            // Places are read in the order the widgets were added. The row logic below depends on
            // that order being the visual one.
            const QRect place = widgets.at(i)->geometry();
            // The sign of a separator without room is a width of 0, which the layout has to set. A
            // separator it simply left alone would keep a default geometry and fail the height
            // check.
            if (place.width() == 0)
                continue;
            QCOMPARE(place.height(), Height);
            if (place.top() != rowTop) {
                // A new row starts at the left, below the one before.
                QCOMPARE(place.left(), 0);
                // Rows are one height and one spacing apart, so their tops are 0, 12, 24 and so
                // on.
                QCOMPARE(place.top(), rowTop < 0 ? 0 : rowTop + Height + Spacing);
                rows.append(QString());
                rowTop = place.top();
                rowItems = 0;
            } else {
                // rowRight is the first column past the previous widget, since left plus width is
                // one more than QRect::right(). After a widget of 20 at 0 the next must start at
                // 22.
                QCOMPARE(place.left(), rowRight + Spacing);
                rows.last() += ' ';
            }
            rows.last() += QString::number(i);
            rowRight = place.left() + place.width();
            ++rowItems;
            // A single widget may be wider than the wrap width, so only rows of two or more are
            // held to it. A wrap width of 0 sets no limit.
            if (wrapWidth > 0 && rowItems > 1)
                QVERIFY(rowRight <= wrapWidth);
            // Uniting with a rectangle that is still null yields the other one, so the first
            // widget needs no special case.
            bounds |= place;
        }
        QTEST(rows.join('/'), "rows");
        QCOMPARE(layout->rowCount(), rows.size());
        // The hint has to be the exact box around the placed widgets, with no allowance for
        // separators that were left out.
        QCOMPARE(size, bounds.size());
    }

    void floatingToolbarWraps_data()
    {
        // The wrap width goes into the file as FloatRightX, and shape names the check to make on
        // the rows. The shapes do not give exact counts for 80, as those depend on the sizes of
        // the real buttons.
        QTest::addColumn<int>("wrapAt");
        QTest::addColumn<QString>("shape");
        QTest::newRow("no wrap width") << 0 << "one row";
        QTest::newRow("narrower than its one row") << 80 << "rows";
        QTest::newRow("narrower than a button") << 10 << "one button a row";
    }

    void floatingToolbarWraps()
    {
        QFETCH(int, wrapAt);
        QFETCH(QString, shape);
        TempHome home;
        auto frame = startTestFrame(home, floatingFileToolbar(wrapAt));
        QToolBar *bar = frame->toolbar("Toolbar_File");
        QVERIFY(bar->isWindow());
        // Only one button of each name, even hidden: tools find them by their names.
        for (const QString &name : FileButtons)
            QCOMPARE(bar->findChildren<QToolButton *>(name).size(), 1);
        const QList<QStringList> rows = buttonRows(bar);

        // Every button shows once, in the toolbar's order, row after row.
        QStringList shown;
        for (const QStringList &row : rows)
            shown += row;
        // Because the rows are joined in reading order, one comparison catches a button that is
        // missing, doubled or out of turn.
        QCOMPARE(shown, FileButtons);
        // The small window is just as large as its rows.
        QCOMPARE(bar->size(), bar->sizeHint());
        QCOMPARE(clippedButtons(bar), QStringList());
        // An extension button showing would mean that the toolbar counts some of its buttons as
        // not fitting, even though it has wrapped them.
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (isExtensionButton(button))
                QVERIFY(!button->isVisible());
        }
        for (const QStringList &row : rows) {
            for (const QString &name : row) {
                auto *button = bar->findChild<QToolButton *>(name);
                const QRect place(button->mapTo(bar, QPoint(0, 0)), button->size());
                QVERIFY2(bar->rect().contains(place), qPrintable(name));
                // right() is the last column the button covers, so being below the wrap width
                // keeps the row within it. A button alone in its row is exempt, as it may be wider
                // than the limit.
                if (wrapAt > 0 && row.size() > 1)
                    QVERIFY2(place.right() < wrapAt, qPrintable(name));
            }
        }
        if (shape == "one row")
            QCOMPARE(rows.size(), 1);
        else if (shape == "rows")
            QVERIFY(rows.size() > 1 && rows.first().size() > 1);
        else
            QCOMPARE(rows.size(), FileButtons.size());

        // The buttons are the toolbar's actions: they follow their state and trigger them.
        QAction *save = frame->action("Button_Speichern");
        auto *saveButton = bar->findChild<QToolButton *>("Button_Speichern");
        // Starts with true because the button is disabled while no document is open. That way both
        // steps are real changes the button has to follow.
        for (bool enabled : {true, false}) {
            save->setEnabled(enabled);
            QCOMPARE(saveButton->isEnabled(), enabled);
        }
        QCOMPARE(bar->findChild<QToolButton *>("Button_Neu")->accessibleName(), "New Document");
        // The spy watches the menu's action, not the button: clicking tbbClose must set off the
        // same command, and only once.
        QSignalSpy triggered(frame->action("MainMenu_Datei_Beenden"), &QAction::triggered);
        QTest::mouseClick(bar->findChild<QToolButton *>("tbbClose"), Qt::LeftButton);
        QCOMPARE(triggered.size(), 1);
        // Closing hides the frame but does not destroy it, as the test's own pointer still holds
        // it.
        QVERIFY(!frame->isVisible());
    }

    void savedWrapWidth_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("doubleClicks");
        QTest::addColumn<QString>("written");
        QTest::newRow("wrapping float") << floatingFileToolbar(90) << 0 << "90";
        // A limit that the single row does not reach has no effect, so it is saved as 0 and not as
        // the 5000 that was read.
        QTest::newRow("wrap width beyond its one row") << floatingFileToolbar(5000) << 0 << "0";
        // In a dock the width means nothing, so the 90 from the file is not written back.
        QTest::newRow("docked") << QByteArray("[ToolbarPositionToolbar_File]\nRev=3\n"
                                              "DockedTo=DockTop\nFloatRightX=90\n")
                                << 0 << "0";
        QTest::newRow("docked again") << floatingFileToolbar(90) << 1 << "0";
        // The first double-click docks the toolbar and the second floats it again. The 90 must
        // outlive the time in the dock, although saving at that moment would write 0.
        QTest::newRow("floated again") << floatingFileToolbar(90) << 2 << "90";
    }

    void savedWrapWidth()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, doubleClicks);
        QFETCH(QString, written);
        TempHome home;
        QByteArray saved;
        {
            // This frame lives in a block of its own, so that it is gone before the second one
            // starts on the same home.
            auto frame = startTestFrame(home, "[General]\nAutoSaveSettings=1\n" + file);
            for (int i = 0; i < doubleClicks; ++i)
                doubleClickHandle(frame->toolbar("Toolbar_File"));
            saved = closeFrame(home, *frame);
        }
        // Looked up by key, because the section's other values do not matter here.
        QCOMPARE(keyOf(saved, "ToolbarPositionToolbar_File", "FloatRightX"), written);
        // It wraps again after a restart.
        auto frame = startTestFrame(home, saved);
        // Only a width other than 0 may give more than one row after the restart. The docked cases
        // must come back as a single row.
        QCOMPARE(buttonRows(frame->toolbar("Toolbar_File")).size() > 1, written != "0");
    }

    void dockedAgainInOneRow()
    {
        TempHome home;
        auto frame = startTestFrame(home, floatingFileToolbar(10));
        QToolBar *bar = frame->toolbar("Toolbar_File");
        // No two buttons fit into 10 pixels, so there is a row for each. This is the state that
        // docking has to undo.
        QCOMPARE(buttonRows(bar).size(), FileButtons.size());
        doubleClickHandle(bar);
        QCOMPARE(placeOf(*frame, bar), "DockTop");
        QCOMPARE(buttonRows(bar), QList<QStringList>{FileButtons});
        // The toolbar's own buttons are back, known by their names.
        QWidget *newButton = bar->widgetForAction(frame->action("MainMenu_Datei_Neu"));
        // The action was looked up by its menu name, yet the widget bears the button's name, so
        // menu item and button share one action and the name has to be set on the widget again
        // after docking.
        QCOMPARE(newButton->objectName(), "Button_Neu");
        QCOMPARE(newButton->accessibleName(), "New Document");
        // The toolbar holds two actions besides those of the named buttons. A different count
        // would mean that floating and docking had lost or added some.
        QCOMPARE(bar->actions().size(), FileButtons.size() + 2);

        // addToolBar() on a toolbar the frame already has moves it. In a side dock it turns
        // vertical, so there is again one button to a row, this time from the orientation and not
        // from wrapping.
        frame->addToolBar(Qt::LeftToolBarArea, bar);
        QApplication::processEvents();
        QCOMPARE(buttonRows(bar).size(), FileButtons.size());
        QCOMPARE(bar->orientation(), Qt::Vertical);
        // The wrap width of 10 still holds after a stay in two docks, so floating the toolbar from
        // the side gives the same rows as at the start.
        doubleClickHandle(bar);
        QVERIFY(bar->isWindow());
        QCOMPARE(buttonRows(bar).size(), FileButtons.size());
    }

    void layoutSurvivesARestart()
    {
        TempHome home;
        QByteArray written;
        {
            // The first session changes one thing of each kind: a side dock, a floating place, a
            // hidden toolbar and a moved menu bar. The block ends it before the second frame
            // starts.
            auto frame = startTestFrame(home, "");
            frame->addToolBar(Qt::LeftToolBarArea, frame->toolbar("Toolbar_Edit"));
            QToolBar *search = frame->toolbar("Toolbar_Search");
            doubleClickHandle(search);
            QVERIFY(search->isWindow());
            // A fixed place makes the comparison after the restart independent of where a
            // double-click puts the window.
            search->move(300, 200);
            // The menu item is a toggle and Toolbar_Options starts out visible, so one trigger
            // hides it.
            frame->action("MainMenu_Optionen_ToolbarOptionenEinblenden")->trigger();
            frame->addToolBar(Qt::BottomToolBarArea, frame->toolbar("MainMenu981"));
            QApplication::processEvents();
            written = closeFrame(home, *frame);
        }
        auto frame = startTestFrame(home, written);
        QApplication::processEvents();
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        QToolBar *search = frame->toolbar("Toolbar_Search");
        QCOMPARE(placeOf(*frame, edit), "DockLeft");
        QCOMPARE(edit->orientation(), Qt::Vertical);
        QCOMPARE(placeOf(*frame, search), "+");
        QVERIFY(search->isVisible());
        QCOMPARE(search->pos(), QPoint(300, 200));
        QVERIFY(frame->toolbar("Toolbar_Options")->isHidden());
        // The restored layout has to reach the menu as well, or the next click on the item would
        // appear to do nothing.
        QVERIFY(!frame->action("MainMenu_Optionen_ToolbarOptionenEinblenden")->isChecked());
        QCOMPARE(placeOf(*frame, frame->toolbar("MainMenu981")), "DockBottom");
        for (const char *name : {"Toolbar_File", "Toolbar_Selection", "Toolbar_Windows"})
            QCOMPARE(placeOf(*frame, frame->toolbar(name)), "DockTop");
        // The floating toolbar still knows where it came from.
        doubleClickHandle(search);
        QApplication::processEvents();
        QCOMPARE(placeOf(*frame, search), "DockTop");
        // Compared with Toolbar_Windows because Toolbar_Options, which would stand between the
        // two, is hidden in this layout.
        QCOMPARE(search->y(), frame->toolbar("Toolbar_Windows")->y());
        QVERIFY(search->x() < frame->toolbar("Toolbar_Windows")->x());
        // Saving again without changes writes what was read.
        doubleClickHandle(search);
        // Floating again may choose another position, so the saved one is put back before the
        // texts are compared.
        search->move(300, 200);
        QCOMPARE(closeFrame(home, *frame), written);
    }

    void draggedOffItsDockInRows()
    {
        TempHome home;
        auto frame = startTestFrame(home, floatingFileToolbar(10));
        QToolBar *bar = frame->toolbar("Toolbar_File");
        // Docks the toolbar first. Its wrap width of 10 stays remembered and must take hold again
        // when the drag, rather than a double-click, floats it.
        doubleClickHandle(bar);
        QApplication::processEvents();
        QVERIFY(!bar->isWindow());
        // Dragged by its handle out of the dock's reach.
        const QPoint handle(
            bar->layout()->contentsMargins().left() +
                bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, bar) / 2,
            bar->height() / 2);
        // A toolbar drag starts only when the pointer has moved some way from where it was
        // pressed, and it follows the moves after that. Hence the series of steps in place of one
        // jump.
        QTest::mousePress(bar, Qt::LeftButton, {}, handle);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(bar, handle + QPoint(0, step * 40));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(0, 400));
        QVERIFY(bar->isWindow());
        QCOMPARE(buttonRows(bar).size(), FileButtons.size());
        // A toolbar that floated at its docked size and only then wrapped would cut off its lower
        // rows. This and the size check below rule that out.
        QCOMPARE(clippedButtons(bar), QStringList());
        QCOMPARE(bar->size(), bar->sizeHint());
    }

    void doubleClickFloatsAndDocksAgain()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        QApplication::processEvents();
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        // Docking again must return to this very offset, not merely to the same dock.
        const QPoint docked = edit->pos();
        doubleClickHandle(edit);
        QVERIFY(edit->isWindow());
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->windowTitle(), "Edit");
        // The window offers no close button, so a floating toolbar cannot be closed from its own
        // window frame.
        QVERIFY(!(edit->windowFlags() & Qt::WindowCloseButtonHint));
        doubleClickHandle(edit);
        QVERIFY(!edit->isWindow());
        QApplication::processEvents();
        QCOMPARE(edit->pos(), docked);

        QToolBar *menuBar = frame->toolbar("MainMenu981");
        // The menu bar gets the same double-click, but it is not floatable and has to stay in its
        // dock.
        doubleClickHandle(menuBar);
        QVERIFY(!menuBar->isWindow());
    }

    // At the designed size the designed rows fit: every button shows, none behind an
    // extension button, each toolbar where the designed layout puts it.
    void designedRowsFit()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        QApplication::processEvents();
        // The offsets below hold for this frame size. A different start size is reported here and
        // not as a row of misplaced toolbars.
        QCOMPARE(frame->size(), QSize(414, 312));
        QStringList hidden;
        for (const char *name : ToolWindowNames) {
            QToolBar *bar = frame->toolbar(name);
            for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                // The two kinds of button are at fault in opposite cases: an extension button when
                // it shows, an ordinary one when it does not.
                if (isExtensionButton(button) ? button->isVisible() : !button->isVisible())
                    hidden.append(button->objectName());
            }
            hidden += clippedButtons(bar);
        }
        // The names are collected first, so that one failure lists all the buttons concerned.
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
        // Offsets along the row, and the row.
        const QMap<QString, QPoint> designed{
            {"Toolbar_File", {0, 0}},    {"Toolbar_Edit", {140, 0}},
            {"Toolbar_Selection", {297, 0}}, {"Toolbar_Search", {0, 1}},
            {"Toolbar_Options", {59, 1}}, {"Toolbar_Windows", {124, 1}}};
        // Only the offsets along the row are fixed in the table. The heights of the rows are
        // measured, since what stands above them depends on the menu bar.
        const int firstRow = frame->toolbar("Toolbar_File")->y();
        const int secondRow = frame->toolbar("Toolbar_Search")->y();
        QVERIFY(secondRow > firstRow);
        for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
            QToolBar *bar = frame->toolbar(it.key());
            // The table's y is a row index, 0 or 1, and not a pixel value.
            QCOMPARE(bar->pos(), QPoint(it.value().x(), it.value().y() ? secondRow : firstRow));
        }
        for (QToolButton *button : frame->toolbar("Toolbar_Edit")->findChildren<QToolButton *>()) {
            if (!isExtensionButton(button))
                QCOMPARE(button->size(), QSize(23, 22));
        }
    }

    // A floating toolbar carries its caption in a title strip across its top, its buttons
    // below it; the strip is its handle.
    void floatingToolbarTitled_data()
    {
        // An empty file means that no toolbar floats at the start, and the test then floats one
        // itself.
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("floating from the settings")
            << QByteArray("[ToolbarPositionToolbar_Selection]\nRev=3\nDockedTo=+\nFloatLeft=100\n"
                          "FloatTop=120\n");
        QTest::newRow("in rows") << floatingFileToolbar(60);
        QTest::newRow("floated by a double-click") << QByteArray();
    }

    void floatingToolbarTitled()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        auto frame = startTestFrame(home, file);
        QToolBar *bar = nullptr;
        // Finds out which toolbar the row's settings have made float. If neither is a window,
        // Toolbar_Selection is floated by hand below.
        for (const char *name : {"Toolbar_Selection", "Toolbar_File"}) {
            if (frame->toolbar(name)->isWindow())
                bar = frame->toolbar(name);
        }
        if (!bar) {
            bar = frame->toolbar("Toolbar_Selection");
            doubleClickHandle(bar);
        }
        QApplication::processEvents();
        QVERIFY(bar->isWindow());
        QCOMPARE(bar->size(), bar->sizeHint());

        // Asks the style for the handle's rectangle, so the checks use the same area the toolbar
        // is drawn with. initFrom() fills in the widget's size and state, which the style needs
        // for the answer.
        QStyleOptionToolBar option;
        option.initFrom(bar);
        const QRect title = bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar);
        QCOMPARE(title.topLeft(), QPoint(0, 0));
        QCOMPARE(title.width(), bar->width());
        // The strip must be high enough for a line of text in the toolbar's font.
        QVERIFY(title.height() >= bar->fontMetrics().height());
        QCOMPARE(clippedButtons(bar), QStringList());
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (button->isVisible())
                QVERIFY2(button->mapTo(bar, QPoint(0, 0)).y() >= title.bottom(),
                         qPrintable(button->objectName()));
        }
        // The strip is drawn in the selection colour with the caption in it.
        const QImage image = bar->grab().toImage();
        const QColor strip = bar->palette().color(QPalette::Highlight);
        // The top right corner is taken as a spot the caption does not reach, so it has to show
        // the plain strip colour.
        QCOMPARE(image.pixelColor(title.right() - 1, title.top() + 1), strip);
        int caption = 0;
        for (int x = title.left(); x < title.right(); ++x) {
            // Counts the pixels that differ from the strip colour. The text itself cannot be read
            // from the image, so a number above 10 is taken as proof that something is written
            // there.
            for (int y = title.top(); y <= title.bottom(); ++y)
                caption += image.pixelColor(x, y) != strip;
        }
        QVERIFY2(caption > 10, "no caption in the title strip");
        // The accessible name is what assistive tools announce. Where it is empty, the window
        // title takes its place, and one of the two must give the caption.
        QCOMPARE(bar->accessibleName().isEmpty() ? bar->windowTitle() : bar->accessibleName(),
                 bar->objectName() == "Toolbar_File" ? "File" : "Selection");

        // Dragged by its title, away from the frame's docks, it moves.
        bar->move(QGuiApplication::primaryScreen()->availableGeometry().bottomRight()
                  - QPoint(bar->width() + 100, bar->height() + 100));
        // The toolbar now stands 100 pixels short of the screen's right and bottom edges, so the
        // drag of 50,40 does not run off the screen.
        const QPoint before = bar->pos();
        const QPoint grip(title.center());
        QTest::mousePress(bar, Qt::LeftButton, {}, grip);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(bar, grip + QPoint(step * 10, step * 8));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(50, 40));
        QVERIFY(bar->isWindow());
        // Only asks that the window has moved, not by how much, since the first part of a drag may
        // be spent on starting it.
        QVERIFY(bar->pos() != before);
    }

    // The tab band is the top dock's last row, as wide as the frame, whatever stands in the
    // other docks and wherever a toolbar is dropped.
    void tabBandAcrossTheFrame_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("dropped"); // a toolbar dragged below the band, or none
        QTest::newRow("toolbars at the sides")
            << QByteArray("[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=DockLeft\n"
                          "[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=DockRight\n")
            << "";
        QTest::newRow("menu bar at the left")
            << QByteArray("[ToolbarPositionMainMenu981]\nRev=3\nDockedTo=DockLeft\n") << "";
        // Rows are kept in order and not by number, so 9 simply means the last row of toolbars.
        // The band still has to come after it.
        QTest::newRow("a row number beyond the top dock's rows")
            << QByteArray("[ToolbarPositionToolbar_Windows]\nRev=3\nDockedTo=DockTop\n"
                          "DockRow=9\n")
            << "";
        QTest::newRow("dropped below the band") << QByteArray() << "Toolbar_Windows";
    }

    void tabBandAcrossTheFrame()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, dropped);
        TempHome home;
        auto frame = startTestFrame(home, file);
        QApplication::processEvents();
        auto *band = frame->findChild<QWidget *>("PagePanel");
        // The remaining checks all go through this pointer, so a missing band ends the test here.
        QVERIFY(band);
        if (!dropped.isEmpty()) {
            // Dragged by its handle onto the band.
            QToolBar *bar = frame->toolbar(dropped);
            // Both ends are kept in screen coordinates because the toolbar may move during the
            // drag. Each event is mapped back through the toolbar's position at that moment;
            // points fixed within the toolbar would drift along with it.
            const QPoint from = bar->mapToGlobal(QPoint(4, bar->height() / 2));
            const QPoint to = band->mapToGlobal(band->rect().center());
            QTest::mousePress(bar, Qt::LeftButton, {}, bar->mapFromGlobal(from));
            // Ten equal steps along the straight line; step 5 is halfway.
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(bar, bar->mapFromGlobal(from + (to - from) * step / 10));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->mapFromGlobal(to));
            // Two rounds, so that layout work posted during the first is carried out as well
            // before anything is measured.
            QApplication::processEvents();
            QApplication::processEvents();
            QCOMPARE(placeOf(*frame, bar), "DockTop");
        }
        const QRect place(band->mapTo(frame.get(), QPoint(0, 0)), band->size());
        // The y is taken from the band itself, so only the left edge, the full width and the
        // height of 22 are checked here. Its place among the rows follows from the comparisons
        // with the toolbars.
        QCOMPARE(place, QRect(0, place.y(), frame->width(), 22));
        QCOMPARE(frame->pageControl()->parentWidget(), band);
        QCOMPARE(frame->pageControl()->geometry(), band->rect());
        for (const char *name : ToolWindowNames) {
            QToolBar *bar = frame->toolbar(name);
            const Qt::ToolBarArea area = frame->toolBarArea(bar);
            // Toolbars in their own window or in no dock have no place relative to the band.
            if (bar->isWindow() || area == Qt::NoToolBarArea)
                continue;
            // The top dock lies entirely above the band and the other docks entirely below it,
            // which also keeps the side docks from narrowing it.
            if (area == Qt::TopToolBarArea)
                QVERIFY2(bar->geometry().bottom() < place.top(), name);
            else
                QVERIFY2(bar->y() > place.bottom(), name);
        }
        QVERIFY(frame->mdiArea()->mapTo(frame.get(), QPoint(0, 0)).y() > place.bottom());
        // The band is never written to the settings.
        QVERIFY(!closeFrame(home, *frame).contains("PagePanel"));
    }

    // In a side dock the menu bar's titles stand one below the other, and the dock is no
    // wider than the widest of them; they follow the menus of the active document.
    void menuBarInASideDock_data()
    {
        // When dragged is false the dock comes from the settings; otherwise the menu bar starts in
        // its designed dock and the mouse takes it there.
        QTest::addColumn<QString>("dock");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("left") << "DockLeft" << false;
        QTest::newRow("right") << "DockRight" << false;
        QTest::newRow("dragged to the left") << "DockLeft" << true;
    }

    void menuBarInASideDock()
    {
        QFETCH(QString, dock);
        QFETCH(bool, dragged);
        TempHome home;
        auto frame = startTestFrame(home, dragged ? QByteArray()
                                                  : "[ToolbarPositionMainMenu981]\nRev=3\nDockedTo="
                                                        + dock.toLatin1() + "\n");
        QToolBar *window = frame->toolbar("MainMenu981");
        if (dragged) {
            // By its handle, the events of each step handled as they come.
            const QPoint from = window->mapToGlobal(QPoint(4, window->height() / 2));
            // Just inside the frame's left edge at half its height, where the left dock takes a
            // dropped toolbar.
            const QPoint to = frame->mapToGlobal(QPoint(4, frame->height() / 2));
            QTest::mousePress(window, Qt::LeftButton, {}, window->mapFromGlobal(from));
            for (int step = 1; step <= 10; ++step) {
                QTest::mouseMove(window, window->mapFromGlobal(from + (to - from) * step / 10));
                // The frame may rearrange its docks while the toolbar hovers, so the next position
                // is mapped only after that is done.
                QApplication::processEvents();
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(to));
            QCOMPARE(placeOf(*frame, window), dock);
        }
        // Returns the texts of the shown titles from top to bottom, and an empty list if there are
        // none. If a title does not start below the one before it, the result is "side by side",
        // which no expected list contains.
        const auto titles = [&] {
            QApplication::processEvents();
            QStringList shown;
            int bottom = -1;
            for (QToolButton *button : window->findChildren<QToolButton *>()) {
                if (!button->isVisible() || isExtensionButton(button))
                    continue;
                if (button->y() <= bottom)
                    return QStringList{"side by side"};
                bottom = button->geometry().bottom();
                shown.append(button->text());
            }
            return shown;
        };
        QCOMPARE(window->orientation(), Qt::Vertical);
        // The real menu bar is hidden here and the titles are tool buttons standing in for it.
        QVERIFY(!frame->findChild<QMenuBar *>("MainMenu")->isVisible());
        QCOMPARE(titles(), (QStringList{"&File", "&View", "&Help"}));
        int widest = 0;
        // The ampersand marks the access key and is not drawn, so it is taken out before
        // measuring.
        for (const QString &title : titles())
            widest = qMax(widest,
                          window->fontMetrics().horizontalAdvance(QString(title).remove('&')));
        // Allows 30 pixels for handle, margins and padding. A dock as wide as the horizontal menu
        // bar would be far beyond that.
        QVERIFY2(window->width() <= widest + 30,
                 qPrintable(QStringLiteral("%1 wide for titles of %2")
                                .arg(window->width())
                                .arg(widest)));

        newTestDocument(*frame, "text");
        // An open document brings five more menus, and the titles have to follow in the menus'
        // order.
        QCOMPARE(titles(), (QStringList{"&File", "&Edit", "&Search", "Se&lection", "&Insert",
                                        "&View", "&Window", "&Help"}));

        // A title opens its menu; a command chosen there may change the menus, and with them
        // the titles, under it.
        QToolButton *view = nullptr;
        // Looked up only now, as the titles changed when the document was opened.
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->isVisible() && button->text() == "&View")
                view = button;
        }
        QVERIFY(view && view->menu());
        // The menu is kept and not read from the button later, because the title buttons may be
        // replaced while the menu is open.
        QMenu *viewMenu = view->menu();
        // Set up before the click, because the click returns only after the menu has closed. The
        // timer fires while the menu is open, and closing it there lets the test go on.
        QTimer::singleShot(0, [&frame] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // With no menu open nothing is marked, and the check of the property after the click
            // fails.
            if (!menu)
                return;
            menu->setProperty("shown", true);
            // Opens a second document while the menu is still up, so menus and titles change under
            // a running popup.
            frame->MainMenu_Datei_Neu_OnClick();
            menu->close();
        });
        view->click();
        QVERIFY(viewMenu->property("shown").toBool());
        // One document from newTestDocument() and one from the callback.
        QCOMPARE(frame->documents().size(), 2);
        QCOMPARE(titles().size(), 8);

        // Back in the top dock, it is the menu bar again.
        frame->addToolBar(Qt::TopToolBarArea, window);
        QApplication::processEvents();
        QVERIFY(frame->findChild<QMenuBar *>("MainMenu")->isVisible());
        // No tool button may be left beside the menu bar, or the menus would show twice.
        QCOMPARE(titles(), QStringList());
    }

    void everyDockTakesEveryToolWindow()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        for (const char *name : ToolWindowNames)
            QCOMPARE(frame->toolbar(name)->allowedAreas(), Qt::AllToolBarAreas);
        QVERIFY(!frame->toolbar("MainMenu981")->isFloatable());
        QVERIFY(frame->toolbar("Toolbar_File")->isFloatable());
    }

    void viewToggle_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("docked") << "MainMenu_Optionen_ToolbarDateiEinblenden" << "Toolbar_File"
                                << QByteArray();
        QTest::newRow("window toolbar") << "MainMenu_Optionen_ToolbarFensterEinblenden"
                                        << "Toolbar_Windows" << QByteArray();
        // For a floating toolbar, hiding and showing concerns a window of its own, and its
        // position is one on the screen.
        QTest::newRow("floating") << "MainMenu_Optionen_ToolbarSuchenEinblenden" << "Toolbar_Search"
                                  << QByteArray("[ToolbarPositionToolbar_Search]\nRev=3\n"
                                                "DockedTo=+\nFloatLeft=150\nFloatTop=160\n");
    }

    void viewToggle()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        TempHome home;
        auto frame = startTestFrame(home, file);
        QApplication::processEvents();
        QToolBar *bar = frame->toolbar(name);
        QAction *toggle = frame->action(item);
        // Within the frame for a docked toolbar, on the screen for a floating one. Both
        // comparisons stay valid because the toolbar must not change between the two states.
        const QPoint place = bar->pos();
        const bool floating = bar->isWindow();
        toggle->trigger();
        QVERIFY(bar->isHidden());
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QApplication::processEvents();
        QVERIFY(bar->isVisible());
        QVERIFY(toggle->isChecked());
        // Hiding must not dock a floating toolbar, nor float a docked one.
        QCOMPARE(bar->isWindow(), floating);
        QCOMPARE(bar->pos(), place);
    }

    void checkMarksFollowTheStoredLayout()
    {
        TempHome home;
        auto frame = startTestFrame(home, "[ToolbarPositionToolbar_Selection]\nRev=3\nVisible=0\n"
                                      "[ToolbarPositionToolbar_Search]\nRev=2\nVisible=0\n"
                                      "[ToolbarPositionToolbar_Options]\nRev=1\nVisible=0\n");
        QStringList checked;
        // The first six entries of this menu are the toolbar toggles. An entry inserted among them
        // would shift the selection.
        for (QAction *toggle : frame->menu("MainMenu_Optionen")->actions().mid(0, 6)) {
            if (toggle->isChecked())
                checked.append(toggle->objectName());
        }
        // Toolbar_Options stays checked although its section says Visible=0, because Rev=1 makes
        // the section void. The other two have Rev 2 and 3 and lose their marks.
        QCOMPARE(checked, (QStringList{"MainMenu_Optionen_ToolbarDateiEinblenden",
                                       "MainMenu_Optionen_ToolbarBearbeitenEinblenden",
                                       "MainMenu_Optionen_ToolbarOptionenEinblenden",
                                       "MainMenu_Optionen_ToolbarFensterEinblenden"}));
    }

    void withoutDocumentsOnlyFrameButtonsEnabled()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        QStringList enabled;
        for (const char *name : ToolWindowNames) {
            QToolBar *bar = frame->toolbar(name);
            for (QAction *action : bar->actions()) {
                QWidget *button = bar->widgetForAction(action);
                // Separators cannot be used, and MainMenu is the menu bar's own widget inside its
                // tool window, not a button.
                if (!action->isSeparator() && button->objectName() != "MainMenu" &&
                    button->isEnabled())
                    enabled.append(button->objectName());
            }
        }
        // The list follows the order of ToolWindowNames and, within a toolbar, that of its
        // actions, so moving a button changes the expectation too.
        QCOMPARE(enabled, (QStringList{"Button_Neu", "Button_Oeffnen", "tbbClose",
                                       "Button_EinstellungenKonfigurieren", "Button_Infos"}));
    }
};

// The application object has to exist before any widget is created. qExec() returns the number of
// failed tests, so the exit code is 0 only if all passed.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestToolbars test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolbars.moc"
