#include "text/LineCutter.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

using Cuts = std::vector<qsizetype>;
constexpr qsizetype piece = LineCutter::pieceLength;

QByteArray words(qsizetype length)
{
    QByteArray text;
    while (text.size() < length)
        text += "word ";
    text.truncate(length);
    return text;
}

// The text handed over in pieces of `size`: what comes out, and where the cuts are.
std::pair<QByteArray, Cuts> streamed(const QByteArray &text, qsizetype size)
{
    QByteArray out;
    Cuts cuts;
    const LineCutter::Output output{[&](QByteArrayView bytes) { out += bytes; },
                                    [&] { cuts.push_back(out.size()); }};
    LineCutter cutter;
    for (qsizetype at = 0; at < text.size(); at += size)
        cutter.add(QByteArrayView(text).sliced(at, std::min(size, text.size() - at)), output);
    cutter.finish(output);
    return {out, cuts};
}

} // namespace

class TestLineCutter : public QObject
{
    Q_OBJECT

private slots:
    void cuts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Cuts>("cuts");

        const QByteArray x = QByteArray(3 * piece, 'x');
        QTest::newRow("short lines") << QByteArray("a\nb\n").repeated(5000) << Cuts{};
        QTest::newRow("a line of a piece") << QByteArray(piece, 'x') << Cuts{};
        QTest::newRow("a piece before a break")
            << QByteArray(piece, 'x') + "\n" + QByteArray(piece, 'y') << Cuts{};
        QTest::newRow("one byte more") << QByteArray(piece + 1, 'x') << Cuts{piece};
        QTest::newRow("no blank") << x << Cuts{piece, 2 * piece};
        // "word " repeated: a piece ends after the blank before its last "w".
        QTest::newRow("words") << words(2 * piece + 10) << Cuts{piece - 1, 2 * piece - 2};
        QTest::newRow("a blank in reach")
            << QByteArray(piece - 100, 'x') + " " + QByteArray(200, 'y') << Cuts{piece - 99};
        QTest::newRow("a blank out of reach")
            << QByteArray(100, 'x') + " " + QByteArray(piece, 'y') << Cuts{piece};
        QTest::newRow("after short lines")
            << "ab\ncd\n" + QByteArray(piece + 1, 'x') << Cuts{6 + piece};
        QTest::newRow("characters of three bytes")
            << QByteArray("\xe2\x82\xac").repeated(piece) << Cuts{4095, 8190, 12285};
        // A cut never falls before the break that ends a line.
        QTest::newRow("a blank before the break")
            << QByteArray(piece, 'x') + " \nz" << Cuts{piece};
    }

    // The cuts of a whole text, and the same however the text is handed over.
    void cuts()
    {
        QFETCH(QByteArray, text);
        QFETCH(Cuts, cuts);
        QCOMPARE(lineCuts(text), cuts);
        for (const qsizetype size : {qsizetype(1), qsizetype(7), piece - 1, piece, piece + 1,
                                     2 * piece + 3, text.size() + 1}) {
            const auto [out, streamedCuts] = streamed(text, size);
            QCOMPARE(out, text);
            QCOMPARE(streamedCuts, cuts);
        }
    }

    // Whatever the text: pieces no longer than allowed, no cut at a line's start or end or
    // inside a character.
    void randomText()
    {
        QRandomGenerator random(26);
        const QByteArray alphabet[] = {"x", "x", "x", " ", "\n", "\xc3\xa4", "\xf0\x9f\x98\x80"};
        QByteArray text;
        while (text.size() < 200000) {
            const QByteArray &unit = alphabet[random.bounded(7)];
            text += unit == "\n" && random.bounded(50) != 0 ? QByteArray("x") : unit;
        }
        const Cuts cuts = lineCuts(text);
        qsizetype start = 0;
        for (const qsizetype cut : cuts) {
            QVERIFY(text[cut - 1] != '\n' && text[cut] != '\n');
            QVERIFY((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80);
            const qsizetype lineStart = text.lastIndexOf('\n', cut - 1) + 1;
            QVERIFY(cut - std::max(start, lineStart) <= piece);
            start = cut;
        }
        for (const qsizetype size : {qsizetype(3), qsizetype(1000), qsizetype(65536)})
            QCOMPARE(streamed(text, size).second, cuts);
    }
};

QTEST_APPLESS_MAIN(TestLineCutter)
#include "tst_linecutter.moc"
