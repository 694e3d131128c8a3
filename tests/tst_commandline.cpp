#include "app/CommandLine.h"

#include <QSet>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void rejoin_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");

        QTest::newRow("fragments joined with one blank")
            << QStringList{"/Old Notes/a b.txt"} << QStringList{"/Old", "Notes/a", "b.txt"}
            << QStringList{"/Old Notes/a b.txt"};
        QTest::newRow("fragments joined directly")
            << QStringList{"ab.txt"} << QStringList{"a", "b.txt"} << QStringList{"ab.txt"};
        QTest::newRow("two blanks in a row")
            << QStringList{"a  b.txt"} << QStringList{"a", "b.txt"} << QStringList{"a  b.txt"};
        QTest::newRow("three blanks in a row are not found")
            << QStringList{"a   b.txt"} << QStringList{"a", "b.txt"} << QStringList{};
        QTest::newRow("quoted argument with blanks")
            << QStringList{"my notes.txt"} << QStringList{"my notes.txt"}
            << QStringList{"my notes.txt"};
        QTest::newRow("existing file between two fragments")
            << QStringList{"x.txt", "my long.txt"} << QStringList{"my", "x.txt", "long.txt"}
            << QStringList{"x.txt", "my long.txt"};
        QTest::newRow("a folder is a fragment")
            << QStringList{"docs x.txt"} << QStringList{"docs", "x.txt"}
            << QStringList{"docs x.txt"};
        QTest::newRow("several files in order")
            << QStringList{"one.txt", "two.txt"} << QStringList{"two.txt", "one.txt"}
            << QStringList{"two.txt", "one.txt"};
        QTest::newRow("names that never match are dropped")
            << QStringList{"other.txt"} << QStringList{"foo", "bar"} << QStringList{};
        QTest::newRow("fragment ends trimmed of blanks and control characters")
            << QStringList{"foo bar.txt"} << QStringList{"\tfoo ", "bar.txt"}
            << QStringList{"foo bar.txt"};
        QTest::newRow("pending fragment cleared after a join")
            << QStringList{"a b.txt", "c.txt"} << QStringList{"a", "b.txt", "c.txt"}
            << QStringList{"a b.txt", "c.txt"};
        QTest::newRow("no arguments") << QStringList{"a.txt"} << QStringList{} << QStringList{};
    }

    void rejoin()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        const QSet<QString> existing(files.begin(), files.end());
        const auto isFile = [&](const QString &name) { return existing.contains(name); };
        QCOMPARE(rejoinCommandLine(arguments, isFile), opened);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
