#include "TextStream.h"

#include "platform/HugePages.h"
#include "text/Utf8Validation.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

} // namespace

bool LineLengthWatch::fits(QByteArrayView piece)
{
    // Only a line that runs on from the pieces before can be too long: only the first and the
    // last break of a piece count.
    const char *begin = piece.data();
    const char *end = begin + piece.size();
    const char *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(piece.size())));
    const char *cr = static_cast<const char *>(std::memchr(begin, '\r', size_t(piece.size())));
    const char *first = !lf ? cr : !cr ? lf : std::min(lf, cr);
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

bool startsAsUtf16(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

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
    if (!m_mode.windows1252)
        end = characterBoundary(bytes, end);
    const QByteArray held = bytes.sliced(end).toByteArray();
    const bool decoded = decodeBody(bytes.first(end), text);
    m_held = held;
    return decoded;
}

bool TextStreamDecoder::finish(QByteArray &text)
{
    text.resize(0);
    return decodeBody(std::exchange(m_held, QByteArray()), text);
}

bool TextStreamDecoder::decodeBody(QByteArrayView body, QByteArray &text)
{
    if (m_read == 0 && !m_mode.windows1252 && body.startsWith(utf8Bom)) {
        m_bom = true;
        body = body.sliced(utf8Bom.size());
        m_read += utf8Bom.size();
    }
    if (!m_mode.windows1252 && !isUtf8(body)) {
        m_mode.windows1252 = true;
        return false;
    }
    if (!settleBreaks(body)) {
        m_mode.literalBreaks = true;
        return false;
    }
    m_read += body.size();
    const bool fold = !m_mode.literalBreaks && m_anyBreak && m_firstBreak != LineBreak::Lf;
    const auto put = [this, &text](QByteArrayView bytes) {
        if (m_mode.windows1252)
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

// Learns the first break, and whether the body holds another kind: then the breaks are
// mixed, and false comes back unless they are kept as they are already.
bool TextStreamDecoder::settleBreaks(QByteArrayView body)
{
    const char *p = body.data();
    const char *end = p + body.size();
    if (!m_anyBreak) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t((lf ? lf : end) - p)));
        if (!cr && !lf)
            return true;
        m_anyBreak = true;
        m_firstBreak = !cr ? LineBreak::Lf
                       : cr + 1 < end && cr[1] == '\n' ? LineBreak::CrLf
                                                       : LineBreak::Cr;
    }
    if (m_mode.literalBreaks)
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

TextFormat TextStreamDecoder::format() const
{
    TextFormat format;
    format.encoding = m_mode.windows1252 ? TextEncoding::Windows1252
                      : m_bom            ? TextEncoding::Utf8WithBom
                                         : TextEncoding::Utf8;
    format.lineBreak = m_anyBreak ? m_firstBreak : LineBreak::CrLf;
    format.mixedBreaks = m_mode.literalBreaks;
    return format;
}

bool decodeTextStream(const std::function<qint64(char *, qint64)> &read,
                      const std::function<bool()> &rewind, const TextStreamSink &sink,
                      qsizetype pieceSize, TextFormat *format)
{
    // Both blocks at least as large as those the system maps afresh (and takes back when
    // they go), even where only a part is used: freed on the heap they would stay resident.
    QByteArray buffer(std::max<qsizetype>(pieceSize, HugeBlockSize), Qt::Uninitialized);
    // Room for a piece and what was held back, each byte three in UTF-8 at the most.
    QByteArray text;
    text.reserve(std::max<qsizetype>(3 * (pieceSize + 4), HugeBlockSize));
    TextStreamDecoder::Mode mode;
    for (bool first = true;; first = false) {
        if (!first) {
            if (!rewind())
                return false;
            sink.startOver();
        }
        // Each new start knows more: at most three.
        TextStreamDecoder decoder(mode);
        bool whole = true;
        for (;;) {
            const qint64 got = read(buffer.data(), pieceSize);
            if (got < 0)
                return false;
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
            return true;
        }
        mode = decoder.mode();
    }
}
