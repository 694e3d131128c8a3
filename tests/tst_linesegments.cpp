#include "text/LineSegments.h"

#include <QByteArray>
#include <QTest>

namespace {

QByteArray stylesOf(QByteArrayView text)
{
    QByteArray styles(text.size(), Qt::Uninitialized);
    LineSegments::styleRuns(text, styles.data());
    return styles;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

class TestLineSegments : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("words") << QByteArray("the quick  brown fox\tjumps");
        QTest::newRow("one long word") << QByteArray(100, 'x');
        QTest::newRow("long run of spaces") << QByteArray("a") + QByteArray(40, ' ') + "b";
        QTest::newRow("link") << QByteArray("see http://example.org/docs/page1234567.html now");
        QTest::newRow("characters of several bytes")
            << QByteArray("\xc3\xa4\xc3\xb6\xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80").repeated(6);
        QTest::newRow("breaks") << QByteArray("ab\r\ncd\n\nef  \n  gh");
    }

    // Pieces of one style stay short enough for Scintilla to keep their measurements, hold
    // words or spaces alone, never cut a character, and two side by side differ.
    void pieces()
    {
        QFETCH(QByteArray, text);
        const QByteArray styles = stylesOf(text);
        qsizetype start = 0;
        for (qsizetype i = 1; i <= text.size(); ++i) {
            if (i < text.size() && styles[i] == styles[i - 1])
                continue;
            QVERIFY2(i - start < 30, qPrintable(QString("piece at %1 is %2 bytes").arg(start).arg(i - start)));
            for (qsizetype j = start; j < i; ++j)
                QCOMPARE(isSpace(text[j]), isSpace(text[start]));
            if (i < text.size())
                QVERIFY2((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80,
                         qPrintable(QString("a character is cut at %1").arg(i)));
            start = i;
        }
    }

    // Styled again from the start of any run, the rest of a line gets the styles it had: what
    // Scintilla asks to have styled after an edit comes out as styled whole.
    void styledFromAnyRun()
    {
        const QByteArray text =
            "Lorem  ipsum dolor\tsit amet, https://example.com/a/very/long/path/indeed "
            + QByteArray(70, 'z') + "   \xc3\xa9t\xc3\xa9 " + QByteArray(37, ' ') + "end";
        const QByteArray whole = stylesOf(text);
        for (qsizetype at = 0; at < text.size(); ++at) {
            const qsizetype start = LineSegments::runStart(text, at);
            QVERIFY(start <= at);
            QVERIFY(start == 0 || isSpace(text[start]) != isSpace(text[start - 1]));
            QCOMPARE(stylesOf(QByteArrayView(text).sliced(start)), whole.sliced(start));
        }
    }

    // Text goes into a styled document with style 0: a letter typed at the end of a short word
    // already has the style it keeps, so the line is not laid out again for it.
    void typedLetterKeepsItsStyle()
    {
        QCOMPARE(stylesOf("one two").back(), char(0));
        QCOMPARE(stylesOf("one two x").back(), char(0));
        QCOMPARE(stylesOf("one ").back(), char(1));
    }

    // Whether a text gets its pieces: the longest line, however the pieces of the text fall.
    void longestLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("longest");
        QTest::newRow("no break") << QByteArray(5000, 'x') << qsizetype(5000);
        QTest::newRow("long line inside") << "ab\n" + QByteArray(300, 'y') + "\r\ncd" << qsizetype(300);
        QTest::newRow("breaks of every kind") << QByteArray("abc\rde\r\nfghi\n\nj") << qsizetype(4);
        QTest::newRow("empty") << QByteArray() << qsizetype(0);
    }

    void longestLine()
    {
        QFETCH(QByteArray, text);
        for (const qsizetype pieceSize : {1, 7, 4096}) {
            LineSegments::LongestLine lines;
            for (qsizetype at = 0; at < text.size(); at += pieceSize)
                lines.add(QByteArrayView(text).sliced(at, std::min(pieceSize, text.size() - at)));
            QTEST(lines.longest(), "longest");
        }
    }
};

QTEST_APPLESS_MAIN(TestLineSegments)
#include "tst_linesegments.moc"
