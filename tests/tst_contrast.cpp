#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/ToolbarLayout.h"
#include "dialogs/AboutForm.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/StatisticsForm.h"
#include "document/DocumentStatusBar.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/EditorLook.h"
#include "editor/TRichEdit98.h"
#include "platform/Contrast.h"
#include "text/TextSearch.h"

#include "TempHome.h"
#include "TestFrame.h"

#include <QAccessible>
#include <QAction>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

Q_DECLARE_METATYPE(QPalette)

namespace {

// A dark palette as desktops set one: light text on dark grey. Without a link colour of its
// own it keeps Qt's blue, which is how most dark palettes leave it.
QPalette darkPalette(bool ownLinkColour)
{
    QPalette dark = QApplication::style()->standardPalette();
    const QColor grey(0x35, 0x35, 0x35);
    for (const auto role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, grey);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    if (ownLinkColour)
        dark.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    return dark;
}

// The colour most pixels have: what a text or picture stands on.
QRgb background(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return most;
}

// The contrast of what is drawn in a place of a window: the pixel farthest from the colour
// most pixels have (what the text stands on) against that colour.
double renderedContrast(QWidget *window, const QRect &place)
{
    const QImage image = window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor around = QColor::fromRgb(background(image));
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = qMax(best, contrastRatio(QColor::fromRgb(image.pixel(x, y)), around));
    return best;
}

// The contrast of a text as rendered in its window: the pixels fully inside its letters
// against the colour around them, the first being the farthest from the second.
double renderedTextContrast(QWidget *widget)
{
    // A text on a page of tabs shows while its page does.
    for (QWidget *page = widget; page; page = page->parentWidget()) {
        if (auto *pages = qobject_cast<QTabWidget *>(page->parentWidget()
                                                         ? page->parentWidget()->parentWidget()
                                                         : nullptr)) {
            if (pages->indexOf(page) >= 0)
                pages->setCurrentWidget(page);
        }
    }
    QWidget *window = widget->window();
    return renderedContrast(window, QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

// Where the characters from `from` up to `to` of an editing control are drawn, in its
// window, as the control tells a screen reader.
QRect charactersPlace(const TRichEdit98 &edit, int from, int to)
{
    QWidget *control = edit.focusProxy();
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(control)->textInterface();
    QRect place;
    for (int offset = from; offset < to; ++offset)
        place |= text->characterRect(offset);
    QWidget *window = edit.window();
    return QRect(window->mapFromGlobal(place.topLeft()), place.size());
}

// The share of a picture's edge that stands out from the background by the given ratio. The
// edge is the outermost ring of what is at least half covered; each of its pixels counts by
// its own colour, so that the smoothing of the edge does not count against it.
double pictureEdgeShare(const QImage &picture, const QColor &colour, double ratio)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto clear = [&](int x, int y) {
        return x < 0 || y < 0 || x >= image.width() || y >= image.height()
            || qAlpha(image.pixel(x, y)) < 128;
    };
    int edge = 0;
    int standing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (clear(x, y)
                || !(clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)))
                continue;
            ++edge;
            if (contrastRatio(QColor::fromRgb(image.pixel(x, y)), colour) >= ratio)
                ++standing;
        }
    }
    return edge ? double(standing) / edge : 0;
}

QString describe(const QString &what, double ratio)
{
    return QStringLiteral("%1 (%2:1)").arg(what).arg(ratio, 0, 'f', 2);
}

} // namespace

/// Every text and picture keeps its contrast with what it stands on, in a light palette and
/// in dark ones, measured on the widgets as they are rendered.
class TestContrast : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<TMainForm> m_frame;
    QPalette m_saved;

    void addPalettes()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QApplication::style()->standardPalette();
        QTest::newRow("dark, Qt's link colour") << darkPalette(false);
        QTest::newRow("dark, its own link colour") << darkPalette(true);
    }

    // Texts below 4.5:1, each with its ratio.
    static QStringList unreadable(const QList<QPair<QString, QWidget *>> &texts)
    {
        QStringList failures;
        for (const auto &[what, widget] : texts) {
            const double ratio = renderedTextContrast(widget);
            if (ratio < TextContrast)
                failures.append(describe(what, ratio));
        }
        return failures;
    }

    TMainForm &startFrame()
    {
        m_home = std::make_unique<TempHome>();
        m_frame = startTestFrame(*m_home);
        return *m_frame;
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        m_saved = QApplication::palette();
        // No icon theme: the pictures are the program's own.
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QString());
    }

    void init()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
    }

    void cleanup()
    {
        m_frame.reset();
        m_home.reset();
        QApplication::setPalette(m_saved);
    }

    void toolbarPictures_data() { addPalettes(); }

    void toolbarPictures()
    {
        TMainForm &frame = startFrame();
        const QColor around = QApplication::palette().color(QPalette::Window);
        QStringList failures;
        for (const char *name : ToolWindowNames) {
            if (QByteArray(name) == "MainMenu981")
                continue;
            for (QAction *button : frame.toolbar(name)->actions()) {
                if (button->isSeparator())
                    continue;
                const QImage picture = button->icon().pixmap(16).toImage();
                const double share = pictureEdgeShare(picture, around, PictureContrast);
                if (share < 0.75)
                    failures.append(QStringLiteral("%1 (%2% of its edge at 3:1)")
                                        .arg(button->toolTip())
                                        .arg(qRound(share * 100)));
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
    }

    void readOnlyLock_data() { addPalettes(); }

    // The lock on a read-only document's tab stands out from the tab strip.
    void readOnlyLock()
    {
        TMainForm &frame = startFrame();
        newTestDocument(frame, "text")->MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
        const QTabBar *tabs = frame.pageControl();
        const QImage picture = tabs->tabIcon(tabs->currentIndex()).pixmap(16).toImage();
        const double share = pictureEdgeShare(
            picture, QApplication::palette().color(QPalette::Window), PictureContrast);
        QVERIFY2(share >= 0.75, qPrintable(QStringLiteral("%1% of its edge at 3:1")
                                                .arg(qRound(share * 100))));
    }

    void propertiesValues_data() { addPalettes(); }

    void propertiesValues()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newTestDocument(frame, "one two\nthree");
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        dialog.OnActivate();
        QList<QPair<QString, QWidget *>> texts;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->objectName().startsWith("Label_") || label->objectName() == "FileNameLabel")
                texts.append({label->objectName() + " " + label->text(), label});
        }
        QVERIFY(texts.size() >= 10);
        QStringList failures = unreadable(texts);
        const QColor around = QApplication::palette().color(QPalette::Window);
        const QImage picture = dialog.findChild<QLabel *>("Image1")->pixmap().toImage();
        const double share = pictureEdgeShare(picture, around, PictureContrast);
        if (share < 0.75)
            failures.append(
                QStringLiteral("Image1 (%1% of its edge at 3:1)").arg(qRound(share * 100)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
    }

    void aboutTexts_data() { addPalettes(); }

    void aboutTexts()
    {
        TAboutForm dialog(nullptr);
        dialog.show();
        QList<QPair<QString, QWidget *>> texts;
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            // The name's shadows lie under it as decoration; the name itself is measured.
            if (!label->text().isEmpty() && label->pixmap().isNull()
                && label->objectName() != "NameShadow")
                texts.append({label->objectName() + " " + label->text(), label});
        }
        const QStringList failures = unreadable(texts);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
        QVERIFY(!dialog.findChildren<LinkLabel *>().isEmpty());
    }

    void editorTexts_data() { addPalettes(); }

    // The text of a document, a link, a selection, the line of the caret, a search's hit and
    // the line numbers, each where the editing control draws it. The document is made in another
    // palette: the control follows the change.
    void editorTexts()
    {
        const QPalette tested = QApplication::palette();
        const bool light = tested.color(QPalette::Base).lightness() > 128;
        QApplication::setPalette(light ? darkPalette(true)
                                       : QApplication::style()->standardPalette());
        m_home = std::make_unique<TempHome>();
        m_frame = startTestFrame(*m_home, "[General]\nAutoUrlDetection=1\n"
                                          "[View]\nLineNumbers=1\nHighlightCurrentLine=1\n");
        const QString text = "plain words here\nsee https://example.org/page now\n"
                             "chosen words here\nmarked words\n";
        TMainChildForm *document = newTestDocument(*m_frame, text);
        // The widgets hear of a new palette by posted events.
        QApplication::setPalette(tested);
        QCoreApplication::processEvents();
        m_frame->resize(600, 400);
        document->parentWidget()->showMaximized();
        TRichEdit98 &edit = *document->richEdit();
        const int selected = int(text.indexOf("chosen"));
        edit.setSelStart(selected);
        edit.setSelLength(6);
        const int link = int(text.indexOf("https"));
        const int after = int(text.indexOf("words here\n", selected));
        const int hit = int(text.indexOf("marked"));
        SearchRequest marked;
        marked.text = "marked";
        marked.matchCase = true;
        edit.markHits(marked);
        QCoreApplication::processEvents();
        QWidget *window = edit.window();
        const QRect firstLine = charactersPlace(edit, 0, 5);
        QVERIFY(edit.look().lineNumberWidth() > 0);
        const QList<QPair<QString, QRect>> places{
            {"text", firstLine},
            {"link", charactersPlace(edit, link, link + 19)},
            {"selected text", charactersPlace(edit, selected, selected + 6)},
            {"text on the caret's line", charactersPlace(edit, after, after + 5)},
            {"a search's hit", charactersPlace(edit, hit, hit + 6)},
            {"line number",
             QRect(edit.mapTo(window, QPoint(0, firstLine.top() - edit.mapTo(window, QPoint()).y())),
                   QSize(edit.look().lineNumberWidth(), firstLine.height()))},
        };
        QStringList failures;
        for (const auto &[what, place] : places) {
            QVERIFY2(place.isValid(), qPrintable(what));
            const double ratio = renderedContrast(window, place);
            if (ratio < TextContrast)
                failures.append(describe(what, ratio));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
        // The text stands on the palette's own background, not on the one it was made in.
        const QImage plain = window->grab(firstLine).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QColor::fromRgb(background(plain)), tested.color(QPalette::Base));
    }

    void printedText_data() { addPalettes(); }

    // What a document prints is dark on the white paper, whatever the screen shows.
    void printedText()
    {
        TRichEdit98 edit;
        edit.buffer().setText("printed words\n");
        QTemporaryDir out;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("page.pdf"));
        edit.print(printer, {{"1 - page", 1}}, {}, [](const PrintProgress &) { return true; });
        QProcess render;
        render.start("pdftoppm", {"-r", "72", "-png", "-singlefile", printer.outputFileName(),
                                  out.filePath("page")});
        QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
        const QImage page(out.filePath("page.png"));
        QVERIFY(!page.isNull());
        QCOMPARE(QColor::fromRgb(background(page.convertToFormat(QImage::Format_RGB32))),
                 QColor(Qt::white));
        QLabel shown;
        shown.setPixmap(QPixmap::fromImage(page));
        shown.resize(page.size());
        const double ratio = renderedContrast(&shown, shown.rect());
        QVERIFY2(ratio >= TextContrast, qPrintable(describe("printed text", ratio)));
    }

    void statusBar_data() { addPalettes(); }

    void statusBar()
    {
        TMainForm &frame = startFrame();
        TMainChildForm *document = newTestDocument(frame, "text");
        QList<QPair<QString, QWidget *>> texts;
        for (int i = 0; i < 4; ++i) {
            if (!document->statusBar()->panel(i)->text().isEmpty())
                texts.append({document->statusBar()->panel(i)->text(), document->statusBar()->panel(i)});
        }
        QVERIFY(!texts.isEmpty());
        const QStringList failures = unreadable(texts);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
    }
};

int main(int argc, char *argv[])
{
    QuillnoteApplication application(argc, argv);
    TestContrast test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_contrast.moc"
