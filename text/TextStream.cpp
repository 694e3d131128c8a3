#include "TextStream.h"

#include "platform/HugePages.h"
#include "text/EncodingDetection.h"
#include "text/Encodings.h"
#include "text/LegacyCodec.h"
#include "text/Utf8Validation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr QByteArrayView utf8Bom("\xEF\xBB\xBF", 3);

// Where a piece of UTF-8 may end so that no character is cut: before the start of a
// character whose bytes do not all lie before `end`.
qsizetype characterBoundary(QByteArrayView bytes, qsizetype end)
{
    qsizetype at = end;
    for (int i = 0; i < 3 && at > 0 && (static_cast<unsigned char>(bytes[at - 1]) & 0xC0) == 0x80; ++i)
        --at;
    if (at == 0)
        return end;
    const auto lead = static_cast<unsigned char>(bytes[at - 1]);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return end - (at - 1) < length ? at - 1 : end;
}

// The bytes with each CR LF as LF, or each CR as LF: the breaks of a file folded to "\n".
template <typename Put>
void foldBreaks(QByteArrayView bytes, LineBreak lineBreak, Put put)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr) {
            put(QByteArrayView(p, end));
            return;
        }
        put(QByteArrayView(p, cr));
        if (lineBreak == LineBreak::Cr)
            put(QByteArrayView("\n", 1));
        p = cr + 1;
    }
}

// Appends the bytes to `text` with each CR LF as LF, in one pass that also checks them: false
// at a CR without a LF after it or a LF without a CR before it.
bool foldCrLf(QByteArrayView bytes, QByteArray &text)
{
    const qsizetype start = text.size();
    text.resize(start + bytes.size());
    char *out = text.data() + start;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    const auto atBreak = [&] {
        if (*p == '\n' || p + 1 == end || p[1] != '\n')
            return false;
        *out++ = '\n';
        p += 2;
        return true;
    };
#ifdef __SSE2__
    // Sixteen bytes copied at a time, the output never ahead of the input: the copy up to a
    // break is kept, what follows it is written again.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
        const int breaks = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        if (breaks == 0) {
            p += 16;
            out += 16;
            continue;
        }
        const int before = __builtin_ctz(unsigned(breaks));
        p += before;
        out += before;
        if (!atBreak())
            return false;
    }
#endif
    while (p < end) {
        if (*p != '\r' && *p != '\n')
            *out++ = *p++;
        else if (!atBreak())
            return false;
    }
    text.truncate(out - text.constData());
    return true;
}

// The bytes from `at` on that the detector is given, read anew from the start.
bool readSample(const std::function<qint64(char *, qint64)> &read,
                const std::function<bool()> &rewind, qint64 at, QByteArray &buffer,
                QByteArray *sample)
{
    if (!rewind())
        return false;
    for (qint64 done = 0; sample->size() < detectionSampleSize;) {
        const qint64 got = read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        const qint64 from = std::clamp<qint64>(at - done, 0, got);
        sample->append(buffer.constData() + from,
                       std::min<qint64>(got - from, detectionSampleSize - sample->size()));
        done += got;
    }
    return true;
}

} // namespace

bool LineLengthWatch::fits(QByteArrayView piece)
{
    // Only a line that runs on from the pieces before can be too long: only the first and the
    // last break of a piece count.
    const char *begin = piece.data();
    const char *end = begin + piece.size();
    const char *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(piece.size())));
    // A CR counts only before the first LF: a text without CRs is not read to its end.
    const char *cr =
        static_cast<const char *>(std::memchr(begin, '\r', size_t((lf ? lf : end) - begin)));
    const char *first = cr ? cr : lf;
    if (!first) {
        m_current += piece.size();
        return m_current <= m_longest;
    }
    if (m_current + (first - begin) > m_longest)
        return false;
    const char *last = end;
    while (last > first && last[-1] != '\n' && last[-1] != '\r')
        --last;
    m_current = end - last;
    return true;
}

TextStreamDecoder::TextStreamDecoder(Mode mode)
    : m_mode(mode),
      m_legacy(isLegacy(mode.encoding) ? std::make_unique<LegacyDecoder>(mode.encoding) : nullptr)
{
}

TextStreamDecoder::~TextStreamDecoder() = default;

bool TextStreamDecoder::decode(QByteArrayView piece, QByteArray &text)
{
    text.resize(0);
    QByteArray joined;
    QByteArrayView bytes = piece;
    if (!m_held.isEmpty()) {
        joined = m_held;
        joined.append(piece);
        bytes = joined;
    }
    // The byte-order mark is known once three bytes are.
    if (m_read == 0 && bytes.size() < utf8Bom.size()) {
        m_held = bytes.toByteArray();
        return true;
    }
    qsizetype end = bytes.size();
    // A LF may follow a CR at the end.
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    if (m_mode.encoding == TextEncoding::Utf8)
        end = characterBoundary(bytes, end);
    const QByteArray held = bytes.sliced(end).toByteArray();
    const bool decoded = decodeBody(bytes.first(end), text);
    m_held = held;
    return decoded;
}

bool TextStreamDecoder::finish(QByteArray &text)
{
    text.resize(0);
    if (!decodeBody(std::exchange(m_held, QByteArray()), text))
        return false;
    if (m_legacy && !m_legacy->finish(text)) {
        m_notInEncoding = true;
        return false;
    }
    return true;
}

bool TextStreamDecoder::decodeBody(QByteArrayView body, QByteArray &text)
{
    const bool utf8 = m_mode.encoding == TextEncoding::Utf8;
    if (m_read == 0 && utf8 && body.startsWith(utf8Bom)) {
        m_bom = true;
        body = body.sliced(utf8Bom.size());
        m_read += utf8Bom.size();
    }
    if (utf8 && !isUtf8(body)) {
        m_notUtf8At = m_read + firstInvalidUtf8(body);
        return false;
    }
    learnFirstBreak(body);
    // The breaks of UTF-8 with CR LF checked as they are folded.
    if (utf8 && !m_mode.literalBreaks && m_anyBreak && m_firstBreak == LineBreak::CrLf) {
        if (!foldCrLf(body, text)) {
            m_mode.literalBreaks = true;
            return false;
        }
        m_read += body.size();
        return true;
    }
    if (!settleBreaks(body)) {
        m_mode.literalBreaks = true;
        return false;
    }
    m_read += body.size();
    const bool fold = !m_mode.literalBreaks && m_anyBreak && m_firstBreak != LineBreak::Lf;
    if (m_legacy)
        return decodeLegacyBody(body, fold, text);
    const auto put = [this, &text](QByteArrayView bytes) {
        if (m_mode.encoding == TextEncoding::Windows1252)
            appendWindows1252(bytes, text);
        else
            text.append(bytes);
    };
    if (fold)
        foldBreaks(body, m_firstBreak, put);
    else
        put(body);
    return true;
}

// The breaks folded first, so that the converter takes the body in one piece.
bool TextStreamDecoder::decodeLegacyBody(QByteArrayView body, bool fold, QByteArray &text)
{
    if (fold) {
        m_folded.resize(0);
        foldBreaks(body, m_firstBreak, [this](QByteArrayView bytes) { m_folded.append(bytes); });
        body = m_folded;
    }
    if (m_legacy->decode(body, text))
        return true;
    m_notInEncoding = true;
    return false;
}

// Learns the first break, and whether the body holds another kind: then the breaks are
// mixed, and false comes back unless they are kept as they are already.
bool TextStreamDecoder::settleBreaks(QByteArrayView body)
{
    const char *p = body.data();
    const char *end = p + body.size();
    learnFirstBreak(body);
    if (!m_anyBreak || m_mode.literalBreaks)
        return true;
    switch (m_firstBreak) {
    case LineBreak::Lf:
        return !std::memchr(p, '\r', size_t(end - p));
    case LineBreak::Cr:
        return !std::memchr(p, '\n', size_t(end - p));
    case LineBreak::CrLf:
        break;
    }
    // Every CR before a LF and every LF after a CR. A piece never ends between the two.
    for (const char *at = p;;) {
        const char *cr = static_cast<const char *>(std::memchr(at, '\r', size_t(end - at)));
        const char *lf = static_cast<const char *>(std::memchr(at, '\n', size_t((cr ? cr : end) - at)));
        if (lf)
            return false;
        if (!cr)
            return true;
        if (cr + 1 == end || cr[1] != '\n')
            return false;
        at = cr + 2;
    }
}

void TextStreamDecoder::learnFirstBreak(QByteArrayView body)
{
    if (m_anyBreak)
        return;
    const char *p = body.data();
    const char *end = p + body.size();
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
    if (!cr && !lf)
        return;
    m_anyBreak = true;
    m_firstBreak = !cr ? LineBreak::Lf
                   : cr + 1 < end && cr[1] == '\n' ? LineBreak::CrLf
                                                   : LineBreak::Cr;
}

TextFormat TextStreamDecoder::format() const
{
    TextFormat format;
    format.encoding = m_mode.encoding != TextEncoding::Utf8 ? m_mode.encoding
                      : m_bom                               ? TextEncoding::Utf8WithBom
                                                            : TextEncoding::Utf8;
    format.lineBreak = m_anyBreak ? m_firstBreak : TextFormat().lineBreak;
    format.mixedBreaks = m_mode.literalBreaks;
    return format;
}

StreamDecoding decodeTextStream(const std::function<qint64(char *, qint64)> &read,
                                const std::function<bool()> &rewind, const TextStreamSink &sink,
                                qsizetype pieceSize, TextFormat *format,
                                std::optional<TextEncoding> chosen)
{
    // Both blocks at least as large as those the system maps afresh (and takes back when
    // they go), even where only a part is used: freed on the heap they would stay resident.
    QByteArray buffer(std::max<qsizetype>(pieceSize, HugeBlockSize), Qt::Uninitialized);
    // Room for a piece and what was held back, each byte three in UTF-8 at the most.
    QByteArray text;
    text.reserve(std::max<qsizetype>(3 * (pieceSize + 4), HugeBlockSize));
    TextStreamDecoder::Mode mode;
    if (chosen)
        mode.encoding = readingEncoding(*chosen);
    for (bool first = true;; first = false) {
        if (!first) {
            if (!rewind())
                return StreamDecoding::ReadFailed;
            sink.startOver();
        }
        // Each new start knows more: the breaks mixed, the encoding found, Windows-1252.
        TextStreamDecoder decoder(mode);
        bool whole = true;
        for (;;) {
            const qint64 got = read(buffer.data(), pieceSize);
            if (got < 0)
                return StreamDecoding::ReadFailed;
            if (got == 0)
                break;
            if (!decoder.decode(QByteArrayView(buffer.constData(), got), text)) {
                whole = false;
                break;
            }
            if (!text.isEmpty())
                sink.append(text);
        }
        if (whole && decoder.finish(text)) {
            if (!text.isEmpty())
                sink.append(text);
            *format = decoder.format();
            return StreamDecoding::Decoded;
        }
        mode = decoder.mode();
        if (decoder.notUtf8At() < 0 && !decoder.notInEncoding())
            continue;
        if (chosen)
            return StreamDecoding::NotInEncoding;
        if (decoder.notInEncoding()) {
            mode.encoding = TextEncoding::Windows1252;
            continue;
        }
        QByteArray sample;
        if (!readSample(read, rewind, decoder.notUtf8At(), buffer, &sample))
            return StreamDecoding::ReadFailed;
        mode.encoding = detectLegacyEncoding(sample);
    }
}
