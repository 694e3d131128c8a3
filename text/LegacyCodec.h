#pragma once

#include "text/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>

/// Decodes the bytes of a legacy encoding (one with a converter, Encodings.h) into UTF-8, a
/// piece at a time, through ICU. Nothing is guessed or replaced: a byte that is no character
/// of the encoding stops it, and so does text that the encoding would not write back as the
/// same bytes (ICU reads some bytes one way and writes their character another): every
/// piece's text is written back at once and compared with what it was read from. A file the
/// decoder takes is therefore saved unedited byte for byte.
class LegacyDecoder
{
public:
    explicit LegacyDecoder(TextEncoding encoding);
    ~LegacyDecoder();
    LegacyDecoder(const LegacyDecoder &) = delete;
    LegacyDecoder &operator=(const LegacyDecoder &) = delete;

    /// Appends the text of the next bytes to `utf8`; a character cut off at the end waits
    /// for the next piece. False once the bytes are no text of the encoding.
    bool decode(QByteArrayView bytes, QByteArray &utf8);
    /// The end of the bytes: false when a character was cut off.
    bool finish(QByteArray &utf8);

private:
    struct Converters;
    bool matches(QByteArrayView written);

    std::unique_ptr<Converters> m_converters;
    // What was read and not yet written back.
    QByteArray m_unmatched;
    QByteArray m_written;
};

/// Encodes UTF-8 in a legacy encoding, a piece at a time; a stateful encoding (ISO-2022-JP)
/// switches back to ASCII at the end. Nothing is replaced either: a character the encoding
/// has no bytes for stops it.
class LegacyEncoder
{
public:
    explicit LegacyEncoder(TextEncoding encoding);
    ~LegacyEncoder();
    LegacyEncoder(const LegacyEncoder &) = delete;
    LegacyEncoder &operator=(const LegacyEncoder &) = delete;

    /// Appends the bytes of the next piece of text to `bytes`; `last` ends the text. False at
    /// a character the encoding cannot hold (or bytes that are no UTF-8).
    bool encode(QByteArrayView utf8, bool last, QByteArray &bytes);
    /// The character it stopped at, once encode has failed.
    char32_t failedCharacter() const;

private:
    struct Converters;
    std::unique_ptr<Converters> m_converters;
};

/// The text of legacy bytes as a whole, or nothing when LegacyDecoder does not take them.
std::optional<QByteArray> decodeLegacy(QByteArrayView bytes, TextEncoding encoding);
