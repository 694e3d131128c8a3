#include "LegacyCodec.h"

#include "text/Encodings.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <iterator>

namespace {

struct ConverterClose
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// A converter that stops at a byte or character it cannot convert, where ICU would put in a
// substitute by default.
Converter strictConverter(const char *name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error))
        return {};
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &error);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &error);
    return U_SUCCESS(error) ? std::move(converter) : Converter();
}

// Bytes of one encoding to bytes of another, through the UTF-16 that ICU holds between
// two pieces.
class Pipe
{
public:
    Pipe(const char *from, const char *to) : m_from(strictConverter(from)), m_to(strictConverter(to))
    {
    }

    // Appends what the bytes become to `out`; `flush` ends the input.
    bool convert(QByteArrayView in, bool flush, QByteArray &out)
    {
        if (!m_from || !m_to)
            return false;
        const char *source = in.isEmpty() ? "" : in.data();
        const char *sourceEnd = source + in.size();
        for (;;) {
            // Three bytes out for each byte in at the most, but for a shift of a stateful
            // encoding, which takes another round.
            const qsizetype had = out.size();
            out.resize(had + 3 * (sourceEnd - source) + 16);
            char *target = out.data() + had;
            UErrorCode error = U_ZERO_ERROR;
            ucnv_convertEx(m_to.get(), m_from.get(), &target, out.data() + out.size(), &source,
                           sourceEnd, m_pivot, &m_pivotSource, &m_pivotTarget,
                           m_pivot + std::size(m_pivot), false, flush, &error);
            out.truncate(target - out.constData());
            if (error != U_BUFFER_OVERFLOW_ERROR)
                return U_SUCCESS(error);
        }
    }

    UConverter *from() const { return m_from.get(); }
    UConverter *to() const { return m_to.get(); }

private:
    Converter m_from;
    Converter m_to;
    UChar m_pivot[4096];
    UChar *m_pivotSource = m_pivot;
    UChar *m_pivotTarget = m_pivot;
};

} // namespace

struct LegacyDecoder::Converters
{
    explicit Converters(const char *name) : read(name, "UTF-8"), writeBack("UTF-8", name) {}
    Pipe read;
    Pipe writeBack;
};

LegacyDecoder::LegacyDecoder(TextEncoding encoding)
    : m_converters(std::make_unique<Converters>(encodingInfo(encoding).converter))
{
}

LegacyDecoder::~LegacyDecoder() = default;

bool LegacyDecoder::decode(QByteArrayView bytes, QByteArray &utf8)
{
    const qsizetype from = utf8.size();
    m_written.resize(0);
    return m_converters->read.convert(bytes, false, utf8)
           && m_converters->writeBack.convert(QByteArrayView(utf8).sliced(from), false, m_written)
           && matches(bytes);
}

bool LegacyDecoder::finish(QByteArray &utf8)
{
    const qsizetype from = utf8.size();
    m_written.resize(0);
    return m_converters->read.convert({}, true, utf8)
           && m_converters->writeBack.convert(QByteArrayView(utf8).sliced(from), true, m_written)
           && matches({}) && m_unmatched.isEmpty();
}

// What was written back must be what was read: the bytes held from before, then the new ones.
bool LegacyDecoder::matches(QByteArrayView given)
{
    const QByteArrayView written = m_written;
    const qsizetype held = std::min(written.size(), m_unmatched.size());
    if (QByteArrayView(m_unmatched).first(held) != written.first(held))
        return false;
    const QByteArrayView rest = written.sliced(held);
    if (rest.size() > given.size() || given.first(rest.size()) != rest)
        return false;
    if (held < m_unmatched.size())
        m_unmatched = m_unmatched.sliced(held) + given.toByteArray();
    else
        m_unmatched = given.sliced(rest.size()).toByteArray();
    return true;
}

struct LegacyEncoder::Converters
{
    explicit Converters(const char *name) : write("UTF-8", name) {}
    Pipe write;
};

LegacyEncoder::LegacyEncoder(TextEncoding encoding)
    : m_converters(std::make_unique<Converters>(encodingInfo(encoding).converter))
{
}

LegacyEncoder::~LegacyEncoder() = default;

bool LegacyEncoder::encode(QByteArrayView utf8, bool last, QByteArray &bytes)
{
    return m_converters->write.convert(utf8, last, bytes);
}

char32_t LegacyEncoder::failedCharacter() const
{
    UChar units[8];
    int8_t length = std::size(units);
    UErrorCode error = U_ZERO_ERROR;
    ucnv_getInvalidUChars(m_converters->write.to(), units, &length, &error);
    if (U_FAILURE(error) || length <= 0)
        return 0xFFFD;
    char32_t character = 0;
    int32_t at = 0;
    U16_NEXT(units, at, length, character);
    return character;
}

std::optional<QByteArray> decodeLegacy(QByteArrayView bytes, TextEncoding encoding)
{
    // A piece at a time, so that the bytes written back for the check stay small.
    constexpr qsizetype piece = 1024 * 1024;
    LegacyDecoder decoder(encoding);
    QByteArray utf8;
    utf8.reserve(bytes.size() + bytes.size() / 2);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        if (!decoder.decode(bytes.sliced(at, std::min(piece, bytes.size() - at)), utf8))
            return std::nullopt;
    }
    if (!decoder.finish(utf8))
        return std::nullopt;
    return utf8;
}
