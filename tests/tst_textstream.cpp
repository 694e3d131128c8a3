/*
 * Checks that text decoded piece by piece comes out as it does when decoded whole. The helper
 * streamed() feeds bytes from memory to decodeTextStream, collects the pieces and counts how often
 * the decoder starts over; the tests hold its result against decodeText, or decodeTextAs for a
 * chosen encoding, at several piece sizes. Made-up rows, sample files and a corpus directory
 * supply the bytes. LineLengthWatch, which judges lines arriving in pieces, is tested on its own.
 */
#include "text/TextStream.h"

#include "text/Encodings.h"

#include "Corpus.h"

#include <QDir>
#include <QFile>
#include <QTest>

Q_DECLARE_METATYPE(TextFormat)
Q_DECLARE_METATYPE(TextEncoding)

namespace {

struct Streamed
{
    QByteArray text;
    TextFormat format;
    int startsOver = 0;
    StreamDecoding decoding = StreamDecoding::Decoded;
};

// The bytes decoded the streamed way, read `pieceSize` bytes at a time.
Streamed streamed(const QByteArray &bytes, qsizetype pieceSize,
                  std::optional<TextEncoding> chosen = std::nullopt)
{
    Streamed result;
    // The read position is shared by the two callbacks below: reading moves it on, and rewinding
    // sets it to 0 for another pass.
    qsizetype at = 0;
    result.decoding = decodeTextStream(
        [&](char *buffer, qint64 size) {
            const qint64 got = std::min<qint64>(size, bytes.size() - at);
            std::memcpy(buffer, bytes.constData() + at, size_t(got));
            at += got;
            return got;
        },
        [&] {
            at = 0;
            return true;
        },
        {[&](QByteArrayView piece) { result.text.append(piece); },
         [&] {
             // Text from the dropped pass has to go, or the next pass would be appended to it.
             result.text.clear();
             ++result.startsOver;
         }},
        pieceSize, &result.format, chosen);
    // The read callback above does not report failures, so this result ends the run at once.
    // NotInEncoding is passed on, because chosenSameAsWhole compares it.
    if (result.decoding == StreamDecoding::ReadFailed)
        qFatal("reading from memory failed");
    return result;
}

} // namespace

class TestTextStream : public QObject
{
    Q_OBJECT

private slots:
    // Read in pieces of any size, a file becomes the text and format that decoding it whole
    // gives, however late the bytes say how it is to be decoded.
    void sameAsWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("startsOver");

        // Twenty lines of 14 bytes make 280, so in pieces of 64 a byte added after them arrives in
        // the fifth piece, long after the first text was read.
        const QByteArray lines = QByteArray("line of text\r\n").repeated(20);
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("no break") << QByteArray("one line") << 0;
        QTest::newRow("CR LF") << lines << 0;
        QTest::newRow("LF") << QByteArray("a\nb\nc\n") << 0;
        QTest::newRow("lone CR") << QByteArray("a\rb\rc") << 0;
        QTest::newRow("CR at the very end") << QByteArray("abc\r") << 0;
        QTest::newRow("CR LF, a lone LF late") << lines + "x\ny" << 1;
        QTest::newRow("CR LF, a lone CR late") << lines + "x\ry" << 1;
        QTest::newRow("CR LF, a lone CR at the end") << lines + "x\r" << 1;
        // Breaks at every place within and across blocks of sixteen bytes.
        const QByteArray everyLength = [] {
            QByteArray text;
            for (int length = 0; length <= 40; ++length)
                text += QByteArray(length, 'w') + "\r\n";
            return text;
        }();
        QTest::newRow("CR LF, lines of every length") << everyLength << 0;
        QTest::newRow("CR LF, a lone LF late in a long line")
            << everyLength + QByteArray(37, 'x') + "\n" + QByteArray(20, 'y') << 1;
        QTest::newRow("CR LF, a lone CR late in a long line")
            << everyLength + QByteArray(21, 'x') + "\r" + QByteArray(20, 'y') + "\r\n" << 1;
        QTest::newRow("LF, a CR late") << QByteArray("a\n").repeated(30) + "\r\n" << 1;
        QTest::newRow("CR, a LF late") << QByteArray("a\r").repeated(30) + "\n" << 1;
        QTest::newRow("UTF-8") << QByteArray("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\r\n").repeated(9)
                               << 0;
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, "\xBFabc" would be read as one number.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF" "abc\r\ndef") << 0;
        QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF") << 0;
        QTest::newRow("not UTF-8 late") << lines + "caf\xE9\r\n" << 1;
        QTest::newRow("not UTF-8 late, with BOM") << "\xEF\xBB\xBF" + lines + "\xFF" << 1;
        // These are two bytes of a three-byte character; up to the end of the input they could
        // still be completed.
        QTest::newRow("cut character at the end") << lines + "\xE2\x82" << 1;
        QTest::newRow("not UTF-8 and mixed late")
            << lines + "\xE4\n" + lines + "x\ry" << 2;
        // Both late: LF first, a CR after it, the first byte above 0x7F after that.
        QTest::newRow("1252 with every byte") << [] {
            QByteArray all;
            for (int i = 0; i < 256; ++i)
                all.append(char(i));
            return all.repeated(3);
        }() << 2;
        // The length is given because the constructor would otherwise stop at the NUL and keep
        // only the a.
        QTest::newRow("NUL bytes") << QByteArray("a\0b\r\nc", 6) << 0;
        // Read again in the encoding the detector finds; again as Windows-1252 where a late
        // byte is no text of it.
        const QByteArray japanese = corpusFile("shift-jis.txt");
        QTest::newRow("Shift-JIS after ASCII lines") << lines + japanese << 1;
        QTest::newRow("Shift-JIS, then a byte that is none") << lines + japanese + "\xFF" << 2;
        QTest::newRow("Shift-JIS, a lone LF late") << japanese + "x\ny" << 2;
        // 0x93 is the first byte of a two-byte character in Shift-JIS, so that its partner is
        // missing shows only at the end.
        QTest::newRow("Shift-JIS cut off at the end") << japanese + "\x93" << 2;
        QTest::newRow("KOI8-R") << corpusFile("koi8-r.txt") << 1;
        // Replacing single bytes does not damage a character, as 0x0A is never part of a longer
        // GB18030 character.
        QTest::newRow("GB18030, CR breaks")
            << corpusFile("gb18030.txt").replace('\n', '\r') << 1;
    }

    void sameAsWhole()
    {
        QFETCH(QByteArray, bytes);
        const DecodedText whole = decodeText(bytes);
        // Pieces of one byte cut every multi-byte character and every CR LF pair; 1 << 20 bytes
        // take the made-up rows in one piece.
        for (const qsizetype pieceSize : {1, 2, 3, 4, 7, 64, 1 << 20}) {
            const Streamed result = streamed(bytes, pieceSize);
            QCOMPARE(result.text, whole.utf8);
            QCOMPARE(result.format, whole.format);
            // The table gives the count for single bytes. In larger pieces the late byte can
            // arrive together with the early ones, so the count may differ.
            if (pieceSize == 1)
                QTEST(result.startsOver, "startsOver");
        }
    }

    // Read in the encoding the user chose, in pieces of any size, a file is what decoding it
    // whole in that encoding makes of it, or no text of it.
    void chosenSameAsWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("chosen");

        const QByteArray japanese = corpusFile("shift-jis.txt");
        QTest::newRow("Shift-JIS") << japanese << TextEncoding::ShiftJis;
        QTest::newRow("Shift-JIS as Windows-1252") << japanese << TextEncoding::Windows1252;
        QTest::newRow("Shift-JIS as UTF-8") << japanese << TextEncoding::Utf8;
        QTest::newRow("Shift-JIS as EUC-JP") << japanese << TextEncoding::EucJp;
        QTest::newRow("Shift-JIS, mixed breaks") << japanese + "a\rb" << TextEncoding::ShiftJis;
        QTest::newRow("ISO-2022-JP") << corpusFile("iso-2022-jp.txt") << TextEncoding::Iso2022Jp;
        QTest::newRow("UTF-8 with BOM") << corpusFile("utf8-bom-crlf.txt") << TextEncoding::Utf8;
        QTest::newRow("ISO-8859-15 as KOI8-R") << corpusFile("iso-8859-15.txt")
                                               << TextEncoding::Koi8R;
    }

    void chosenSameAsWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, chosen);
        // No value here means the bytes are no text of the chosen encoding; the streamed run must
        // then report NotInEncoding, and its text is not compared.
        const std::optional<DecodedText> whole = decodeTextAs(bytes, chosen);
        for (const qsizetype pieceSize : {1, 3, 64, 1 << 20}) {
            const Streamed result = streamed(bytes, pieceSize, chosen);
            QCOMPARE(result.decoding, whole ? StreamDecoding::Decoded : StreamDecoding::NotInEncoding);
            if (whole) {
                QCOMPARE(result.text, whole->utf8);
                QCOMPARE(result.format, whole->format);
            }
        }
    }

    // A line is too long once it has more bytes than allowed, however the pieces cut it.
    void lineLengths_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fits");

        QTest::newRow("no break, as long as allowed") << QByteArray(10, 'a') << true;
        QTest::newRow("no break, one more") << QByteArray(11, 'a') << false;
        QTest::newRow("short lines") << QByteArray("abcdefg\n").repeated(20) << true;
        QTest::newRow("a long line among short ones")
            << "ab\r\n" + QByteArray(11, 'a') + "\r\nab" << false;
        QTest::newRow("longest last, CR") << "ab\r" + QByteArray(10, 'a') << true;
        QTest::newRow("too long last, CR") << "ab\r" + QByteArray(11, 'a') << false;
        // Each line is 12 bytes with its break and still fits a limit of 10, so break bytes do not
        // count towards the length.
        QTest::newRow("CR LF lines as long as allowed")
            << (QByteArray(10, 'a') + "\r\n").repeated(5) << true;
    }

    void lineLengths()
    {
        QFETCH(QByteArray, text);
        for (const qsizetype pieceSize : {1, 3, 10}) {
            // The watch carries the length of an unfinished line from piece to piece: eleven
            // letters in pieces of ten fail only at the second piece. Each piece size therefore
            // needs a new watch.
            LineLengthWatch watch(10);
            bool fits = true;
            // The loop ends at the first piece that does not fit, so the verdict cannot turn back
            // to true.
            for (qsizetype at = 0; at < text.size() && fits; at += pieceSize)
                fits = watch.fits(QByteArrayView(text).sliced(at, std::min(pieceSize, text.size() - at)));
            QTEST(fits, "fits");
        }
    }

    // The files of the round-trip corpus, but those in UTF-16, which are decoded whole.
    void corpusSameAsWhole()
    {
        const QDir corpus(QStringLiteral(QUILLNOTE_ROUND_TRIP_CORPUS));
        int files = 0;
        for (const QString &name : corpus.entryList(QDir::Files)) {
            QFile file(corpus.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (decodedWhole(bytes))
                continue;
            const DecodedText whole = decodeText(bytes);
            for (const qsizetype pieceSize : {1, 5, 4096}) {
                const Streamed result = streamed(bytes, pieceSize);
                QVERIFY2(result.text == whole.utf8, qPrintable(name));
                QVERIFY2(result.format == whole.format, qPrintable(name));
            }
            ++files;
        }
        // A missing directory lists no files, and the loop would then pass without checking
        // anything.
        QVERIFY(files > 0);
    }
};

QTEST_MAIN(TestTextStream)
#include "tst_textstream.moc"
