#include "editor/PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace {

// One change to the text, told before it happens as the editor tells it: bytes put in at a
// place, or `removed` bytes taken out from it.
struct Change
{
    qint64 position;
    QByteArray inserted;
    qint64 removed = 0;
};

// The text of the editor, read the way the primary selection reads it; counts the reads.
struct Text
{
    QByteArray bytes;
    int reads = 0;

    PrimarySelection::TextRange reader()
    {
        return [this](qint64 start, qint64 end) {
            ++reads;
            return bytes.mid(start, end - start);
        };
    }

    void apply(PrimarySelection &primary, const Change &change)
    {
        if (change.inserted.isEmpty()) {
            primary.deleting(change.position, change.removed);
            bytes.remove(change.position, change.removed);
        } else {
            primary.inserting(change.position, change.inserted.size());
            bytes.insert(change.position, change.inserted);
        }
    }
};

QByteArray served(const PrimarySelection &primary)
{
    const QMimeData *offered = primary.offered();
    return offered ? offered->data(QStringLiteral("text/plain;charset=utf-8")) : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestPrimarySelection : public QObject
{
    Q_OBJECT

private slots:
    // Whatever changes, what is offered is the text as it was selected: read from the
    // editor where it still stands, copied just before a change reaches it.
    void servesTheSelectedText_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("following");

        // The text is "abcdef", "cd" (2 to 4) is offered.
        QTest::newRow("insert before") << Change{0, "XY"} << true;
        QTest::newRow("insert at its start") << Change{2, "XY"} << true;
        QTest::newRow("insert inside") << Change{3, "XY"} << false;
        QTest::newRow("insert at its end") << Change{4, "XY"} << true;
        QTest::newRow("insert after") << Change{6, "XY"} << true;
        QTest::newRow("delete before") << Change{0, {}, 2} << true;
        QTest::newRow("delete up to its start") << Change{1, {}, 1} << true;
        QTest::newRow("delete into it") << Change{1, {}, 2} << false;
        QTest::newRow("delete inside") << Change{2, {}, 1} << false;
        QTest::newRow("delete from inside on") << Change{3, {}, 3} << false;
        QTest::newRow("delete from its end") << Change{4, {}, 2} << true;
        QTest::newRow("delete all") << Change{0, {}, 6} << false;
    }

    void servesTheSelectedText()
    {
        QFETCH(Change, change);
        QFETCH(bool, following);
        Text text{"abcdef"};
        PrimarySelection primary(text.reader());
        primary.offer(2, 4);
        text.apply(primary, change);
        QCOMPARE(primary.isFollowingText(), following);
        // Nothing is read before it is asked for while the offer follows the text.
        if (following)
            QCOMPARE(text.reads, 0);
        QCOMPARE(served(primary), QByteArray("cd"));
        text.apply(primary, Change{0, "more"});
        QCOMPARE(served(primary), QByteArray("cd"));
    }

    void tooLongToKeepIsNoLongerOffered()
    {
        Text text{QByteArray(PrimarySelection::keptLength + 1, 'a')};
        PrimarySelection primary(text.reader());
        primary.offer(0, text.bytes.size());
        text.apply(primary, Change{0, {}, 1});
        QVERIFY(!primary.isFollowingText());
        QVERIFY(!primary.offered()->hasText());
        QCOMPARE(text.reads, 0);
    }

    // The clipboard's text is read when first asked for, and that copy serves from then on;
    // however long, it outlives a change of the text, and the offer of a cut text too.
    void theClipboardKeepsItsText()
    {
        Text text{QByteArray(PrimarySelection::keptLength + 1, 'a') + "b"};
        const QByteArray offered = text.bytes.mid(1);
        PrimarySelection clipboard(text.reader(), nullptr, QClipboard::Clipboard);
        clipboard.offer(1, text.bytes.size());
        QCOMPARE(text.reads, 0);
        QVERIFY(served(clipboard) == offered);
        QVERIFY(served(clipboard) == offered);
        QCOMPARE(text.reads, 1);

        clipboard.offer(1, text.bytes.size());
        text.apply(clipboard, Change{0, {}, 2});
        QCOMPARE(text.reads, 2);
        QVERIFY(served(clipboard) == offered);
        QCOMPARE(QGuiApplication::clipboard()->mimeData(), clipboard.offered());

        clipboard.offerCopy("gone");
        text.apply(clipboard, Change{0, {}, 2});
        QCOMPARE(served(clipboard), QByteArray("gone"));
        QCOMPARE(QGuiApplication::clipboard()->text(), "gone");
    }

    void aNewOfferReplacesTheOld()
    {
        Text text{"abcdef"};
        PrimarySelection primary(text.reader());
        primary.offer(0, 1);
        primary.offer(4, 6);
        text.apply(primary, Change{1, "XY"});
        QCOMPARE(served(primary), QByteArray("ef"));
    }
};

QTEST_MAIN(TestPrimarySelection)
#include "tst_primaryselection.moc"
