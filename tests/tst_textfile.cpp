/*
 * Checks the conversion of file bytes to UTF-8 text with "\n" breaks and back again. Decoding
 * yields the text with a format (encoding, kind of break, whether breaks are mixed), and encoding
 * takes both and reports the format it really wrote, which is UTF-8 where the wished encoding
 * cannot hold the text. Most tests are tables of rows read by a test function of the same name.
 * Helpers at the top build bytes and long texts, and the last tests compare the UTF-8 check with
 * Qt's own.
 */
#include "text/Encodings.h"
#include "text/TextFile.h"
#include "text/Utf8Validation.h"

#include "Corpus.h"

#include <QTest>

#include <random>

// The data columns store their values through Qt's meta-type system. These declarations make the
// two enums known to it, so that addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreak)

namespace {

// The byte-order mark of UTF-8. Rows put it before the content, both for files to read and for
// bytes expected from writing.
const QByteArray bom("\xEF\xBB\xBF");

// Every byte from 0x80 to 0xFF once: not UTF-8, so each must survive as a 1252 character.
QByteArray allHighBytes()
{
    QByteArray bytes;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end. It adds 128 bytes, and the line break makes 129.
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes.append(char(c));
    return bytes + "\n";
}

// A few bytes of a program: NULs, bytes of every value, breaks of every kind, a CR first.
QByteArray binaryBytes()
{
    // The length is given because the literal holds NULs, at which a plain QByteArray would stop.
    // The CR at index 8 is followed by a NUL, so it is a lone CR and the first break in the data,
    // which is why the "binary" row expects Cr.
    QByteArray bytes("\x7F" "ELF\x02\x01\x01\0\r\0\0\0", 12);
    for (int c = 0; c <= 0xFF; ++c)
        bytes.append(char(c));
    return bytes + QByteArray("\r\n\n\0\xFF\r", 6);
}

// The text in UTF-16 after its byte-order mark.
QByteArray utf16(QStringView text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // The loop goes over UTF-16 code units, not characters. U+1F600 is the pair D83D DE00, so in
    // little-endian order it becomes 3D D8 00 DE, four bytes.
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Both ways of decoding: from bytes the caller keeps, and in the bytes' own buffer.
DecodedText decode(const QByteArray &bytes, bool inPlace)
{
    if (!inPlace)
        return decodeText(bytes);
    // A buffer of its own, so that the in-place path really writes into it.
    QByteArray own(bytes.constData(), bytes.size());
    // The move hands the buffer over. Without it `own` would be passed like the bytes above, and
    // the "in place" rows would test the same path a second time.
    return decodeText(std::move(own));
}

// A row for one way of decoding.
QTestData &newRow(const char *name, bool inPlace)
{
    const QByteArray tag = inPlace ? QByteArray(name) + ", in place" : QByteArray(name);
    // The flag is streamed here as the first value of the row, so a table that uses this helper
    // must declare the "inPlace" column before its others. The tag suffix keeps the two rows of
    // one name apart.
    return QTest::newRow(tag.constData()) << inPlace;
}

// A text of a few pieces of the encoder, characters of several bytes falling across the
// ends of pieces, with `late` near its end.
QString manyPieces(const QString &late = QString())
{
    // 63 ASCII bytes and a line break: the piece size is a multiple of this line, so the
    // character after 63 x sits across the end of the first piece.
    const QString filler = QString(63, 'x') + '\n';
    // These are encodePieceSize - 1 bytes: the whole lines leave out one 64-byte line, and 63 x
    // follow. The euro sign after them takes three bytes, one in the first piece and two beyond
    // it.
    QString text = filler.repeated(encodePieceSize / 64 - 1) + QString(63, 'x');
    // One repeat is 3 + 2 + 2 + 1 = 8 bytes in UTF-8, so this adds two piece sizes. Together with
    // the filler, `late` comes after 3 * encodePieceSize - 1 bytes.
    text += QString("\u20AC\u00FC\u00DF\n").repeated(encodePieceSize / 4);
    return text + late + "\u00E9nde\n";
}

// The text in Windows-1252, for characters of Latin-1 and the euro sign.
QByteArray cp1252(const QString &text)
{
    // Latin-1 and Windows-1252 differ in 0x80 to 0x9F, and the euro sign is 0x80 in the latter.
    // Swapping it for U+0080 first lets toLatin1 write that byte. Other characters of that range,
    // such as curly quotes, are not handled. The copy is needed because replace changes the string
    // it is called on.
    return QString(text).replace(QChar(0x20AC), QChar(0x80)).toLatin1();
}

} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    // Each row names the bytes of a file and the format that decoding must find in it. Without a
    // break to go by, the expected kind is Lf, as in the rows for an empty file and for "abc".
    void roundTrip_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<bool>("mixed");

        const auto utf8 = TextEncoding::Utf8;
        const auto cp1252 = TextEncoding::Windows1252;
        for (const bool inPlace : {false, true}) {
            // The return type is spelled out because a lambda would otherwise return QTestData by
            // value, and that type cannot be copied. The values must be streamed into the row that
            // Qt Test holds.
            const auto row = [inPlace](const char *name) -> QTestData & {
                return newRow(name, inPlace);
            };
            row("empty file") << QByteArray() << utf8 << LineBreak::Lf << false;
            row("no line break") << QByteArray("abc") << utf8 << LineBreak::Lf << false;
            row("CR LF") << QByteArray("a\r\nb\r\n") << utf8 << LineBreak::CrLf << false;
            row("LF") << QByteArray("a\nb\n") << utf8 << LineBreak::Lf << false;
            row("lone CR") << QByteArray("a\rb\r") << utf8 << LineBreak::Cr << false;
            row("CR LF, no final break") << QByteArray("a\r\nb") << utf8
                                         << LineBreak::CrLf << false;
            row("CR as the last byte") << QByteArray("abc\r") << utf8 << LineBreak::Cr << false;
            row("empty lines only") << QByteArray("\r\n\r\n\r\n") << utf8
                                    << LineBreak::CrLf << false;
            // The literal is split before "e" because a hex escape takes in as many hex digits as
            // follow it. Written in one, "\x9Fe" would be a single escape too large for a char.
            row("UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F" "e\r\n\xE2\x82\xAC\r\n") << utf8
                         << LineBreak::CrLf << false;
            row("UTF-8, four-byte character") << QByteArray("\xF0\x9F\x98\x80\n") << utf8
                                              << LineBreak::Lf << false;
            row("UTF-8 with BOM") << bom + "Gr\xC3\xBC\xC3\x9F" "e\r\n"
                                  << TextEncoding::Utf8WithBom << LineBreak::CrLf << false;
            row("BOM and LF") << bom + "a\nb" << TextEncoding::Utf8WithBom
                              << LineBreak::Lf << false;
            // The text moves down over the BOM in place, line by line.
            row("BOM and lone CRs") << bom + "a\rbc\r\rd" << TextEncoding::Utf8WithBom
                                    << LineBreak::Cr << false;
            row("BOM only") << bom << TextEncoding::Utf8WithBom << LineBreak::Lf << false;
            // The size of 6 counts the NULs in the middle and at the end. A NUL by itself does not
            // make a file 1252 or binary: the bytes are valid UTF-8 and read as such.
            row("NUL bytes") << QByteArray("a\0b\r\n\0", 6) << utf8 << LineBreak::CrLf << false;
            row("1252") << QByteArray("Gr\xFC\xDF" "e\r\n") << cp1252 << LineBreak::CrLf << false;
            // Windows-1252 assigns no character to these five bytes. They are still expected to
            // come back, which works because they are read as the control characters of the same
            // number, as decodedText checks.
            row("1252, undefined bytes") << QByteArray("\x81\x8D\x8F\x90\x9D\r\n") << cp1252
                                         << LineBreak::CrLf << false;
            row("1252, every high byte") << allHighBytes() << cp1252 << LineBreak::Lf << false;
            row("1252, lone CR") << QByteArray("\xE4\r\xF6\r") << cp1252 << LineBreak::Cr << false;
            row("1252 with NUL") << QByteArray("\0\xFF\r\n", 4) << cp1252
                                 << LineBreak::CrLf << false;
            // Valid up to a late byte: nothing may have been folded before it is found.
            row("1252 after CR LF lines") << QByteArray("a\r\nb\r\n\xE9\r\n") << cp1252
                                          << LineBreak::CrLf << false;
            // Taken bit by bit, C0 AF would give 0x2F, a slash in two bytes instead of one. UTF-8
            // forbids such long forms, and writing the slash back would give one byte, so the file
            // must be read as 1252.
            row("overlong slash") << QByteArray("\xC0\xAF\n") << cp1252 << LineBreak::Lf << false;
            row("overlong three bytes") << QByteArray("\xE0\x80\xAF") << cp1252
                                        << LineBreak::Lf << false;
            row("overlong four bytes") << QByteArray("\xF0\x80\x80\xAF") << cp1252
                                       << LineBreak::Lf << false;
            row("truncated two-byte at end") << QByteArray("abc\xC3") << cp1252
                                             << LineBreak::Lf << false;
            row("truncated three-byte at end") << QByteArray("abc\r\n\xE2\x82") << cp1252
                                               << LineBreak::CrLf << false;
            // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 may not hold.
            row("surrogate in UTF-8") << QByteArray("\xED\xA0\x80\n") << cp1252
                                      << LineBreak::Lf << false;
            // F4 90 80 80 would be U+110000, one above the highest code point. The "noncharacters"
            // row has the last one allowed, F4 8F BF BF.
            row("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << cp1252
                                  << LineBreak::Lf << false;
            row("lone continuation byte") << QByteArray("\x80" "abc") << cp1252
                                          << LineBreak::Lf << false;
            // A byte-order mark does not settle the matter. The 0xFF after it is invalid, so the
            // whole file is 1252 and the three bytes of the mark count as text.
            row("BOM then invalid") << bom + "\xFF" << cp1252 << LineBreak::Lf << false;
            // Long enough for the ASCII fast path to run before and across the bad byte.
            const QByteArray before(37, 'x');
            const QByteArray after(40, 'y');
            row("invalid after long ASCII") << before + "\xE9" + after << cp1252
                                            << LineBreak::Lf << false;
            // This differs from the row before in one character: C3 A9 is a complete pair, where
            // E9 alone begins a character that never ends.
            row("valid after long ASCII") << before + "\xC3\xA9" + after << utf8
                                          << LineBreak::Lf << false;
            // UTF-8 beyond what Windows-1252 has, and characters that are no letters.
            row("noncharacters") << QByteArray("\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF") << utf8
                                 << LineBreak::Lf << false;

            // Breaks of more than one kind stay each as it is.
            row("mixed, CR then LF") << QByteArray("a\rb\nc") << utf8 << LineBreak::Cr << true;
            // For mixed files the expected kind is that of the first break. Here "\n" comes before
            // "\r\n", so it is Lf, while the next row has them the other way round and expects
            // CrLf.
            row("mixed, LF then CR LF") << QByteArray("a\nb\r\n") << utf8 << LineBreak::Lf
                                        << true;
            row("mixed, CR LF then LF") << QByteArray("a\r\nb\nc\r\n") << utf8
                                        << LineBreak::CrLf << true;
            // The second CR is followed by another CR, so it stands alone, and the third forms a
            // pair with the LF. The breaks are thus CR LF, CR, CR LF.
            row("mixed, CR LF then lone CR") << QByteArray("a\r\nb\r\r\nc") << utf8
                                             << LineBreak::CrLf << true;
            row("mixed, CR LF then CR at the end") << QByteArray("a\r\nb\r") << utf8
                                                   << LineBreak::CrLf << true;
            row("mixed, CR then CR LF") << QByteArray("a\r\r\nb") << utf8 << LineBreak::Cr
                                        << true;
            // Many pairs are folded before the odd break turns up: they must come back.
            row("mixed, late LF after CR LF lines")
                << QByteArray("line\r\n").repeated(40) + "odd\nend\r\n" << utf8
                << LineBreak::CrLf << true;
            row("mixed after BOM") << bom + QByteArray("x\r\ny\r\n\nz") << TextEncoding::Utf8WithBom
                                   << LineBreak::CrLf << true;
            row("mixed 1252") << QByteArray("\xE4\r\n\xF6\n\xFC\r") << cp1252 << LineBreak::CrLf
                              << true;
            // The bytes above 0x7F that follow one another in rising order are no UTF-8, so the
            // encoding is 1252. Breaks of three kinds occur, the lone CR first.
            row("binary") << binaryBytes() << cp1252 << LineBreak::Cr << true;

            // UTF-16 after its byte-order mark, every break kept as the file had it.
            row("UTF-16 LE") << utf16(u"Gr\u00FC\u00DFe\r\n\u20AC\r\n", false)
                             << TextEncoding::Utf16LeWithBom << LineBreak::CrLf << false;
            row("UTF-16 BE") << utf16(u"Gr\u00FC\u00DFe\n\u20AC", true)
                             << TextEncoding::Utf16BeWithBom << LineBreak::Lf << false;
            row("UTF-16 LE, mixed") << utf16(u"a\rb\nc\r\n\U0001F600", false)
                                    << TextEncoding::Utf16LeWithBom << LineBreak::Cr << true;
            row("UTF-16 BE, lone CRs") << utf16(u"a\rb\r", true) << TextEncoding::Utf16BeWithBom
                                       << LineBreak::Cr << false;
            // The view needs its length of 3, as one made from the literal alone would end at the
            // NUL.
            row("UTF-16 with NUL") << utf16(QStringView(u"a\0b", 3), false)
                                   << TextEncoding::Utf16LeWithBom << LineBreak::Lf << false;
            row("UTF-16 BOM only") << QByteArray("\xFF\xFE") << TextEncoding::Utf16LeWithBom
                                   << LineBreak::Lf << false;
            // What UTF-16 would not give back byte for byte is one byte per character.
            row("UTF-16, odd length") << QByteArray("\xFF\xFE" "a\0b", 5) << cp1252
                                      << LineBreak::Lf << false;
            // In little-endian order 00 D8 is the unit D800, which needs a low surrogate after it.
            // What follows is 61 00, the letter a, so the bytes are no valid UTF-16.
            row("UTF-16, lone high surrogate") << QByteArray("\xFF\xFE" "\x00\xD8" "a\0", 6)
                                               << cp1252 << LineBreak::Lf << false;
            row("UTF-16, high surrogate at the end") << QByteArray("\xFE\xFF" "\0a\xD8\x00", 6)
                                                     << cp1252 << LineBreak::Lf << false;
            // DC00 is the second half of a pair and comes here without a first half.
            row("UTF-16, lone low surrogate") << QByteArray("\xFE\xFF" "\xDC\x00", 4) << cp1252
                                              << LineBreak::Lf << false;
        }
    }

    // Decodes the bytes, compares the format found with the row, then encodes the text in that
    // very format. The result must be the file again, byte for byte.
    void roundTrip()
    {
        QFETCH(bool, inPlace);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, mixed);
        const DecodedText decoded = decode(bytes, inPlace);
        QTEST(decoded.format.encoding, "encoding");
        QTEST(decoded.format.lineBreak, "lineBreak");
        // The comparison below uses the same flag for '\r'. That holds because two different kinds
        // of break cannot do without a CR: of the three, LF is the one that has none.
        QCOMPARE(decoded.format.mixedBreaks, mixed);
        // Breaks all alike are "\n" in the text; mixed ones are there as they are.
        QCOMPARE(decoded.utf8.contains('\r'), mixed);
        // The decoded text is valid UTF-8 whatever the file held.
        QCOMPARE(QString::fromUtf8(decoded.utf8).toUtf8(), decoded.utf8);
        // Comparing the reported format as well shows that the encoder did not fall back to UTF-8
        // or change the kind of break on the way.
        TextFormat written;
        QCOMPARE(encodeText(decoded.utf8, decoded.format, &written), bytes);
        QCOMPARE(written, decoded.format);
    }

    // The round trip would also pass if decoding and encoding were wrong in the same way. These
    // rows therefore fix the text itself.
    void decodedText_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineBreak>("lineBreak");

        for (const bool inPlace : {false, true}) {
            const auto row = [inPlace](const char *name) -> QTestData & {
                return newRow(name, inPlace);
            };
            row("CR LF") << QByteArray("a\r\nb") << "a\nb" << LineBreak::CrLf;
            row("lone CR") << QByteArray("a\rb") << "a\nb" << LineBreak::Cr;
            // Once breaks are mixed, none is folded. The text keeps "\r\r\n" and "\n" as they
            // were, and the kind reported is still that of the first break.
            row("mixed, CR first") << QByteArray("a\r\r\nb\n") << "a\r\r\nb\n" << LineBreak::Cr;
            row("mixed, LF first") << QByteArray("a\nb\r\n") << "a\nb\r\n" << LineBreak::Lf;
            row("BOM is not text") << bom + "x" << "x" << LineBreak::Lf;
            row("BOM, mixed breaks") << bom + "\r\n\n\rx\r" << "\r\n\n\rx\r"
                                     << LineBreak::CrLf;
            row("UTF-16 LE") << utf16(u"\u00FC\r\n\U0001F600\r\n", false)
                             << "\u00FC\n\U0001F600\n" << LineBreak::CrLf;
            row("UTF-16 BE, mixed") << utf16(u"\u20AC\rx\n", true) << "\u20AC\rx\n"
                                    << LineBreak::Cr;
            row("1252 letters") << QByteArray("Gr\xFC\xDF" "e\r\n") << "Gr\u00FC\u00DFe\n"
                                << LineBreak::CrLf;
            // Bytes in this range are where 1252 departs from Latin-1: 0x80 is the euro sign, 0x8A
            // is U+0160 and 0x9F is U+0178.
            row("1252 0x80..0x9F") << QByteArray("\x80\x8A\x9F") << "\u20AC\u0160\u0178"
                                   << LineBreak::Lf;
            row("1252 undefined bytes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                        << "\u0081\u008D\u008F\u0090\u009D" << LineBreak::Lf;
            // Both sides need the explicit length of 3, or each would end at the NUL and the row
            // would compare "a" with "a".
            row("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3)
                            << LineBreak::Lf;
        }
    }

    void decodedText()
    {
        QFETCH(bool, inPlace);
        QFETCH(QByteArray, bytes);
        const DecodedText decoded = decode(bytes, inPlace);
        QTEST(QString::fromUtf8(decoded.utf8), "text");
        QTEST(decoded.format.lineBreak, "lineBreak");
    }

    // Decoding in place writes only into a buffer nobody else holds.
    void inPlaceLeavesSharedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // The rows are files whose text differs from their bytes: pairs to fold, a mark to drop, a
        // CR to turn into LF. Decoding these in place would show in the buffer.
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n");
        QTest::newRow("BOM") << bom + "a\nb";
        QTest::newRow("BOM and CR") << bom + "a\rb";
    }

    void inPlaceLeavesSharedBytes()
    {
        QFETCH(QByteArray, bytes);
        // Built from pointer and length, this is a deep copy. A plain copy would share the buffer
        // with `bytes`, and the two would compare equal even after something had written into it.
        const QByteArray original(bytes.constData(), bytes.size());
        // Assigning a QByteArray shares its buffer. Moving `shared` away thus hands over an array
        // whose memory `bytes` still uses, and the decoder has to work on memory of its own.
        QByteArray shared = bytes;
        const DecodedText fromShared = decodeText(std::move(shared));
        QCOMPARE(bytes, original);
        // Bytes the array does not own (a mapped file, say) are never written either.
        QByteArray raw = QByteArray::fromRawData(original.constData(), original.size());
        // `raw` points into the memory of `original`, so a write through it would change
        // `original`. The check against `bytes` below would then fail.
        const DecodedText fromRaw = decodeText(std::move(raw));
        QCOMPARE(original, bytes);
        QCOMPARE(fromRaw.utf8, fromShared.utf8);
        // The plain call on a kept array gives the reference result. With the line before it, the
        // three ways of passing the bytes must agree on the text.
        QCOMPARE(fromShared.utf8, decodeText(original).utf8);
    }

    // The "written" column is the encoding the encoder reports. It differs from the one asked for
    // in the rows whose text Windows-1252 cannot hold.
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("written");

        const auto utf8 = TextEncoding::Utf8;
        const auto cp1252 = TextEncoding::Windows1252;
        QTest::newRow("euro fits 1252") << "\u20ACuro\n" << cp1252 << LineBreak::CrLf
                                        << QByteArray("\x80uro\r\n") << cp1252;
        // U+0081 and U+009D stand for bytes that 1252 leaves undefined, so they go back to 0x81
        // and 0x9D. This is the way back for what decoding makes of such bytes.
        QTest::newRow("undefined byte back") << "\u0081\u009D" << cp1252 << LineBreak::CrLf
                                             << QByteArray("\x81\x9D") << cp1252;
        // One character that does not fit changes the encoding of the whole text: the a-umlaut
        // becomes C3 A4 too, though 1252 has it as E4. The breaks are still CR LF.
        QTest::newRow("omega falls back to UTF-8") << "\u00E4\u03A9\n" << cp1252 << LineBreak::CrLf
                                                   << QByteArray("\xC3\xA4\xCE\xA9\r\n") << utf8;
        // U+0080 must not become the byte 0x80, since that is the euro sign in 1252 and would read
        // back as another character.
        QTest::newRow("C1 control not in 1252") << "\u0080" << cp1252 << LineBreak::Lf
                                                << QByteArray("\xC2\x80") << utf8;
        QTest::newRow("emoji falls back to UTF-8") << "a\U0001F600\n" << cp1252 << LineBreak::Cr
                                                   << QByteArray("a\xF0\x9F\x98\x80\r") << utf8;
        QTest::newRow("BOM written first") << "a\nb" << TextEncoding::Utf8WithBom << LineBreak::Lf
                                           << bom + "a\nb" << TextEncoding::Utf8WithBom;
        QTest::newRow("lone CR breaks") << "a\n\nb" << utf8 << LineBreak::Cr
                                        << QByteArray("a\r\rb") << utf8;
        // The mark belongs to the format and not to the text, so a file with no text still
        // consists of its three bytes.
        QTest::newRow("empty text, BOM kept") << "" << TextEncoding::Utf8WithBom << LineBreak::CrLf
                                              << bom << TextEncoding::Utf8WithBom;
        // In UTF-16 a CR takes two bytes like other characters, so the break becomes 0D 00 0A 00.
        // Adding a single byte 0D would shift everything after it.
        QTest::newRow("UTF-16 LE, CR LF") << "\u00E4\n\U0001F600" << TextEncoding::Utf16LeWithBom
                                          << LineBreak::CrLf
                                          << utf16(u"\u00E4\r\n\U0001F600", false)
                                          << TextEncoding::Utf16LeWithBom;
        QTest::newRow("UTF-16 BE, CR") << "a\n\nb" << TextEncoding::Utf16BeWithBom
                                       << LineBreak::Cr << utf16(u"a\r\rb", true)
                                       << TextEncoding::Utf16BeWithBom;
        QTest::newRow("empty UTF-16, BOM kept") << "" << TextEncoding::Utf16BeWithBom
                                               << LineBreak::Lf << QByteArray("\xFE\xFF")
                                               << TextEncoding::Utf16BeWithBom;
    }

    // Text that holds its line breaks as they are (mixed ones) is written with them as they
    // are, whatever the encoding.
    void encodeMixedBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");

        // The text holds all three kinds of break, and ends in "\r\n\r", a pair directly followed
        // by a lone CR. The a-umlaut makes the encodings differ in their bytes.
        const QString text = "\u00E4\rb\nc\r\n\r";
        QTest::newRow("UTF-8") << text << TextEncoding::Utf8 << text.toUtf8();
        QTest::newRow("UTF-8 with BOM") << text << TextEncoding::Utf8WithBom << bom + text.toUtf8();
        QTest::newRow("1252") << text << TextEncoding::Windows1252
                              << QByteArray("\xE4\rb\nc\r\n\r");
        QTest::newRow("UTF-16 LE") << text << TextEncoding::Utf16LeWithBom << utf16(text, false);
        QTest::newRow("UTF-16 BE") << text << TextEncoding::Utf16BeWithBom << utf16(text, true);
    }

    void encodeMixedBreaks()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        // With the flag for mixed breaks set, the kind of break must not influence the bytes, so
        // the three kinds are tried against one expected result. It must still be reported back
        // unchanged.
        for (const LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
            TextFormat written;
            QTEST(encodeText(text.toUtf8(), {encoding, lineBreak, true}, &written), "bytes");
            QCOMPARE(written, (TextFormat{encoding, lineBreak, true}));
        }
    }

    // Text that is no UTF-8 (the editor never makes it, but nothing forbids it) is written as
    // it is, and never makes the encoder write past its buffer: a run of continuation bytes
    // longer than a piece once did.
    void encodeAnyBytes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("written");

        // The run is longer than three pieces and no byte in it begins a character, so nowhere in
        // it is there a character start at which to cut.
        const QByteArray continuations(3 * encodePieceSize + 5, '\x80');
        // C3 lacks its second byte, E2 82 its third, and FF never occurs in UTF-8. A line feed
        // follows each of them, and it must be seen as a break and not as part of the character.
        const QByteArray broken = "a\xC3\nb\xE2\x82\n\xFF\n";
        const QByteArray brokenCrLf = "a\xC3\r\nb\xE2\x82\r\n\xFF\r\n";
        QTest::newRow("continuation bytes only, CR LF")
            << continuations << TextEncoding::Utf8 << LineBreak::CrLf << continuations
            << TextEncoding::Utf8;
        QTest::newRow("continuation bytes after a line, CR LF")
            << "x\n" + continuations + "\n" << TextEncoding::Utf8 << LineBreak::CrLf
            << "x\r\n" + continuations + "\r\n" << TextEncoding::Utf8;
        // Bytes that are no UTF-8 stand for no characters, so they cannot be converted to 1252.
        // They are expected unchanged, with UTF-8 as the encoding reported.
        QTest::newRow("continuation bytes, 1252")
            << continuations << TextEncoding::Windows1252 << LineBreak::CrLf << continuations
            << TextEncoding::Utf8;
        QTest::newRow("continuation bytes, UTF-16")
            << continuations << TextEncoding::Utf16LeWithBom << LineBreak::CrLf << continuations
            << TextEncoding::Utf8;
        QTest::newRow("cut-off characters, CR LF") << broken << TextEncoding::Utf8
                                                   << LineBreak::CrLf << brokenCrLf
                                                   << TextEncoding::Utf8;
        // The format falls back to UTF-8 without a mark, so neither FE FF nor EF BB BF appears at
        // the start. The breaks are still turned into CR LF.
        QTest::newRow("cut-off characters, UTF-16") << broken << TextEncoding::Utf16BeWithBom
                                                    << LineBreak::CrLf << brokenCrLf
                                                    << TextEncoding::Utf8;
        QTest::newRow("cut-off characters, 1252") << broken << TextEncoding::Windows1252
                                                  << LineBreak::Lf << broken << TextEncoding::Utf8;
    }

    void encodeAnyBytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        QByteArray joined;
        TextFormat written;
        // The sink gets the output piece by piece and returns true to ask for more. Joining the
        // pieces gives the file, and the function's own result is true when the sink took them
        // all.
        QVERIFY(encodeTextInPieces(text, {encoding, lineBreak},
                                   [&](QByteArrayView piece) {
                                       joined += piece;
                                       return true;
                                   },
                                   &written));
        QCOMPARE(joined, bytes);
        QTEST(written.encoding, "written");
        // The call for the whole text must agree with the joined pieces, here without asking for
        // the format written.
        QCOMPARE(encodeText(text, {encoding, lineBreak}), bytes);
    }

    // Reads the rows of encode_data(), which stands further up. Qt Test pairs the two by name, so
    // renaming one without the other would leave this test without its rows.
    void encode()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        TextFormat written;
        QTEST(encodeText(text.toUtf8(), {encoding, lineBreak}, &written), "bytes");
        QTEST(written.encoding, "written");
        // The kind of break is kept even when the encoding falls back, as in the row with omega,
        // where CR LF is written in UTF-8.
        QCOMPARE(written.lineBreak, lineBreak);
        // Telling the caller what was written is optional.
        QTEST(encodeText(text.toUtf8(), {encoding, lineBreak}), "bytes");
    }

    // The pieces put together are the file encodeText makes, with the format it reports, also
    // where a character the format cannot hold turns up only in a late piece.
    void encodeInPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("written");

        const auto utf8 = TextEncoding::Utf8;
        // Named differently from the constant in the other tables, because a local `cp1252` would
        // hide the helper function that the rows below call.
        const auto cp1252Encoding = TextEncoding::Windows1252;
        const QString large = manyPieces();
        const QByteArray largeUtf8 = large.toUtf8();
        // The copy keeps `largeUtf8` as it is, since replace works on the array itself. The
        // expected file is made by plain replacement, independent of the encoder and its pieces.
        const QByteArray crLf = QByteArray(largeUtf8).replace("\n", "\r\n");
        QTest::newRow("empty") << "" << utf8 << LineBreak::CrLf << QByteArray() << utf8;
        QTest::newRow("empty, BOM") << "" << TextEncoding::Utf8WithBom << LineBreak::Lf << bom
                                    << TextEncoding::Utf8WithBom;
        QTest::newRow("LF") << large << utf8 << LineBreak::Lf << largeUtf8 << utf8;
        QTest::newRow("CR LF") << large << utf8 << LineBreak::CrLf << crLf << utf8;
        QTest::newRow("CR") << large << utf8 << LineBreak::Cr
                            << QByteArray(largeUtf8).replace('\n', '\r') << utf8;
        QTest::newRow("BOM, CR LF") << large << TextEncoding::Utf8WithBom << LineBreak::CrLf
                                    << bom + crLf << TextEncoding::Utf8WithBom;
        QTest::newRow("1252, CR LF") << large << cp1252Encoding << LineBreak::CrLf
                                     << cp1252(large).replace("\n", "\r\n") << cp1252Encoding;
        QTest::newRow("1252, LF") << large << cp1252Encoding << LineBreak::Lf << cp1252(large)
                                  << cp1252Encoding;
        // Everything before the omega fits 1252, and it comes after nearly three piece sizes. The
        // sink must still receive UTF-8 from the first piece on, because pieces once handed over
        // cannot be taken back.
        const QString omega = manyPieces("\u03A9");
        QTest::newRow("1252, omega in the last piece")
            << omega << cp1252Encoding << LineBreak::CrLf
            << omega.toUtf8().replace("\n", "\r\n") << utf8;
        // With LF breaks the fallback to UTF-8 leaves nothing to change, so the expected file is
        // the text itself. This row ends up in the branch of encodeInPieces() that expects a
        // single piece.
        const QString emoji = manyPieces("\U0001F600");
        QTest::newRow("1252, emoji in the last piece")
            << emoji << cp1252Encoding << LineBreak::Lf << emoji.toUtf8() << utf8;
    }

    void encodeInPieces()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        const QByteArray utf8 = text.toUtf8();
        QByteArray joined;
        QList<qsizetype> sizes;
        // Remembers where the first piece lies in memory. An equal address to the input's shows
        // that the piece is the input and not a copy with the same content.
        const char *first = nullptr;
        TextFormat written;
        QVERIFY(encodeTextInPieces(utf8, {encoding, lineBreak},
                                   [&](QByteArrayView piece) {
                                       if (sizes.isEmpty())
                                           first = piece.data();
                                       sizes << piece.size();
                                       joined += piece;
                                       return true;
                                   },
                                   &written));
        QCOMPARE(joined, bytes);
        QTEST(written.encoding, "written");
        QCOMPARE(written.lineBreak, lineBreak);
        TextFormat whole;
        QCOMPARE(encodeText(utf8, {encoding, lineBreak}, &whole), bytes);
        QCOMPARE(whole, written);
        // The format compared is the one written, not the one asked for. It is reached by the "LF"
        // row, and by the 1252 row with the emoji after its fallback.
        if (written == TextFormat{TextEncoding::Utf8, LineBreak::Lf}) {
            // Handed over as it is, without a copy.
            QCOMPARE(sizes.size(), utf8.isEmpty() ? 0 : 1);
            if (!utf8.isEmpty())
                QCOMPARE(first, utf8.constData());
        } else if (utf8.size() > encodePieceSize) {
            // The long texts are over three piece sizes, so at least three pieces are expected.
            // One piece with the entire file would pass the other checks but not this one.
            QVERIFY(sizes.size() > 2);
            // The bound is twice the piece size because a break can grow from one byte to two: a
            // piece made of line feeds alone would double as CR LF.
            for (const qsizetype size : std::as_const(sizes))
                QVERIFY(size <= 2 * encodePieceSize);
        }
    }

    // A sink that cannot take a piece stops the encoding there.
    void encodeInPiecesStopsWithTheSink()
    {
        // The long text is needed here: it gives more than two pieces, so an encoder that went on
        // after the refusal would call the sink a third time.
        const QByteArray utf8 = manyPieces().toUtf8();
        int calls = 0;
        // The first call returns true (1 < 2) and the second false (2 < 2). The encoder must then
        // return false and leave the count at 2.
        QVERIFY(!encodeTextInPieces(utf8, {TextEncoding::Utf8, LineBreak::CrLf},
                                    [&](QByteArrayView) { return ++calls < 2; }));
        QCOMPARE(calls, 2);
    }

    void traits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<bool>("nul");

        // A hundred bytes keep the one that matters far from the other end of the text, so rows
        // can place it first or last with a long run between.
        const QByteArray longAscii(100, 'a');
        QTest::newRow("empty") << QByteArray() << true << false;
        QTest::newRow("ASCII") << longAscii << true << false;
        QTest::newRow("umlaut at the end") << longAscii + "\xC3\xA4" << false << false;
        QTest::newRow("umlaut first") << "\xC3\xA4" + longAscii << false << false;
        // The NUL is made with a count and a character, because a QByteArray from the literal "\0"
        // would be empty. NUL is an ASCII character, so both answers are true.
        QTest::newRow("NUL first") << QByteArray(1, '\0') + longAscii << true << true;
        QTest::newRow("NUL at the end") << longAscii + QByteArray(1, '\0') << true << true;
        // The two answers are independent: the umlaut settles that the text is not ASCII, but the
        // search for a NUL has to go on to the last byte.
        QTest::newRow("NUL after an umlaut") << "\xC3\xA4" + longAscii + QByteArray(1, '\0')
                                             << false << true;
        QTest::newRow("NUL before an umlaut") << QByteArray("x\0y", 3) + longAscii + "\xC3\xA4"
                                              << false << true;
        // A byte of 0x80 or 0x01 next to another must not pass for a NUL.
        QTest::newRow("bytes around zero") << QByteArray(64, '\x01') << true << false;
        QTest::newRow("0x80 runs") << QByteArray(64, '\x80') << false << false;
    }

    void traits()
    {
        QFETCH(QByteArray, text);
        const TextTraits traits = textTraits(text);
        QTEST(traits.ascii, "ascii");
        QTEST(traits.nul, "nul");
        // isAscii() is a function of its own and is held to the same column, so that the two
        // cannot drift apart.
        QTEST(isAscii(text), "ascii");
    }

    // The detector finds the legacy encodings of the corpus, and the text reads as it was
    // written. UTF-16 without a byte-order mark is told by its NULs; 7-bit ISO-2022-JP is
    // valid UTF-8, and read as the ASCII it is.
    void corpusEncodings_data()
    {
        // "start" is how the decoded text must begin. The rest of a file is covered by writing it
        // back, so the expected text need not be listed in full.
        QTest::addColumn<QString>("file");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("start");

        QTest::newRow("Shift-JIS") << "shift-jis.txt" << TextEncoding::ShiftJis
                                   << "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8";
        QTest::newRow("EUC-JP") << "euc-jp.txt" << TextEncoding::EucJp
                                << "\u543E\u8F29\u306F\u732B\u3067\u3042\u308B";
        QTest::newRow("GB18030") << "gb18030.txt" << TextEncoding::Gb18030
                                 << "\u8FD9\u662F\u4E00\u4E2A\u7B80\u4F53\u4E2D\u6587";
        QTest::newRow("Big5") << "big5.txt" << TextEncoding::Big5
                              << "\u9019\u662F\u4E00\u500B\u7E41\u9AD4\u4E2D\u6587";
        QTest::newRow("KOI8-R") << "koi8-r.txt" << TextEncoding::Koi8R
                                << "\u0421\u044A\u0435\u0448\u044C \u0436\u0435";
        // The same words as in the KOI8-R row, in other bytes: the first letter is 0xF3 there and
        // 0xD1 here. Each byte is a letter in both encodings, so the detector has to judge which
        // reading is likely.
        QTest::newRow("Windows-1251") << "windows-1251.txt" << TextEncoding::Windows1251
                                      << "\u0421\u044A\u0435\u0448\u044C \u0436\u0435";
        QTest::newRow("ISO-8859-2") << "iso-8859-2.txt" << TextEncoding::Iso8859_2
                                    << "P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD";
        // ISO-8859-2 and Windows-1250 agree on many Czech letters. They differ in a few, such as
        // U+0161, which is 0xB9 in the former and 0x9A in the latter.
        QTest::newRow("Windows-1250") << "windows-1250.txt" << TextEncoding::Windows1250
                                      << "P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD";
        QTest::newRow("ISO-8859-15") << "iso-8859-15.txt" << TextEncoding::Iso8859_15
                                     << "Le c\u0153ur d\u00E9\u00E7u";
        QTest::newRow("Windows-1252") << "windows-1252.txt" << TextEncoding::Windows1252
                                      << "Gr\u00FC\u00DFe\n\u20ACuro \u201Cquoted\u201D";
        QTest::newRow("UTF-16 LE") << "utf16le-no-bom.txt" << TextEncoding::Utf16Le
                                   << "Gr\u00FC\u00DFe aus M\u00FCnchen!\n";
        QTest::newRow("UTF-16 BE") << "utf16be-no-bom.txt" << TextEncoding::Utf16Be
                                   << "Gr\u00FC\u00DFe aus M\u00FCnchen!\n\u039A";
        QTest::newRow("UTF-16 BE with BOM") << "utf16be-bom.txt" << TextEncoding::Utf16BeWithBom
                                            << "Gr\u00FC\u00DFe aus M\u00FCnchen!\n\u65E5";
        // The text begins with the escape sequence itself and the ASCII characters after it.
        // chosenEncodings() reads the same file as Japanese, once that encoding is asked for.
        QTest::newRow("ISO-2022-JP") << "iso-2022-jp.txt" << TextEncoding::Utf8
                                     << "\x1B$BF|K\\";
    }

    void corpusEncodings()
    {
        QFETCH(QString, file);
        QFETCH(QString, start);
        const QByteArray bytes = corpusFile(file);
        const DecodedText decoded = decodeText(bytes);
        QTEST(decoded.format.encoding, "encoding");
        QVERIFY2(QString::fromUtf8(decoded.utf8).startsWith(start),
                 qPrintable(QString::fromUtf8(decoded.utf8)));
        // Writing the text back in the detected format must give the file, which also shows that
        // the part after the checked start was read without loss.
        QCOMPARE(encodeText(decoded.utf8, decoded.format), bytes);
    }

    // Read in the encoding the user chose, bytes are taken only where they come back as they
    // are; a byte-order mark is the file's own.
    void chosenEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("chosen");
        // Where this is false the test returns early and does not read the two columns after it.
        // Those rows still fill them, as a row needs a value for each column.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QString>("text"); // how the text begins

        const QByteArray japanese("\x93\xfa\x96\x7b\x8c\xea");
        QTest::newRow("Shift-JIS") << japanese << TextEncoding::ShiftJis << true
                                   << TextEncoding::ShiftJis << "\u65E5\u672C\u8A9E";
        // The same six bytes as in the row before, one character each. They come back unchanged in
        // 1252 as well, so the choice is accepted although the text makes no sense.
        QTest::newRow("Shift-JIS as Windows-1252")
            << japanese << TextEncoding::Windows1252 << true << TextEncoding::Windows1252
            << "\u201C\u00FA\u2013{\u0152\u00EA";
        // ICU reads this NEC character, but writes its IBM twin.
        QTest::newRow("Shift-JIS that would come back otherwise")
            << japanese + "\xED\x40" << TextEncoding::ShiftJis << false << TextEncoding::ShiftJis
            << "";
        QTest::newRow("no Shift-JIS") << QByteArray("abc\xFF") << TextEncoding::ShiftJis << false
                                      << TextEncoding::ShiftJis << "";
        // 93 FA is complete, but 96 is the first byte of a pair whose second is absent. There is
        // no character to read, so the choice is refused as a whole.
        QTest::newRow("Shift-JIS cut off") << QByteArray("\x93\xfa\x96") << TextEncoding::ShiftJis
                                           << false << TextEncoding::ShiftJis << "";
        QTest::newRow("ISO-8859-15") << corpusFile("iso-8859-15.txt") << TextEncoding::Iso8859_15
                                     << true << TextEncoding::Iso8859_15 << "Le c\u0153ur";
        // Nothing in the bytes is outside ASCII, so automatic detection settles on UTF-8. Here the
        // choice of the user makes the escape sequences switch the character set.
        QTest::newRow("ISO-2022-JP") << corpusFile("iso-2022-jp.txt") << TextEncoding::Iso2022Jp
                                     << true << TextEncoding::Iso2022Jp
                                     << "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\n";
        QTest::newRow("KOI8-R, CR LF") << QByteArray("\xF0\xD2\xC9\xD7\xC5\xD4\r\n")
                                       << TextEncoding::Koi8R << true << TextEncoding::Koi8R
                                       << "\u041F\u0440\u0438\u0432\u0435\u0442\n";
        // The mark in the file refines the choice: the format becomes UTF-8 with a mark, and the
        // text starts at "abc". Without this, writing the file back would lose three bytes.
        QTest::newRow("UTF-8 with its BOM") << bom + "abc" << TextEncoding::Utf8 << true
                                            << TextEncoding::Utf8WithBom << "abc";
        QTest::newRow("no UTF-8") << QByteArray("caf\xE9") << TextEncoding::Utf8 << false
                                  << TextEncoding::Utf8 << "";
        QTest::newRow("UTF-16 LE with its BOM") << utf16(u"ab", false) << TextEncoding::Utf16Le
                                                << true << TextEncoding::Utf16LeWithBom << "ab";
        QTest::newRow("UTF-16 BE without") << QByteArray("\0a\0\r\0\n", 6) << TextEncoding::Utf16Be
                                           << true << TextEncoding::Utf16Be << "a\n";
        // Three bytes are one unit and a half. The odd byte could not be written back, so nothing
        // is taken.
        QTest::newRow("UTF-16 of odd length") << QByteArray("\0a\0", 3) << TextEncoding::Utf16Be
                                              << false << TextEncoding::Utf16Be << "";
    }

    void chosenEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding, chosen);
        QFETCH(bool, taken);
        // An empty result means that the bytes were refused, and that is a regular answer here.
        // Its content may be read just after this check.
        const std::optional<DecodedText> decoded = decodeTextAs(bytes, chosen);
        QCOMPARE(decoded.has_value(), taken);
        if (!decoded)
            return;
        QFETCH(QString, text);
        QTEST(decoded->format.encoding, "encoding");
        QVERIFY2(QString::fromUtf8(decoded->utf8).startsWith(text),
                 qPrintable(QString::fromUtf8(decoded->utf8)));
        QCOMPARE(encodeText(decoded->utf8, decoded->format), bytes);
    }

    // Legacy text is written in its encoding, its breaks as the format says; a character it
    // cannot hold makes the whole text UTF-8.
    void encodeLegacy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding>("written");

        // Characters take two bytes and breaks one byte for each of CR and LF, so the expected
        // file has 2 + 2 + 2 + 2 = 8 bytes.
        QTest::newRow("Shift-JIS, CR LF") << "\u65E5\u672C\n\u65E5" << TextEncoding::ShiftJis
                                          << LineBreak::CrLf
                                          << QByteArray("\x93\xfa\x96\x7b\r\n\x93\xfa")
                                          << TextEncoding::ShiftJis;
        // The lengths differ by character: four bytes for the emoji, four for the sharp s and two
        // for the euro sign, ten in all.
        QTest::newRow("GB18030, four bytes") << "\U0001F600\u00DF\u20AC" << TextEncoding::Gb18030
                                             << LineBreak::Lf
                                             << QByteArray("\x94\x39\xFC\x36\x81\x30\x89\x38\xA2\xE3")
                                             << TextEncoding::Gb18030;
        // Back to ASCII before the LF, and at the end.
        QTest::newRow("ISO-2022-JP") << "\u65E5\u672C\na\u65E5" << TextEncoding::Iso2022Jp
                                     << LineBreak::Cr
                                     << QByteArray("\x1B$BF|K\\\x1B(B\ra\x1B$BF|\x1B(B")
                                     << TextEncoding::Iso2022Jp;
        QTest::newRow("euro in ISO-8859-15") << "5 \u20AC" << TextEncoding::Iso8859_15
                                             << LineBreak::Lf << QByteArray("5 \xA4")
                                             << TextEncoding::Iso8859_15;
        // The euro sign is not in ISO-8859-1, so its three UTF-8 bytes are written. In the row
        // before, ISO-8859-15 has it as the single byte 0xA4.
        QTest::newRow("euro not in ISO-8859-1") << "5 \u20AC\n" << TextEncoding::Iso8859_1
                                                << LineBreak::CrLf
                                                << QByteArray("5 \xE2\x82\xAC\r\n")
                                                << TextEncoding::Utf8;
        // The first letter is in ISO-8859-2, the second is not. Both are written in UTF-8, since a
        // file in two encodings could not be read back.
        QTest::newRow("Cyrillic not in ISO-8859-2") << "\u017D\u0416" << TextEncoding::Iso8859_2
                                                    << LineBreak::Lf
                                                    << QByteArray("\xC5\xBD\xD0\x96")
                                                    << TextEncoding::Utf8;
        // The Cyrillic letter follows nearly three piece sizes of text that Windows-1250 holds, so
        // the fallback must also undo what has been converted by then.
        const QString late = manyPieces("\u0416");
        QTest::newRow("Windows-1250, Cyrillic in the last piece")
            << late << TextEncoding::Windows1250 << LineBreak::Lf << late.toUtf8()
            << TextEncoding::Utf8;
    }

    void encodeLegacy()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        TextFormat written;
        const QByteArray encoded = encodeText(text.toUtf8(), {encoding, lineBreak}, &written);
        QCOMPARE(encoded.size(), bytes.size());
        QCOMPARE(encoded, bytes);
        QTEST(written.encoding, "written");
    }

    // The character the save asks about: the first the encoding cannot hold.
    void unencodable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TextEncoding>("encoding");
        // The offset counts bytes of the UTF-8 text, not characters. It cannot use 0 for "nothing
        // found", since 0 is the place of the first character.
        QTest::addColumn<qsizetype>("offset"); // -1: the encoding holds it all
        QTest::addColumn<uint>("character");

        // Eleven characters in 13 bytes, as the two accented letters take two each. A character
        // appended to it is therefore expected at offset 13.
        const QByteArray latin = QString("na\u00EFve caf\u00E9\n").toUtf8();
        QTest::newRow("Cyrillic in Windows-1252") << latin + "\xD0\x96" << TextEncoding::Windows1252
                                                  << latin.size() << 0x416u;
        QTest::newRow("Greek in Windows-1252") << latin + "\xCE\xA9" << TextEncoding::Windows1252
                                               << latin.size() << 0x3A9u;
        QTest::newRow("Latin-1 in Windows-1252") << latin << TextEncoding::Windows1252
                                                 << qsizetype(-1) << 0u;
        QTest::newRow("anything in UTF-8") << latin + "\xF0\x9F\x98\x80" << TextEncoding::Utf8
                                           << qsizetype(-1) << 0u;
        // The two Japanese characters take three bytes each and the omega two, which puts the
        // emoji at 8. Shift-JIS has the omega, so the search must pass over it.
        QTest::newRow("emoji after Japanese in Shift-JIS")
            << QString("\u65E5\u672C\u03A9\U0001F600").toUtf8() << TextEncoding::ShiftJis
            << qsizetype(8) << 0x1F600u;
        QTest::newRow("euro in ISO-8859-1") << QByteArray("\xE2\x82\xACuro") << TextEncoding::Iso8859_1
                                            << qsizetype(0) << 0x20ACu;
        QTest::newRow("euro in ISO-8859-15") << QByteArray("\xE2\x82\xACuro")
                                             << TextEncoding::Iso8859_15 << qsizetype(-1) << 0u;
        // A byte that is no UTF-8 counts as something the encoding cannot hold. It has no code
        // point of its own, so it is reported as U+FFFD, the replacement character.
        QTest::newRow("no UTF-8 in UTF-16") << QByteArray("a\xFF") << TextEncoding::Utf16Le
                                            << qsizetype(1) << 0xFFFDu;
        const QByteArray late = manyPieces("\u0416").toUtf8();
        QTest::newRow("late in Windows-1250") << late << TextEncoding::Windows1250
                                              << late.indexOf("\xD0\x96") << 0x416u;
    }

    void unencodable()
    {
        QFETCH(QByteArray, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(qsizetype, offset);
        QFETCH(uint, character);
        const std::optional<Unencodable> found = firstUnencodable(text, encoding);
        // The result must be empty exactly where the row says -1, and the comparison of place and
        // character follows just for a hit.
        QCOMPARE(found.has_value(), offset >= 0);
        if (found) {
            QCOMPARE(found->offset, offset);
            QCOMPARE(uint(found->character), character);
        }
    }

    // A new document ends in a line break of its kind when it is written; text that ends in
    // one, and an empty one, are written as they are.
    void finalBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("LF") << "a\nb" << TextEncoding::Utf8 << LineBreak::Lf << QByteArray("a\nb\n");
        QTest::newRow("CR LF") << "a\nb" << TextEncoding::Utf8 << LineBreak::CrLf
                               << QByteArray("a\r\nb\r\n");
        QTest::newRow("ends in one") << "a\n" << TextEncoding::Utf8 << LineBreak::Lf
                                     << QByteArray("a\n");
        // An empty text gets no break although the flag is set, so the file is the mark alone.
        QTest::newRow("empty") << "" << TextEncoding::Utf8WithBom << LineBreak::Lf << bom;
        QTest::newRow("UTF-16 BE with BOM") << "a" << TextEncoding::Utf16BeWithBom
                                            << LineBreak::CrLf << utf16(u"a\r\n", true);
        QTest::newRow("Shift-JIS") << "\u65E5" << TextEncoding::ShiftJis << LineBreak::Cr
                                   << QByteArray("\x93\xfa\r");
        // After the Japanese character the bytes 1B 28 42 switch back to ASCII, and the added LF
        // comes after them. Before them it would be read as part of the Japanese text.
        QTest::newRow("ISO-2022-JP, after the shift back") << "\u65E5" << TextEncoding::Iso2022Jp
                                                           << LineBreak::Lf
                                                           << QByteArray("\x1B$BF|\x1B(B\n");
    }

    void finalBreak()
    {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        TextFormat format{encoding, lineBreak};
        // The flag is off unless set, as the encode() rows show: "a\n\nb" is written there without
        // a break at its end.
        format.finalBreak = true;
        QTEST(encodeText(text.toUtf8(), format), "bytes");
    }

    // The fast check says what Qt's says, wherever a character falls against its blocks of
    // 32 bytes: at the start, across the end of one, cut off at the very end.
    void utf8Validation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The place of the first byte of the first bad character, or -1 if the text is valid. For
        // a character cut short it is the lead byte and not the point where the sequence breaks
        // off.
        QTest::addColumn<qsizetype>("firstInvalid");

        QTest::newRow("empty") << QByteArray() << qsizetype(-1);
        QTest::newRow("ASCII") << QByteArray("plain text") << qsizetype(-1);
        QTest::newRow("two bytes") << QByteArray("\xC3\xA4") << qsizetype(-1);
        QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << qsizetype(-1);
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << qsizetype(-1);
        QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << qsizetype(-1);
        QTest::newRow("noncharacter") << QByteArray("\xEF\xBF\xBF") << qsizetype(-1);
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << qsizetype(-1);
        QTest::newRow("lone continuation") << QByteArray("a\x80") << qsizetype(1);
        // C3 A4 is a complete character, so the second A4 is the one at fault, at offset 2.
        QTest::newRow("two continuations") << QByteArray("\xC3\xA4\xA4") << qsizetype(2);
        QTest::newRow("overlong two") << QByteArray("\xC1\xBF") << qsizetype(0);
        // E0 9F BF would be U+07FF, which fits in two bytes. The x before it shifts the expected
        // place to 1.
        QTest::newRow("overlong three") << QByteArray("x\xE0\x9F\xBF") << qsizetype(1);
        QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << qsizetype(0);
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << qsizetype(0);
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << qsizetype(0);
        QTest::newRow("F5") << QByteArray("\xF5\x80\x80\x80") << qsizetype(0);
        QTest::newRow("FF") << QByteArray("ab\xFF") << qsizetype(2);
        // The x ends the character too early, but the place reported is 0, where E2 began it.
        QTest::newRow("lead then ASCII") << QByteArray("\xE2\x82x") << qsizetype(0);
        QTest::newRow("cut off, two") << QByteArray("ab\xC3") << qsizetype(2);
        QTest::newRow("cut off, three") << QByteArray("ab\xE2\x82") << qsizetype(2);
        QTest::newRow("cut off, four") << QByteArray("\xF0\x9F\x98") << qsizetype(0);
        QTest::newRow("Shift-JIS") << QByteArray("\x93\xfa\x96\x7b") << qsizetype(0);
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << qsizetype(3);
    }

    void utf8Validation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, firstInvalid);
        // Up to 40 bytes in front move the character past a whole 32-byte block, so it starts at,
        // and falls across, each position of the block's end. With 31 in front, a three-byte
        // character has one byte in the first block and two in the next.
        for (int before = 0; before <= 40; ++before) {
            for (const int after : {0, 1, 29, 31, 32, 33}) {
                const QByteArray text = QByteArray(before, 'x') + bytes + QByteArray(after, 'y');
                // The function is compared with Qt and, on the next line, with the table. A wrong
                // entry in the table therefore shows up as well.
                QCOMPARE(isUtf8(text), QByteArrayView(text).isValidUtf8());
                QCOMPARE(isUtf8(text), firstInvalid < 0);
                if (after == 0)
                    QCOMPARE(firstInvalidUtf8(text), firstInvalid < 0 ? -1 : before + firstInvalid);
            }
        }
    }

    // Random runs of good and bad characters, against Qt's check.
    void utf8ValidationAgreesWithQt()
    {
        // Valid characters are mixed with broken ones. Neighbours can also join: C2 followed by 80
        // is a valid U+0080. Whether a text is valid thus cannot be told from the pieces picked,
        // and Qt's check has to decide.
        const QByteArray pieces[] = {"a", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                     "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
                                     "\xE0\x80\xAF", "\xEF\xBF\xBF", "\xC2", "\xE2\x82", "\xFF",
                                     "\xF5\x80\x80", "\xE0\xA0\x80", "\xED\x9F\xBF"};
        // The fixed seed gives the same sequence in each run, so a text that fails once will fail
        // again.
        std::mt19937 random(24);
        for (int round = 0; round < 20000; ++round) {
            // Up to 69 x in front shift the pieces against the blocks, by more than two blocks at
            // most.
            QByteArray text(int(random() % 70), 'x');
            for (int i = int(random() % 40); i > 0; --i)
                text += pieces[random() % std::size(pieces)];
            // About one text in four gets one byte overwritten at random, which yields sequences
            // that the list does not contain. The test for empty also keeps the modulo below from
            // dividing by zero.
            if (random() % 4 == 0 && !text.isEmpty())
                text[random() % text.size()] = char(random());
            const bool valid = QByteArrayView(text).isValidUtf8();
            QCOMPARE(isUtf8(text), valid);
            // The function that finds the place must report none exactly when the text is valid,
            // so the two checks cannot contradict each other.
            QCOMPARE(firstInvalidUtf8(text) < 0, valid);
        }
    }
};

// This main creates no application object, as the conversions tested here work on bytes and
// strings without an event loop.
QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
