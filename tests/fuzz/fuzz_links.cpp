// Link detection on any text: links in order, apart, inside the text and free of what ends
// a link; and linear: no byte is looked at more than a few times, whatever the text.

#include "Check.h"

#include "text/LinkDetector.h"

#include <cstdint>

namespace {

// Looks at a byte, in the worst case: each of the schemes tried at a word start.
constexpr qsizetype LooksPerByte = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView text(data, qsizetype(size));
    qsizetype looked = 0;
    const QList<LinkRange> links = findLinks(text, &looked);
    FUZZ_CHECK(looked <= LooksPerByte * (text.size() + 1));
    qsizetype after = 0;
    for (const LinkRange &link : links) {
        FUZZ_CHECK(link.start >= after && link.length > 0);
        FUZZ_CHECK(link.start + link.length <= text.size());
        for (const char c : text.sliced(link.start, link.length)) {
            const auto byte = static_cast<unsigned char>(c);
            FUZZ_CHECK(byte > ' ' && byte != 0x7F && c != '<' && c != '>' && c != '"');
        }
        after = link.start + link.length;
    }
    return 0;
}
