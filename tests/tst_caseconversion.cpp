#include "text/CaseConversion.h"

#include <QTest>

namespace {

// The commands' rule, byte by byte: ASCII letters alone change.
QByteArray expectedCase(QByteArray bytes, bool upper)
{
    for (char &c : bytes) {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return bytes;
}

// Every byte value, in an order that puts letters beside everything else.
QByteArray allBytes(int repeat)
{
    QByteArray bytes;
    for (int r = 0; r < repeat; ++r) {
        for (int i = 0; i < 256; ++i)
            bytes.append(char((i * 37 + r * 11) & 0xFF));
    }
    return bytes;
}

} // namespace

class TestCaseConversion : public QObject
{
    Q_OBJECT

private slots:
    // Converted in pieces of any size and at any place, and taken back the same way: the
    // result is that of the rule, and taking back gives the bytes as they were.
    void piecesConvertAndRevert_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("piece");
        QTest::addColumn<bool>("upper");

        QTest::newRow("whole, upper") << allBytes(3) << 1 << true;
        QTest::newRow("whole, lower") << allBytes(3) << 100000 << false;
        QTest::newRow("pieces of 7, upper") << allBytes(2) << 7 << true;
        QTest::newRow("pieces of 8, lower") << allBytes(2) << 8 << false;
        QTest::newRow("pieces of 13, upper") << allBytes(5) << 13 << true;
        QTest::newRow("pieces of 64, lower") << allBytes(4) << 64 << false;
        QTest::newRow("words and UTF-8") << QByteArray("Mixed Case \xC3\xA4\xC3\x84 ß ZZ zz @[`{")
                                         << 5 << true;
        QTest::newRow("empty") << QByteArray() << 1 << true;
    }

    void piecesConvertAndRevert()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, piece);
        QFETCH(bool, upper);
        // Two ranges, so that the offsets run on from the first into the second.
        const qint64 half = bytes.size() / 2;
        CaseConversion conversion(upper, {{10, 10 + half}, {20 + half, 20 + bytes.size()}});
        QCOMPARE(conversion.length(), bytes.size());
        QByteArray text = bytes;
        bool changed = false;
        for (qint64 at = 0; at < text.size(); at += piece)
            changed |= conversion.convert(text.data() + at, qMin<qint64>(piece, text.size() - at), at);
        const QByteArray expected = expectedCase(bytes, upper);
        QCOMPARE(text, expected);
        QCOMPARE(changed, expected != bytes);
        QCOMPARE(convertAsciiCase(bytes, upper), expected);

        for (qint64 at = 0; at < text.size(); at += piece + 1)
            conversion.revert(text.data() + at, qMin<qint64>(piece + 1, text.size() - at), at);
        QCOMPARE(text, bytes);
        conversion.forget();
        QVERIFY(conversion.isUndone());
    }
};

QTEST_MAIN(TestCaseConversion)
#include "tst_caseconversion.moc"
