/*
 * Opens a real main window with documents, acts on it as a user would and compares what the
 * commands then look like. A row carries its steps as a function, which runs on a fresh Desk.
 * statesOf() then reads menu items, pop-up items and toolbar buttons from the widgets into one
 * line of text, and expected() builds the matching line from short texts, both in the order of the
 * Commands table. A second test runs the window commands from menu and toolbar and judges the
 * layout by geometry. The application object must exist before a Desk is made, so main() creates
 * it first.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "document/MainChildForm.h"
#include "editor/TRichEdit98.h"
#include "document/TextDocument.h"

#include "ScriptedPrompter.h"
#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Every command with its menu item (in the menu bar as merged), its pop-up item and its
// toolbar button, as the command-state, lifecycle, window and toolbar tables give them.
struct Elements
{
    const char *command;
    const char *menuItem;
    // Null, here and for the button, where the command has no such element; its place in the state
    // text is then ".".
    const char *popupItem;
    const char *button;
};

// A new command needs a row here and a state in the texts below, NoDocument included; expected()
// writes "?" for one it finds no state for. The order of the rows is the order in both compared
// texts.
const Elements Commands[] = {
    {"Save", "MainMenu_Datei_Speichern", nullptr, "Button_Speichern"},
    {"Undo", "MainMenu_Bearbeiten_Rueckgaengig", "PopupMenu_Rueckgaengig", "Button_Rueckgaengig"},
    {"Redo", "MainMenu_Bearbeiten_Wiederherstellen", nullptr, "Button_Wiederherstellen"},
    {"Cut", "MainMenu_Bearbeiten_Ausschneiden", "PopupMenu_Ausschneiden", "Button_Ausschneiden"},
    {"Copy", "MainMenu_Bearbeiten_Kopieren", "PopupMenu_Kopieren", "Button_Kopieren"},
    {"Delete", "MainMenu_Bearbeiten_Loeschen", "PopupMenu_Loeschen", "Button_Loeschen"},
    {"Upper", "MainMenu_Markierung_InGrobuchstabenUmwandeln", nullptr, "Button_Grossbuchstaben"},
    {"Lower", "MainMenu_Markierung_InKleinbuchstabenUmwandeln", nullptr, "Button_Kleinbuchstaben"},
    {"Paste", "MainMenu_Bearbeiten_Einfuegen", "PopupMenu_Einfuegen", "Button_Einfuegen"},
    {"Print", "MainMenu_Datei_Drucken", nullptr, "Button_Drucken"},
    {"Unselect", "MainMenu_Markierung_NichtsMarkieren", nullptr, "Button_NichtsMarkieren"},
    {"SelectAll", "MainMenu_Markierung_AllesMarkieren", "PopupMenu_AllesMarkieren",
     "Button_AllesMarkieren"},
    {"Find", "MainMenu_Suchen_Suchen", nullptr, "Button_Suchen"},
    {"Again", "MainMenu_Suchen_Weitersuchen", nullptr, "Button_Weitersuchen"},
    {"TileH", "MainMenu_Fenster_Laengsteilen", nullptr, "Button_Laengsteilen"},
    {"TileV", "MainMenu_Fenster_Querteilen", nullptr, "Button_Querteilen"},
    {"Cascade", "MainMenu_Fenster_Ueberlappen", nullptr, "Button_Ueberlappen"},
    {"Arrange", "MainMenu_Fenster_SymboleAnordnen", nullptr, nullptr},
    {"Previous", "MainMenu_Fenster_Vorheriges", nullptr, nullptr},
    {"Next", "MainMenu_Fenster_Naechstes", nullptr, nullptr},
    {"New", "MainMenu_Datei_Neu", nullptr, "Button_Neu"},
    {"Open", "MainMenu_Datei_Oeffnen", nullptr, "Button_Oeffnen"},
    {"SaveAs", "MainMenu_Datei_SpeichernUnter", nullptr, nullptr},
    {"Close", "MainMenu_Datei_Schliessen", "Close1", nullptr},
    {"CloseAll", "MainMenu_Datei_AlleSchliessen", nullptr, nullptr},
    {"Properties", "MainMenu_Datei_Statistik", "Properties1", nullptr},
    {"PrintSetup", "MainMenu_Datei_DruckerEinrichten", nullptr, nullptr},
    {"Exit", "MainMenu_Datei_Beenden", nullptr, "tbbClose"},
    {"ReadOnly", "MainMenu_Bearbeiten_NurLesenZulassen", nullptr, nullptr},
    {"Wrap", "MainMenu_Bearbeiten_ZeilenUmbrechen", nullptr, nullptr},
    {"Time", "MainMenu_Bearbeiten_DatumUhrzeitEinfuegen", nullptr, nullptr},
    {"Date", "Date1", nullptr, nullptr},
    {"FileName", "MainMenu_Bearbeiten_DateinameEinfuegen", nullptr, nullptr},
    {"Preferences", "MainMenu_Optionen_EinstellungenKonfigurieren", nullptr,
     "Button_EinstellungenKonfigurieren"},
    {"About", "MainMenu_Hilfe_Infos", nullptr, "Button_Infos"},
};

// One element's state: "+" enabled, "-" disabled, "h" in a hidden menu, "." not there.
QChar state(const QAction *action, bool shown = true)
{
    // Asked first, so an element that is not there gives "." even when its menu is hidden. A
    // hidden menu in turn masks whether the item is enabled.
    if (!action)
        return '.';
    if (!shown)
        return 'h';
    return action->isEnabled() ? '+' : '-';
}

// The item as the menu bar holds it, with the menu it stands in.
QAction *menuItem(const TMainForm &frame, const char *name, QAction **inMenu = nullptr)
{
    for (QAction *menu : frame.findChild<QMenuBar *>("MainMenu")->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *item : menu->menu()->actions()) {
            if (item->objectName() == QLatin1String(name)) {
                // Hands back the menu bar's entry, whose visibility tells whether the menu is
                // hidden. It is written only when the item is found, so the caller sets it to null
                // before.
                if (inMenu)
                    *inMenu = menu;
                return item;
            }
        }
    }
    return nullptr;
}

QChar menuItemState(const TMainForm &frame, const char *name)
{
    QAction *menu = nullptr;
    const QAction *item = name ? menuItem(frame, name, &menu) : nullptr;
    return state(item, !menu || menu->isVisible());
}

QChar popupItemState(const TMainForm &frame, const char *name)
{
    const TMainChildForm *document = frame.activeDocument();
    if (!name || !document)
        return '.';
    for (const QAction *item : document->popupMenu()->actions()) {
        if (item->objectName() == QLatin1String(name))
            return state(item);
    }
    return '.';
}

// Searches the toolbars one by one, so a button of the same name elsewhere in the window is not
// taken.
QToolButton *button(const TMainForm &frame, const char *name)
{
    for (const QToolBar *bar : frame.findChildren<QToolBar *>()) {
        if (auto *button = bar->findChild<QToolButton *>(QLatin1String(name)))
            return button;
    }
    return nullptr;
}

// What the user sees: the button itself, not the action behind it.
QChar buttonState(const TMainForm &frame, const char *name)
{
    const QToolButton *found = name ? button(frame, name) : nullptr;
    // There is no "h" here. isEnabled() of a widget is also false when a widget around it is
    // disabled, which the action alone would not show.
    return found ? (found->isEnabled() ? '+' : '-') : '.';
}

// How the document windows lie in the document area.
QString arrangement(const QMdiArea &area)
{
    const QRect whole = area.viewport()->rect();
    QList<QRect> open;
    QList<QRect> icons;
    // Creation order keeps the result independent of which window is in front. As soon as one
    // window is minimised, the icons alone are judged.
    for (const QMdiSubWindow *window : area.subWindowList(QMdiArea::CreationOrder))
        (window->isMinimized() ? icons : open).append(window->geometry());
    if (!icons.isEmpty()) {
        int left = -1;
        for (const QRect &icon : icons) {
            // Each icon must rest on the lower edge and lie to the right of the one before;
            // starting from -1 lets the first stand at 0.
            if (icon.bottom() != whole.bottom() || icon.left() <= left)
                return QStringLiteral("icons elsewhere");
            left = icon.left();
        }
        return QStringLiteral("icons along the bottom");
    }
    // With bands set, each window must span the full width and begin where the last one ended. In
    // an area 300 high three bands cover 0 to 99, 100 to 199 and 200 to 299; QRect::bottom() is
    // the last row inside, so adding 1 gives 100, 200 and 300. The final 300 has to equal the
    // height, or a gap remains. Without bands the same holds from left to right.
    const auto tiled = [&](bool bands) {
        int next = 0;
        for (const QRect &rect : open) {
            const bool across = bands ? rect.left() == 0 && rect.width() == whole.width()
                                      : rect.top() == 0 && rect.height() == whole.height();
            if (!across || (bands ? rect.top() : rect.left()) != next)
                return false;
            next = bands ? rect.bottom() + 1 : rect.right() + 1;
        }
        return next == (bands ? whole.height() : whole.width());
    };
    if (tiled(true))
        return QStringLiteral("bands");
    if (tiled(false))
        return QStringLiteral("columns");
    for (qsizetype i = 1; i < open.size(); ++i) {
        // A cascade steps right and down from window to window while neighbours still overlap.
        // With fewer than two windows there is no step to check and the answer is "cascade".
        const QPoint step = open[i].topLeft() - open[i - 1].topLeft();
        if (step.x() <= 0 || step.y() <= 0 || !open[i].intersects(open[i - 1]))
            return QStringLiteral("overlapping at random");
    }
    return QStringLiteral("cascade");
}

// "Save -.- Undo +++ ...": menu item, pop-up item and button of every command.
QString statesOf(const TMainForm &frame)
{
    QStringList states;
    for (const Elements &command : Commands) {
        states.append(QStringLiteral("%1 %2%3%4")
                          .arg(QLatin1String(command.command))
                          .arg(menuItemState(frame, command.menuItem))
                          .arg(popupItemState(frame, command.popupItem))
                          .arg(buttonState(frame, command.button)));
    }
    return states.join(' ');
}

/// The frame and documents a row works on.
struct Desk
{
    // Declared before the frame because the frame is started with it; members are destroyed in
    // reverse order, so it also outlives the frame.
    TempHome home;
    std::unique_ptr<TMainForm> frame = startTestFrame(home);
    ScriptedPrompter prompts;

    TRichEdit98 *edit() const { return frame->activeDocument()->richEdit(); }

    // The control reports its changes when it paints.
    void settle() const
    {
        // After the last document was closed there is nothing to repaint. Repainting comes first,
        // so that events posted by it are delivered in the same call below.
        if (TMainChildForm *document = frame->activeDocument())
            document->richEdit()->repaintNow();
        QCoreApplication::processEvents();
    }

    TMainChildForm *newDocument(const QString &text)
    {
        TMainChildForm *document = newTestDocument(*frame, text);
        settle();
        return document;
    }

    TMainChildForm *openFile(const QByteArray &content)
    {
        // The file name is fixed: a second call on one Desk would overwrite the first file.
        const QString path = home.writeFile(home.workFolder() + "/file.txt", content);
        frame->OpenDocumentFile(path);
        settle();
        return frame->activeDocument();
    }

    void select(qint64 start, qint64 length)
    {
        // The length counts from the start, so the start is set first. A length of 0 takes the
        // selection away.
        edit()->setSelStart(start);
        edit()->setSelLength(length);
        settle();
    }

    void type(const QString &text)
    {
        // The keys go to the widget that holds the focus for the control. Typed text replaces a
        // selection, so the rows type before they select.
        QTest::keyClicks(edit()->focusProxy(), text);
        settle();
    }

    void run(TMainChildForm *document, const char *item)
    {
        // The item may close the document, so nothing after this line may use the pointer;
        // settle() asks the frame for the active one instead.
        document->action(QLatin1String(item))->trigger();
        settle();
    }

    void activate(TMainChildForm *document)
    {
        // As a click on its tab does.
        for (int i = 0; i < frame->pageControl()->count(); ++i) {
            if (frame->pageControl()->tabData(i).toInt() == document->tag())
                frame->pageControl()->setCurrentIndex(i);
        }
        settle();
    }

    void closePopup(TMainChildForm *document)
    {
        // Sends the signal alone, without showing the menu, so what is connected to its closing
        // runs without a mouse or a screen position.
        QMetaObject::invokeMethod(document->popupMenu(), "aboutToHide");
        settle();
    }
};

using Steps = std::function<void(Desk &)>;

// Texts of the states every row shares.
const QString Frame =
    "New +.+ Open +.+ SaveAs +.. Close ++. CloseAll +.. Properties ++. PrintSetup +.. "
    "Exit +.+ ReadOnly +.. Wrap +.. Time +.. Date +.. FileName +.. Preferences +.+ About +.+";
// Read as menu item, pop-up item, button: "+.+" is enabled in menu and toolbar and not in the
// pop-up at all.
const QString WindowMenu = "TileH +.+ TileV +.+ Cascade +.+ Arrange +.. Previous +.. Next +..";
// Holds whatever the selection and read-only state, but only with a document open; NoDocument
// therefore has its own full text.
const QString Always = "Print +.+ Unselect +.+ SelectAll +++ Find +.+ Again +.+";

// Without documents only the frame's own commands work; the Window menu is hidden.
const QString NoDocument =
    "Save ..- Undo ..- Redo ..- Cut ..- Copy ..- Delete ..- Upper ..- Lower ..- Paste ..- "
    "Print ..- Unselect ..- SelectAll ..- Find ..- Again ..- TileH h.- TileV h.- Cascade h.- "
    "Arrange h.. Previous h.. Next h.. New +.+ Open +.+ SaveAs ... Close ... CloseAll ... "
    "Properties ... PrintSetup ... Exit +.+ ReadOnly ... Wrap ... Time ... Date ... "
    "FileName ... Preferences +.+ About +.+";

// The commands of a row in table order, the shared ones added.
QString expected(const QString &editing)
{
    QHash<QString, QString> states;
    // The row's text comes first and later words replace earlier ones of the same name, so a row
    // cannot override a shared command. SkipEmptyParts lets doubled blanks pass without shifting
    // the pairs.
    const QStringList words = (editing + ' ' + Always + ' ' + WindowMenu + ' ' + Frame)
                                  .split(' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        states.insert(words[i], words[i + 1]);
    QStringList ordered;
    for (const Elements &command : Commands) {
        const QString name = QLatin1String(command.command);
        // "?" is no state that statesOf() writes, so a forgotten command makes the row fail and
        // shows which one.
        ordered.append(name + ' ' + states.value(name, "?"));
    }
    return ordered.join(' ');
}

} // namespace

// Lets a std::function stand in a test table column and be fetched again.
Q_DECLARE_METATYPE(Steps)

/// The enabled state of every command, in its menu item, pop-up item and toolbar button
/// together, after each thing that changes them; and what each element of a command runs.
class TestCommandState : public QObject
{
    Q_OBJECT

private slots:
    void commandStates_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("states");

        QTest::newRow("no document") << Steps([](Desk &) {})
                                     << NoDocument;
        QTest::newRow("new document")
            << Steps([](Desk &desk) { desk.newDocument("alpha beta"); })
            << expected("Save -.- Undo --- Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                        "Lower -.- Paste +++");
        QTest::newRow("selection") << Steps([](Desk &desk) {
            desk.newDocument("alpha beta");
            desk.select(6, 4);
        }) << expected("Save -.- Undo --- Redo -.- Cut +++ Copy +++ Delete +++ Upper +.+ "
                       "Lower +.+ Paste +++");
        QTest::newRow("selection gone") << Steps([](Desk &desk) {
            desk.newDocument("alpha beta");
            desk.select(6, 4);
            desk.select(2, 0);
        }) << expected("Save -.- Undo --- Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        QTest::newRow("modified") << Steps([](Desk &desk) {
            desk.openFile("alpha beta");
            desk.type("x");
        }) << expected("Save +.+ Undo +++ Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        // Undoing the only change makes the text equal to the file again, so Save goes off as well
        // while Redo comes on.
        QTest::newRow("undone") << Steps([](Desk &desk) {
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            desk.run(document, "MainMenu_Bearbeiten_Rueckgaengig");
        }) << expected("Save -.- Undo --- Redo +.+ Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        QTest::newRow("saved") << Steps([](Desk &desk) {
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            desk.run(document, "MainMenu_Datei_Speichern");
        }) << expected("Save -.- Undo +++ Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        // Save stays on because the typed "x" is still unsaved. Undo, Paste and the commands for
        // the selection go off, Copy among them, although five characters are selected.
        QTest::newRow("read-only on") << Steps([](Desk &desk) {
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            desk.select(0, 5);
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
        }) << expected("Save +.+ Undo --- Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste ---");
        QTest::newRow("read-only, selection changed") << Steps([](Desk &desk) {
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
            desk.select(0, 5);
        }) << expected("Save -.- Undo --- Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste ---");
        QTest::newRow("read-only off") << Steps([](Desk &desk) {
            // With the clipboard empty Paste still comes back in all three places: turning
            // read-only off does not ask the clipboard. Cut and the others return because of the
            // selection made in between.
            QGuiApplication::clipboard()->clear();
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
            desk.select(0, 5);
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
        }) << expected("Save +.+ Undo +++ Redo -.- Cut +++ Copy +++ Delete +++ Upper +.+ "
                       "Lower +.+ Paste +++");
        // The pop-up follows the control and the clipboard when it closes, read-only or not
        // (a read-only control cannot undo).
        QTest::newRow("pop-up closed, read-only, empty clipboard") << Steps([](Desk &desk) {
            // An empty clipboard keeps Paste off in the pop-up. Closing it lets the pop-up's Cut,
            // Copy and Delete follow the selection again, while menu and button stay off under
            // read-only: "-+-".
            QGuiApplication::clipboard()->clear();
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            desk.select(0, 5);
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
            desk.closePopup(document);
        }) << expected("Save +.+ Undo --- Redo -.- Cut -+- Copy -+- Delete -+- Upper -.- "
                       "Lower -.- Paste ---");
        QTest::newRow("pop-up closed, clipboard emptied") << Steps([](Desk &desk) {
            QGuiApplication::clipboard()->setText("text");
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            // Read-only on and off again turns Paste on in all three places. Once the clipboard is
            // cleared, closing the pop-up takes back the pop-up item alone: "+-+".
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
            desk.run(document, "MainMenu_Bearbeiten_NurLesenZulassen");
            QGuiApplication::clipboard()->clear();
            desk.closePopup(document);
        }) << expected("Save +.+ Undo +++ Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +-+");
        QTest::newRow("pop-up closed, nothing to undo or cut") << Steps([](Desk &desk) {
            QGuiApplication::clipboard()->setText("text");
            TMainChildForm *document = desk.newDocument("alpha beta");
            desk.closePopup(document);
        }) << expected("Save -.- Undo --- Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        // Activation refreshes Save and the selection's commands; Undo and Redo keep their
        // buttons until the text changes.
        QTest::newRow("switching to an unchanged document") << Steps([](Desk &desk) {
            // Ends with "Undo --+": the menu and pop-up items show the unchanged document, while
            // the toolbar button still shows the one typed in before.
            TMainChildForm *unchanged = desk.newDocument("one");
            desk.openFile("alpha beta");
            desk.type("x");
            desk.select(0, 3);
            desk.activate(unchanged);
        }) << expected("Save -.- Undo --+ Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        QTest::newRow("switching back") << Steps([](Desk &desk) {
            TMainChildForm *unchanged = desk.newDocument("one");
            TMainChildForm *changed = desk.openFile("alpha beta");
            desk.type("x");
            desk.select(0, 3);
            desk.activate(unchanged);
            desk.activate(changed);
        }) << expected("Save +.+ Undo +++ Redo -.- Cut +++ Copy +++ Delete +++ Upper +.+ "
                       "Lower +.+ Paste +++");
        QTest::newRow("closing one of two") << Steps([](Desk &desk) {
            desk.newDocument("one");
            TMainChildForm *second = desk.newDocument("two");
            desk.select(0, 3);
            desk.run(second, "MainMenu_Datei_Schliessen");
        }) << expected("Save -.- Undo --- Redo -.- Cut --- Copy --- Delete --- Upper -.- "
                       "Lower -.- Paste +++");
        QTest::newRow("closing the last document") << Steps([](Desk &desk) {
            TMainChildForm *document = desk.openFile("alpha beta");
            desk.type("x");
            desk.select(0, 3);
            // Queued before the close, because the question about the unsaved change comes up
            // while the command runs.
            desk.prompts.answer(PromptButton::No);
            desk.run(document, "MainMenu_Datei_Schliessen");
        }) << NoDocument;
    }

    void commandStates()
    {
        QFETCH(Steps, steps);
        // A new window for each row, but the clipboard belongs to the application and carries
        // over; the rows that close the pop-up therefore set it themselves.
        Desk desk;
        steps(desk);
        // Waits, with events running, until the list of documents and the tabs agree, since a
        // close may finish after its command returns.
        QTRY_VERIFY(desk.frame->documents().size() == desk.frame->pageControl()->count());
        QTEST(statesOf(*desk.frame), "states");
        QVERIFY(desk.prompts.allAnswered());
    }

    // The window commands from each of their elements, over three documents created in turn.
    void windowCommands_data()
    {
        QTest::addColumn<QString>("element");
        // Left empty where a command only changes the active document; the layout is then not
        // compared.
        QTest::addColumn<QString>("arrangement");
        QTest::addColumn<QString>("active");

        QTest::newRow("Tile Horizontally, menu item")
            << "MainMenu_Fenster_Laengsteilen" << "bands" << "third";
        QTest::newRow("Tile Horizontally, button") << "Button_Laengsteilen" << "bands" << "third";
        QTest::newRow("Tile Vertically, menu item")
            << "MainMenu_Fenster_Querteilen" << "columns" << "third";
        QTest::newRow("Tile Vertically, button") << "Button_Querteilen" << "columns" << "third";
        QTest::newRow("Cascade, menu item") << "MainMenu_Fenster_Ueberlappen" << "cascade"
                                            << "third";
        QTest::newRow("Cascade, button") << "Button_Ueberlappen" << "cascade" << "third";
        // The first two minimised somewhere else before.
        QTest::newRow("Arrange Icons, menu item")
            << "MainMenu_Fenster_SymboleAnordnen" << "icons along the bottom" << "third";
        // Created in turn, they stand third, second, first from the front: Previous brings
        // the one at the back, Next the one behind the active one.
        QTest::newRow("Previous, menu item") << "MainMenu_Fenster_Vorheriges" << "" << "first";
        QTest::newRow("Next, menu item") << "MainMenu_Fenster_Naechstes" << "" << "second";
    }

    void windowCommands()
    {
        QFETCH(QString, element);
        Desk desk;
        desk.frame->resize(800, 600);
        for (const char *name : {"first", "second", "third"})
            desk.newDocument(QLatin1String(name))->document()->setPath(QLatin1String(name));
        QMdiArea *area = desk.frame->mdiArea();
        if (element == "MainMenu_Fenster_SymboleAnordnen") {
            const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
            for (int i = 0; i < 2; ++i) {
                windows[i]->showMinimized();
                // The icons are put at y 10, away from the lower edge, so the check can pass only
                // if the command moves them.
                windows[i]->move(40 * i, 10);
            }
            // Minimising can make another window active; the third is activated again, as the row
            // expects it to stay so.
            area->setActiveSubWindow(windows[2]);
        }

        const QByteArray name = element.toLatin1();
        if (element.startsWith("Button_")) {
            QToolButton *clicked = button(*desk.frame, name);
            QVERIFY(clicked && clicked->isEnabled());
            clicked->click();
        } else {
            QAction *item = menuItem(*desk.frame, name);
            QVERIFY(item && item->isEnabled());
            item->trigger();
        }
        desk.settle();

        QFETCH(QString, arrangement);
        // The fetched variable hides the function of the same name, hence the "::" in the call.
        if (!arrangement.isEmpty())
            QCOMPARE(::arrangement(*area), arrangement);
        QTEST(desk.frame->activeDocument()->caption(), "active");
        QCOMPARE(desk.frame->pageControl()->tabText(desk.frame->pageControl()->currentIndex()),
                 desk.frame->activeDocument()->caption());
    }
};

// QTEST_MAIN would create a plain QApplication; the window is tested here under the program's own
// application object instead, which has to stand before the first widget is made.
int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestCommandState test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandstate.moc"
