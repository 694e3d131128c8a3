#include "EncodingDetection.h"

#include "text/Encodings.h"
#include "text/LegacyCodec.h"

#include <uchardet/uchardet.h>

#include <QChar>

#include <algorithm>
#include <cstring>

namespace {

// Fewer bytes above 0x7F than this tell the detector too little.
constexpr qsizetype leastEvidence = 4;
// Of UTF-16 without a byte-order mark: at least this many characters, and one in this many,
// have a NUL byte, and at the most this share of its characters is no text.
constexpr qsizetype utf16LeastNuls = 8;
constexpr qsizetype utf16NulEvery = 16;
constexpr double utf16MostNonText = 0.1;

class Detector
{
public:
    Detector() : m_handle(uchardet_new()) {}
    ~Detector() { uchardet_delete(m_handle); }
    Detector(const Detector &) = delete;
    Detector &operator=(const Detector &) = delete;

    // The name of what it finds, empty when it finds nothing.
    QByteArray charset(QByteArrayView sample)
    {
        if (!m_handle || uchardet_handle_data(m_handle, sample.data(), size_t(sample.size())) != 0)
            return {};
        uchardet_data_end(m_handle);
        return QByteArray(uchardet_get_charset(m_handle));
    }

private:
    uchardet_t m_handle;
};

qsizetype bytesAbove7F(QByteArrayView bytes)
{
    return std::count_if(bytes.begin(), bytes.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A guess that reads the sample as Windows-1252 does shows nothing new, and Windows-1252
// holds more of what the user may type.
bool readsAsWindows1252(QByteArrayView sample, TextEncoding encoding)
{
    const std::optional<QByteArray> text = decodeLegacy(sample, encoding);
    if (!text)
        return false;
    QByteArray windows1252;
    appendWindows1252(sample, windows1252);
    return *text == windows1252;
}

bool isTextCharacter(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || QChar::isPrint(c);
}

// Whether the units (low byte first or not) read as text: no NUL character, no surrogate
// without its other half but one cut off at the very end, hardly a character text never has.
bool readsAsUtf16(QByteArrayView bytes, bool bigEndian)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    const auto unit = [&](qsizetype i) -> char32_t {
        return bigEndian ? char32_t(p[2 * i] << 8 | p[2 * i + 1])
                         : char32_t(p[2 * i + 1] << 8 | p[2 * i]);
    };
    qsizetype characters = 0;
    qsizetype nonText = 0;
    for (qsizetype i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c == 0)
            return false;
        if (c >= 0xD800 && c < 0xE000) {
            if (i + 1 == units)
                break;
            const char32_t low = unit(++i);
            if (c >= 0xDC00 || low < 0xDC00 || low >= 0xE000)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        ++characters;
        nonText += isTextCharacter(c) ? 0 : 1;
    }
    return characters > 0 && double(nonText) <= utf16MostNonText * double(characters);
}

} // namespace

TextEncoding detectLegacyEncoding(QByteArrayView sample)
{
    if (std::memchr(sample.data(), 0, size_t(sample.size())) || bytesAbove7F(sample) < leastEvidence)
        return TextEncoding::Windows1252;
    const std::optional<TextEncoding> found = encodingOfDetectorName(Detector().charset(sample));
    if (!found || !isLegacy(*found) || readsAsWindows1252(sample, *found))
        return TextEncoding::Windows1252;
    return *found;
}

std::optional<TextEncoding> utf16WithoutBom(QByteArrayView start)
{
    const qsizetype units = start.size() / 2;
    if (units < 2 || !std::memchr(start.data(), 0, size_t(start.size())))
        return std::nullopt;
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype i = 0; i < units; ++i) {
        evenNuls += start[2 * i] == 0 ? 1 : 0;
        oddNuls += start[2 * i + 1] == 0 ? 1 : 0;
    }
    // The NULs of UTF-16 lie on the side of the high bytes; a character with a low byte of 0
    // (U+0100, U+4E00) is rare.
    const auto highSide = [units](qsizetype high, qsizetype low) {
        return high >= utf16LeastNuls && high * utf16NulEvery >= units && low * 8 <= high;
    };
    const QByteArrayView pairs = start.first(2 * units);
    if (highSide(oddNuls, evenNuls) && readsAsUtf16(pairs, false))
        return TextEncoding::Utf16Le;
    if (highSide(evenNuls, oddNuls) && readsAsUtf16(pairs, true))
        return TextEncoding::Utf16Be;
    return std::nullopt;
}
