#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/ToolbarLayout.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

QByteArray closeFrame(const TempHome &home, TMainForm &frame)
{
    frame.action("MainMenu_Datei_Beenden")->trigger();
    return TempHome::readFile(home.workFolder() + "/Quillnote.ini");
}

// Where a tool window is: a dock's name, or "+" when it floats.
QString placeOf(const TMainForm &frame, QToolBar *bar)
{
    if (bar->isWindow())
        return "+";
    switch (frame.toolBarArea(bar)) {
    case Qt::LeftToolBarArea: return "DockLeft";
    case Qt::RightToolBarArea: return "DockRight";
    case Qt::TopToolBarArea: return "DockTop";
    case Qt::BottomToolBarArea: return "DockBottom";
    default: return "";
    }
}

void doubleClickHandle(QToolBar *bar)
{
    // The handle sits at the start of the toolbar; no button is there.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(2, 2));
}

// The sections SaveToolbarLayout writes for tool windows that are all docked in the top dock,
// taken from the widgets' own rows and offsets.
QByteArray dockedSections(const TMainForm &frame, const QByteArray &lineEnd)
{
    QByteArray text;
    for (const char *name : ToolWindowNames) {
        QToolBar *bar = frame.toolbar(name);
        int row = 0;
        for (const char *other : ToolWindowNames) {
            QToolBar *otherBar = frame.toolbar(other);
            if (otherBar != bar && otherBar->y() < bar->y() && otherBar->x() == 0)
                ++row;
        }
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
        QTest::newRow("hidden float")
            << QByteArray("[ToolbarPositionToolbar_Options]\nRev=3\nVisible=0\nDockedTo=+\n"
                          "FloatLeft=100\nFloatTop=120\n")
            << "Toolbar_Options" << "+" << false << "";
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
        QTEST(placeOf(*frame, bar), "place");
        QTEST(!bar->isHidden(), "visible");
        for (const char *other : ToolWindowNames) {
            if (name != other)
                QCOMPARE(placeOf(*frame, frame->toolbar(other)), "DockTop");
        }
        if (bar->isWindow())
            QCOMPARE(bar->pos(), QPoint(100, 120));
        if (bar->isWindow() && !bar->isHidden()) {
            QFETCH(QString, dockedBack);
            doubleClickHandle(bar);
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
        QVERIFY2(screen.contains(bar->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(bar->x()).arg(bar->y())));
    }

    void floatingPartlyOnScreenStaysWhereItIs()
    {
        TempHome home;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint stored(screen.right() - 10, 40);
        auto frame = startTestFrame(home, "[ToolbarPositionToolbar_Edit]\nRev=3\nDockedTo=+\nFloatLeft=" +
                                          QByteArray::number(stored.x()) + "\nFloatTop=40\n");
        QCOMPARE(frame->toolbar("Toolbar_Edit")->pos(), stored);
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
        QApplication::processEvents();
        QToolBar *file = frame->toolbar("Toolbar_File");
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        QToolBar *windows = frame->toolbar("Toolbar_Windows");
        QToolBar *selection = frame->toolbar("Toolbar_Selection");
        QToolBar *search = frame->toolbar("Toolbar_Search");
        QToolBar *options = frame->toolbar("Toolbar_Options");
        QCOMPARE(windows->y(), selection->y());
        QVERIFY(windows->x() < selection->x());
        QVERIFY(frame->toolBarBreak(windows));
        QCOMPARE(file->y(), search->y());
        QVERIFY(search->x() < options->x() && options->x() < file->x());
        QCOMPARE(placeOf(*frame, edit), "DockLeft");
        QCOMPARE(edit->orientation(), Qt::Vertical);
    }

    void savedKeysInOrder()
    {
        TempHome home;
        auto frame = startTestFrame(home, "[General]\nAutoSaveSettings=1\n");
        QApplication::processEvents();
        const QByteArray sections = dockedSections(*frame, "\n");
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        QVERIFY(edit->x() > 0);
        QVERIFY(sections.contains("[ToolbarPositionToolbar_Edit]\nRev=3\nVisible=1\n"
                                  "DockedTo=DockTop\nLastDock=DockTop\nDockRow=1\nDockPos=" +
                                  QByteArray::number(edit->x()) + "\n"));
        const QByteArray written = closeFrame(home, *frame);
        QVERIFY(written.startsWith("[General]\nAutoSaveSettings=1\n\n[MainWindow]\n"));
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
        QCOMPARE(search->width(), qMax(40, search->minimumSizeHint().width()));
        QVERIFY(search->width() < search->sizeHint().width());
        search->move(230, 240);
        const QByteArray written = closeFrame(home, *frame);
        const qsizetype start = written.indexOf("[ToolbarPositionToolbar_Search]");
        QCOMPARE(written.mid(start, written.indexOf("\n\n", start) - start),
                 "[ToolbarPositionToolbar_Search]\nRev=3\nDockedTo=+\nLastDock=DockLeft\n"
                 "FloatLeft=230\nFloatTop=240\nFloatRightX=" +
                     QByteArray::number(search->width()) +
                     "\nVisible=1\nDockRow=0\nDockPos=0");
    }

    void layoutSurvivesARestart()
    {
        TempHome home;
        QByteArray written;
        {
            auto frame = startTestFrame(home, "");
            frame->addToolBar(Qt::LeftToolBarArea, frame->toolbar("Toolbar_Edit"));
            QToolBar *search = frame->toolbar("Toolbar_Search");
            doubleClickHandle(search);
            QVERIFY(search->isWindow());
            search->move(300, 200);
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
        QVERIFY(!frame->action("MainMenu_Optionen_ToolbarOptionenEinblenden")->isChecked());
        QCOMPARE(placeOf(*frame, frame->toolbar("MainMenu981")), "DockBottom");
        for (const char *name : {"Toolbar_File", "Toolbar_Selection", "Toolbar_Windows"})
            QCOMPARE(placeOf(*frame, frame->toolbar(name)), "DockTop");
        // The floating toolbar still knows where it came from.
        doubleClickHandle(search);
        QApplication::processEvents();
        QCOMPARE(placeOf(*frame, search), "DockTop");
        QCOMPARE(search->y(), frame->toolbar("Toolbar_Windows")->y());
        QVERIFY(search->x() < frame->toolbar("Toolbar_Windows")->x());
        // Saving again without changes writes what was read.
        doubleClickHandle(search);
        search->move(300, 200);
        QCOMPARE(closeFrame(home, *frame), written);
    }

    void doubleClickFloatsAndDocksAgain()
    {
        TempHome home;
        auto frame = startTestFrame(home, "");
        QApplication::processEvents();
        QToolBar *edit = frame->toolbar("Toolbar_Edit");
        const QPoint docked = edit->pos();
        doubleClickHandle(edit);
        QVERIFY(edit->isWindow());
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->windowTitle(), "Edit");
        QVERIFY(!(edit->windowFlags() & Qt::WindowCloseButtonHint));
        doubleClickHandle(edit);
        QVERIFY(!edit->isWindow());
        QApplication::processEvents();
        QCOMPARE(edit->pos(), docked);

        QToolBar *menuBar = frame->toolbar("MainMenu981");
        doubleClickHandle(menuBar);
        QVERIFY(!menuBar->isWindow());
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
        const QPoint place = bar->pos();
        const bool floating = bar->isWindow();
        toggle->trigger();
        QVERIFY(bar->isHidden());
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QApplication::processEvents();
        QVERIFY(bar->isVisible());
        QVERIFY(toggle->isChecked());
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
        for (QAction *toggle : frame->menu("MainMenu_Optionen")->actions().mid(0, 6)) {
            if (toggle->isChecked())
                checked.append(toggle->objectName());
        }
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
                if (!action->isSeparator() && button->objectName() != "MainMenu" &&
                    button->isEnabled())
                    enabled.append(button->objectName());
            }
        }
        QCOMPARE(enabled, (QStringList{"Button_Neu", "Button_Oeffnen", "tbbClose",
                                       "Button_EinstellungenKonfigurieren", "Button_Infos"}));
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestToolbars test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolbars.moc"
