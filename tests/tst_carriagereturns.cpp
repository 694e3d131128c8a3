/*
 * Checks a running index of CRs and CR LF pairs against a plain recount of the same bytes. Each
 * test keeps a byte array and a CarriageReturns side by side and sends every change to both
 * through one helper. The index is told only places and lengths, and gets at the bytes through a
 * reader handed over with each question. The comparisons then ask both sides for the counts before
 * a position, so the two must have seen the same changes in the same order.
 */
#include "text/CarriageReturns.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// One change to the text: bytes put in at a place, or taken out from it.
struct Change
{
    qint64 position;
    QByteArray inserted; // empty: `removed` bytes go
    qint64 removed = 0;
};

// The pairs and the CRs counted the slow way.
qint64 pairsBefore(const QByteArray &text, qint64 position)
{
    qint64 count = 0;
    // A pair counts only when both its bytes lie before the position: in "a\r\n" position 2 gives
    // 0 and position 3 gives 1.
    for (qint64 i = 0; i + 1 < position && i + 1 < text.size(); ++i)
        count += text[i] == '\r' && text[i + 1] == '\n';
    return count;
}

qint64 crsBefore(const QByteArray &text, qint64 position)
{
    // The cap is needed because first() must not be asked for more bytes than the view holds.
    return QByteArrayView(text).first(std::min<qint64>(position, text.size())).count('\r');
}

// Applies a change the way the editor reports it: first the notice, then the bytes.
void apply(CarriageReturns &pairs, QByteArray &text, const Change &change)
{
    // An empty `inserted` is what marks a deletion, so one Change cannot both remove and insert; a
    // replacement takes two.
    if (change.inserted.isEmpty()) {
        pairs.deleting(change.position, change.removed);
        text.remove(change.position, change.removed);
    } else {
        pairs.inserting(change.position, change.inserted.size());
        text.insert(change.position, change.inserted);
    }
}

CarriageReturns::Reader readerOf(const QByteArray &text)
{
    // The range is half open, and the view points into the text itself without a copy. It holds
    // only until the text next changes, which is why each question gets a new reader.
    return [&text](qint64 start, qint64 end) {
        return QByteArrayView(text).sliced(start, end - start);
    };
}

void compareAt(CarriageReturns &crs, const QByteArray &text, qint64 position)
{
    QCOMPARE(crs.pairsBefore(position, readerOf(text)), pairsBefore(text, position));
    QCOMPARE(crs.before(position, readerOf(text)), crsBefore(text, position));
}

void compareAll(CarriageReturns &crs, const QByteArray &text)
{
    for (qint64 position = 0; position <= text.size(); ++position)
        compareAt(crs, text, position);
}

} // namespace

// QTest carries column values by their meta type. The macro specialises a global template, so it
// stands outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Change>)

class TestCarriageReturns : public QObject
{
    Q_OBJECT

private slots:
    // After each change the count before every position is the one counted anew.
    void changes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<Change>>("changes");

        using Changes = QList<Change>;
        const QByteArray text = "a\r\nb\rc\nd\r\n";
        QTest::newRow("nothing") << text << Changes{};
        QTest::newRow("between CR and LF") << text << Changes{{2, "x"}};
        QTest::newRow("LF after a lone CR") << text << Changes{{5, "\n"}};
        QTest::newRow("CR before a lone LF") << text << Changes{{6, "\r"}};
        QTest::newRow("pair typed at the end") << text << Changes{{10, "\r\n"}};
        QTest::newRow("pair typed at the start") << text << Changes{{0, "\r\n"}};
        QTest::newRow("LF deleted") << text << Changes{{2, {}, 1}};
        QTest::newRow("CR deleted") << text << Changes{{1, {}, 1}};
        // Taking out "xyz" leaves "a\r\nb": no byte of the new pair was touched, yet the count
        // before position 3 goes from 0 to 1.
        QTest::newRow("deletion joins CR and LF") << QByteArray("a\rxyz\nb")
                                                  << Changes{{2, {}, 3}};
        QTest::newRow("everything deleted") << text << Changes{{0, {}, 10}};
        // Each position refers to the text as the earlier changes left it: 10 bytes grow to 11, 12
        // and 14, then the deletion at 4 takes the LF of a pair and the "b" after it.
        QTest::newRow("several before a question")
            << text << Changes{{0, "\r"}, {1, "\n"}, {12, "\r\n"}, {4, {}, 2}};
        QTest::newRow("from an empty text") << QByteArray() << Changes{{0, "\r"}, {1, "\n"}};
    }

    void changes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<Change>, changes);
        CarriageReturns pairs;
        pairs.reset(text.size());
        // Asking everywhere first means the changes meet an index that has already answered for
        // the whole text.
        compareAll(pairs, text);
        for (const Change &change : changes)
            apply(pairs, text, change);
        compareAll(pairs, text);
    }

    // A text whose lone CRs are told follows its changes as one looked at.
    void knownCrs()
    {
        QByteArray text = "ab\rcd\ref";
        CarriageReturns crs;
        crs.reset(text.size(), {2, 5});
        compareAll(crs, text);
        apply(crs, text, {6, "\n"});
        apply(crs, text, {0, "x\r"});
        compareAll(crs, text);
        // The CRs told at 2 and 5 move on by the two bytes put in at the start, to 4 and 7, and
        // the new one stands at 1. The LF put in at 6 now follows the CR at 7, so only that one of
        // the two asked about below begins a pair.
        QCOMPARE(crs.positions(readerOf(text)), (std::vector<qint64>{1, 4, 7}));
        QVERIFY(crs.beginsPair(7, readerOf(text)));
        QVERIFY(!crs.beginsPair(4, readerOf(text)));
    }

    // Many changes of breaks and letters at random places, a question now and then.
    void randomChanges()
    {
        // The fixed seed gives the same changes on every run, so a failure can be repeated.
        QRandomGenerator random(19);
        const char alphabet[] = "\r\nab";
        QByteArray text = "x\r\ny\rz\n";
        CarriageReturns pairs;
        pairs.reset(text.size());
        for (int step = 0; step < 2000; ++step) {
            // The bound is exclusive, so adding 1 lets an insertion land at the very end.
            Change change{qint64(random.bounded(int(text.size()) + 1)), {}};
            if (!text.isEmpty() && random.bounded(3) == 0) {
                // A deletion needs at least one byte after its position, so the end itself is
                // moved back by one; the length is then 1 to 4, but no more than is left.
                change.position = qMin<qint64>(change.position, text.size() - 1);
                const qint64 left = text.size() - change.position;
                change.removed = 1 + random.bounded(int(qMin<qint64>(4, left)));
            } else {
                // At least one byte is added, since an empty insertion would be applied as a
                // deletion.
                for (int n = 1 + random.bounded(4); n > 0; --n)
                    change.inserted += alphabet[random.bounded(4)];
            }
            apply(pairs, text, change);
            // Asking on about one step in three lets several changes pile up between questions.
            if (random.bounded(3) == 0)
                compareAt(pairs, text, random.bounded(int(text.size()) + 1));
        }
        compareAll(pairs, text);
    }
};

QTEST_APPLESS_MAIN(TestCarriageReturns)
#include "tst_carriagereturns.moc"
