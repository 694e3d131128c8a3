// The decoder and encoder of text files, on any bytes: a file decoded and encoded again is
// the same file, in one piece or many, also in an encoding the user chose; a character put
// at the start of a line changes that line alone; and text that is no UTF-8 at all is
// encoded without a fault.

#include "Check.h"
#include "FileLines.h"

#include "text/TextFile.h"

#include <cstdint>

namespace {

QByteArray inPieces(QByteArrayView text, const TextFormat &format, TextFormat *written)
{
    QByteArray joined;
    const bool complete = encodeTextInPieces(
        text, format,
        [&joined](QByteArrayView piece) {
            joined += piece;
            return true;
        },
        written);
    FUZZ_CHECK(complete);
    return joined;
}

void checkRoundTrip(const QByteArray &bytes)
{
    const DecodedText decoded = decodeText(bytes);
    FUZZ_CHECK(QByteArrayView(decoded.utf8).isValidUtf8());
    FUZZ_CHECK(decoded.format.mixedBreaks || !decoded.utf8.contains('\r'));
    QByteArray own(bytes.constData(), bytes.size());
    const DecodedText inPlace = decodeText(std::move(own));
    FUZZ_CHECK(inPlace.utf8 == decoded.utf8 && inPlace.format == decoded.format);

    TextFormat written;
    FUZZ_CHECK(encodeText(decoded.utf8, decoded.format, &written) == bytes);
    FUZZ_CHECK(written == decoded.format);
    FUZZ_CHECK(inPieces(decoded.utf8, decoded.format, &written) == bytes);
    FUZZ_CHECK(written == decoded.format);
}

// An "x" at the start of one of the lines, the line chosen by `choice`.
void checkTypedCharacter(const QByteArray &bytes, unsigned choice)
{
    const DecodedText decoded = decodeText(bytes);
    const QList<qsizetype> starts = fileLineStarts(bytes, decoded.format.encoding);
    QList<qsizetype> textStarts{0};
    for (qsizetype at = 0; at < decoded.utf8.size(); ++at) {
        const char c = decoded.utf8[at];
        if (c == '\r' && at + 1 < decoded.utf8.size() && decoded.utf8[at + 1] == '\n')
            ++at;
        if (c == '\r' || c == '\n')
            textStarts << at + 1;
    }
    FUZZ_CHECK(textStarts.size() == starts.size());
    const qsizetype line = choice % starts.size();
    QByteArray text = decoded.utf8;
    text.insert(textStarts[line], 'x');
    QByteArray expected = bytes;
    expected.insert(starts[line], encodedX(decoded.format.encoding));
    TextFormat written;
    FUZZ_CHECK(encodeText(text, decoded.format, &written) == expected);
    FUZZ_CHECK(written == decoded.format);
}

// Encodings of every kind: Unicode, one byte a character, several, stateful.
constexpr TextEncoding someEncodings[] = {
    TextEncoding::Utf8,     TextEncoding::Utf8WithBom, TextEncoding::Windows1252,
    TextEncoding::Utf16LeWithBom, TextEncoding::Utf16BeWithBom, TextEncoding::Utf16Le,
    TextEncoding::Utf16Be,  TextEncoding::Koi8R,       TextEncoding::ShiftJis,
    TextEncoding::Gb18030,  TextEncoding::Iso2022Jp,
};

// Read in an encoding chosen, bytes that are taken come back as they were.
void checkChosen(const QByteArray &bytes)
{
    for (const TextEncoding encoding : someEncodings) {
        const std::optional<DecodedText> decoded = decodeTextAs(bytes, encoding);
        if (decoded)
            FUZZ_CHECK(encodeText(decoded->utf8, decoded->format) == bytes);
    }
}

// The bytes taken as editor text in every format: whatever they are, no fault.
void checkAnyText(const QByteArray &bytes)
{
    for (const TextEncoding encoding : someEncodings) {
        for (const LineBreak lineBreak : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
            for (const bool mixed : {false, true}) {
                const TextFormat format{encoding, lineBreak, mixed};
                TextFormat whole;
                TextFormat pieces;
                FUZZ_CHECK(encodeText(bytes, format, &whole) == inPieces(bytes, format, &pieces));
                FUZZ_CHECK(whole == pieces);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRoundTrip(bytes);
    checkTypedCharacter(bytes, size > 0 ? data[0] : 0);
    checkChosen(bytes);
    checkAnyText(bytes);
    return 0;
}
