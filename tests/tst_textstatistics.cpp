/*
 * Checks countText and TextCounter, which count words, blanks and characters in UTF-8 text. Some
 * tests compare the counts with numbers written out in a table; others compare them with
 * countByLines, a plain count over single characters, or compare a count taken in pieces with the
 * count of the whole. A slot ending in _data fills a table, and Qt Test runs the slot of the same
 * name without that ending once per row.
 */
#include "text/TextStatistics.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

namespace {

// The counting rule stated line by line over characters, the slow way.
TextCounts countByLines(const QString &text)
{
    TextCounts counts;
    // The flag lives outside the line loop, so a line break alone does not end a word:
    // "end\nstart" is one word. It starts out true so that the first character that is no blank
    // opens a word.
    bool gap = true;
    // Splitting drops the breaks, so they are not counted: "a \n" gives "a " and an empty line,
    // two characters in all. Only "\n" splits, so callers must fold CR first, or it would count as
    // a character and could open a word.
    for (const QString &line : text.split(u'\n')) {
        // Whole code points are needed here, since a character like 😀 takes two units in a QString
        // but counts once.
        for (const char32_t c : line.toUcs4()) {
            ++counts.characters;
            if (c == U' ') {
                ++counts.spaces;
                gap = true;
            } else if (gap) {
                ++counts.words;
                gap = false;
            }
        }
    }
    return counts;
}

} // namespace

Q_DECLARE_METATYPE(TextCounts)

class TestTextStatistics : public QObject
{
    Q_OBJECT

private slots:
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextCounts>("expected");
        QTest::newRow("empty") << QString() << TextCounts{0, 0, 0};
        QTest::newRow("one line break") << "\n" << TextCounts{0, 0, 0};
        // The numbers stand for words, blanks and characters. Here "two" and "three" join over the
        // break, which leaves 2 words, 1 blank and 7 + 5 = 12 characters.
        QTest::newRow("two lines") << "one two\nthree" << TextCounts{2, 1, 12};
        QTest::newRow("leading blanks") << "  a" << TextCounts{1, 2, 3};
        QTest::newRow("tab joins") << "a\tb" << TextCounts{1, 0, 3};
        QTest::newRow("break joins words") << "end\nstart" << TextCounts{1, 0, 8};
        QTest::newRow("blank before breaks") << "a \n\n\nb" << TextCounts{2, 1, 3};
        QTest::newRow("breaks at start") << "\n\nword" << TextCounts{1, 0, 4};
        QTest::newRow("blank then break at end") << "a \n" << TextCounts{1, 1, 2};
        QTest::newRow("only blanks") << "   \n  " << TextCounts{0, 5, 5};
        QTest::newRow("two-byte characters") << QString::fromUtf8("über straße")
                                             << TextCounts{2, 1, 11};
        QTest::newRow("three- and four-byte characters") << QString::fromUtf8("€ 😀x")
                                                         << TextCounts{2, 1, 4};
        QTest::newRow("no-break space is no blank") << QString::fromUtf8("a\u00a0b")
                                                    << TextCounts{1, 0, 3};
        // Longer than one block of eight bytes, with words across block edges.
        QTest::newRow("block edges") << "abcdefg hijklmn\nopqrstu vwxyz a b c "
                                     << TextCounts{6, 6, 35};
        // Runs long enough that one byte lane counts past 255 between flushes.
        QTest::newRow("long run of blanks") << QString(5000, u' ') + "a"
                                            << TextCounts{1, 5000, 5001};
        QTest::newRow("long blank-separated run") << QString("a ").repeated(3000)
                                                  << TextCounts{3000, 3000, 6000};
    }

    void counts()
    {
        QFETCH(QString, text);
        QFETCH(TextCounts, expected);
        const TextCounts counted = countText(text.toUtf8());
        QCOMPARE(counted.words, expected.words);
        QCOMPARE(counted.spaces, expected.spaces);
        QCOMPARE(counted.characters, expected.characters);
    }

    // A text that keeps mixed line breaks as they are counts as the same text with "\n"
    // for each.
    void mixedBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << "one two\r\nthree";
        QTest::newRow("lone CRs") << "a \r\rb\r";
        QTest::newRow("breaks at start") << "\r\n\r\n\rword";
        QTest::newRow("every kind") << "one\rtwo\r\nthree\nfour \r\n five";
        QTest::newRow("blank before a CR LF run") << "a \r\n\r\n\nb";
    }

    void mixedBreaks()
    {
        QFETCH(QString, text);
        // replace() works in place, so it gets a copy. CR LF goes first to become one break; no CR
        // may be left, because countByLines would count it as a character.
        const QString folded = QString(text).replace("\r\n", "\n").replace('\r', '\n');
        QCOMPARE(countText(text.toUtf8(), true), countByLines(folded));
        QCOMPARE(countText(folded.toUtf8(), true), countByLines(folded));
    }

    // The fast path works on blocks and flushes its lane counters now and then; texts of
    // every length up to a few flushes, built from the characters that matter, must count
    // as the rule says.
    void agreesWithTheRuleOnMixedTexts_data()
    {
        QTest::addColumn<QStringList>("breaks");
        QTest::addColumn<bool>("mixed");
        QTest::newRow("LF breaks") << QStringList{"\n", "\n\n"} << false;
        QTest::newRow("mixed breaks") << QStringList{"\n", "\r\n", "\r", "\r\r\n"} << true;
    }

    void agreesWithTheRuleOnMixedTexts()
    {
        QFETCH(QStringList, breaks);
        QFETCH(bool, mixed);
        const QStringList pieces = QStringList{" ", "a", "\t", QString::fromUtf8("é"),
                                               QString::fromUtf8("€"), QString::fromUtf8("😀"),
                                               "  "}
                                   + breaks;
        // The fixed seed builds the same texts on every run, so the length and round in a failure
        // message lead back to the text.
        QRandomGenerator random(20000325);
        // Lengths sit on both sides of block edges, such as 7, 8 and 9, and of 8 * 255 = 2040.
        for (int length : {1, 7, 8, 9, 15, 16, 17, 63, 300, 2039, 2041, 4100, 9000}) {
            for (int round = 0; round < 20; ++round) {
                QString text;
                // The length is in UTF-16 units and a lower bound: a last piece of three units,
                // "\r\r\n", can overshoot it by two.
                while (text.size() < length)
                    text += pieces.at(random.bounded(int(pieces.size())));
                const TextCounts expected =
                    countByLines(QString(text).replace("\r\n", "\n").replace('\r', '\n'));
                const TextCounts counted = countText(text.toUtf8(), mixed);
                if (!(counted == expected)) {
                    QFAIL(qPrintable(QStringLiteral("length %1 round %2: %3/%4/%5 instead of "
                                                    "%6/%7/%8")
                                         .arg(length)
                                         .arg(round)
                                         .arg(counted.words)
                                         .arg(counted.spaces)
                                         .arg(counted.characters)
                                         .arg(expected.words)
                                         .arg(expected.spaces)
                                         .arg(expected.characters)));
                }
            }
        }
    }

    // A long count goes piece by piece; wherever the pieces split a word, a run of line breaks
    // or a character, they add up to the count of the whole.
    void piecesAddUpToTheWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mixedBreaks");
        QTest::newRow("word across a cut") << "alpha beta" << false;
        QTest::newRow("breaks join words across a cut") << "end\n\n\nstart more" << false;
        QTest::newRow("blank then breaks, word after the cut") << "a \n\nb c" << false;
        QTest::newRow("starts with breaks and blanks") << "\n\n  x\n y" << false;
        QTest::newRow("multi-byte characters") << QString::fromUtf8("über € 😀x\nstraße") << false;
        QTest::newRow("longer than a block") << "abcdefg hijklmn\nopqrstu vwxyz a b c " << false;
        // The first LF stands at offset 4, so pieces of 1, 2 and 4 bytes part it from its CR.
        QTest::newRow("mixed breaks, CR LF cut in two") << "one\r\ntwo \r\rthree\nfour" << true;
    }

    void piecesAddUpToTheWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, mixedBreaks);
        const QByteArray utf8 = text.toUtf8();
        const TextCounts whole = countText(utf8, mixedBreaks);
        // Sizes run from single bytes, which cut every multi-byte character, up to the full text
        // in one piece. The counter keeps its state between pieces, so each size needs a new one.
        for (qsizetype piece = 1; piece <= utf8.size(); ++piece) {
            TextCounter counter(mixedBreaks);
            for (qsizetype at = 0; at < utf8.size(); at += piece)
                counter.add(QByteArrayView(utf8).sliced(at, qMin(piece, utf8.size() - at)));
            QVERIFY2(counter.counts() == whole,
                     qPrintable(QStringLiteral("pieces of %1: %2/%3/%4 instead of %5/%6/%7")
                                    .arg(piece)
                                    .arg(counter.counts().words)
                                    .arg(counter.counts().spaces)
                                    .arg(counter.counts().characters)
                                    .arg(whole.words)
                                    .arg(whole.spaces)
                                    .arg(whole.characters)));
        }
    }

    // A view into a larger buffer must not read outside its bounds.
    void countsOnlyTheView()
    {
        const QByteArray buffer = "xx a b c d e f g h i j k l m n o p yy";
        // The view holds sixteen pairs of a blank and a letter, a to p. Counting on past its end
        // would add the blank before yy and then a word.
        QCOMPARE(countText(QByteArrayView(buffer).sliced(2, 32)), (TextCounts{16, 16, 32}));
    }
};

QTEST_GUILESS_MAIN(TestTextStatistics)
#include "tst_textstatistics.moc"
