/*
 * Draws toolbar icons with Qt's theme lookup pointed at an empty folder, and once with a tiny
 * theme written to a temporary one, and compares the resulting pixels. init resets the lookup
 * before each test function, so the theme set in one test can't reach another. Both temporary
 * folders live as long as the test object and are checked once before the tests run.
 */
#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "app/ToolbarIcons.h"
#include "app/ToolbarLayout.h"

#include "TempHome.h"
#include "TestFrame.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// An icon can be non-null and still draw nothing, so one pixel with alpha above 0 is asked for; an
// empty image gives false.
bool hasVisiblePixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// One fixed format for all pictures, because QImage's comparison counts a different format as a
// difference.
QImage pictureOf(const QIcon &icon, int size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_nothing.isValid());
        QVERIFY(m_theme.isValid());
    }

    // A desktop without an icon theme: nothing is found anywhere Qt looks.
    void init()
    {
        QIcon::setThemeSearchPaths({m_nothing.path()});
        QIcon::setFallbackSearchPaths({m_nothing.path()});
        QIcon::setThemeName(QString());
    }

    void buttonsDrawnWithoutTheme()
    {
        TempHome home;
        auto frame = startTestFrame(home);

        QList<QPair<QString, QImage>> pictures;
        for (const char *barName : ToolWindowNames) {
            // This name is left out of the loop, and so out of the count of 22 below.
            if (QByteArray(barName) == "MainMenu981")
                continue;
            const QToolBar *bar = frame->toolbar(barName);
            QVERIFY2(bar, barName);
            for (QAction *button : bar->actions()) {
                if (button->isSeparator())
                    continue;
                const QString name = button->toolTip();
                const QIcon icon = button->icon();
                QVERIFY2(!icon.isNull(), qPrintable(name));
                for (int size : {16, 32}) {
                    const QImage image = pictureOf(icon, size);
                    // QIcon may hand back a smaller picture than was asked for, so the size is
                    // checked as well.
                    QCOMPARE(image.size(), QSize(size, size));
                    QVERIFY2(hasVisiblePixel(image), qPrintable(name));
                }
                pictures.append({name, pictureOf(icon, 16)});
            }
        }
        // Guards the comparison below, which would pass on an empty list; 22 pictures make 231
        // pairs.
        QCOMPARE(pictures.size(), 22);
        for (qsizetype i = 0; i < pictures.size(); ++i)
            for (qsizetype j = i + 1; j < pictures.size(); ++j)
                QVERIFY2(pictures[i].second != pictures[j].second,
                         qPrintable(pictures[i].first + " looks like " + pictures[j].first));

        QVERIFY(!frame->windowIcon().isNull());
        QVERIFY(hasVisiblePixel(pictureOf(frame->windowIcon(), 16)));
    }

    void unknownNameGetsNeutralSquare()
    {
        const QImage unknown = pictureOf(toolbarIcon("no-such-icon"), 16);
        QVERIFY(hasVisiblePixel(unknown));
        QCOMPARE(pictureOf(toolbarIcon("another-unknown-icon"), 16), unknown);
        QVERIFY(pictureOf(toolbarIcon("edit-cut"), 16) != unknown);
    }

    // Where the desktop has a theme, its pictures win over ours; what it lacks is still drawn.
    void themePictureWins()
    {
        QDir root(m_theme.path());
        QVERIFY(root.mkpath("quilltest/16x16/actions"));
        QFile index(root.filePath("quilltest/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=quilltest\nDirectories=16x16/actions\n\n"
                    "[16x16/actions]\nSize=16\nType=Fixed\n");
        // Closed here so that the index is on disk before Qt reads the theme.
        index.close();
        QImage themed(16, 16, QImage::Format_ARGB32);
        themed.fill(Qt::magenta);
        QVERIFY(themed.save(root.filePath("quilltest/16x16/actions/edit-cut.png")));

        // Taken before the theme is switched on: the picture to expect for a name the theme lacks.
        const QImage drawnCopy = pictureOf(toolbarIcon("edit-copy"), 16);
        QIcon::setThemeSearchPaths({m_theme.path()});
        QIcon::setThemeName("quilltest");

        QCOMPARE(pictureOf(toolbarIcon("edit-cut"), 16).pixel(8, 8), QColor(Qt::magenta).rgba());
        QCOMPARE(pictureOf(toolbarIcon("edit-copy"), 16), drawnCopy);
    }

private:
    QTemporaryDir m_nothing;
    QTemporaryDir m_theme;
};

int main(int argc, char *argv[])
{
    // Made before the tests run, since widgets and pixmaps need an application object.
    QuillnoteApplication application(argc, argv);
    TestIcons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icons.moc"
