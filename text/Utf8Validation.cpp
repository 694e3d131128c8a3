#include "Utf8Validation.h"

#include "platform/Utf8Sequence.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLNOTE_UTF8_AVX2 1
#endif

namespace {

#ifdef QUILLNOTE_UTF8_AVX2

// The check of Keiser and Lemire ("Validating UTF-8 in less than one instruction per byte",
// 2021): each byte's error bits are looked up from the high and low half of the byte before
// it and the high half of its own, so that one AND finds every wrong pair; what a pair cannot
// see (a third or fourth byte) is checked against the leads two and three bytes back.
constexpr std::uint8_t TooShort = 1 << 0;   // a lead or ASCII, then a lead or ASCII
constexpr std::uint8_t TooLong = 1 << 1;    // ASCII, then a continuation
constexpr std::uint8_t Overlong3 = 1 << 2;  // E0, then 80..9F
constexpr std::uint8_t TooLarge = 1 << 3;   // F4 and above, then 90..BF
constexpr std::uint8_t Surrogate = 1 << 4;  // ED, then A0..BF
constexpr std::uint8_t Overlong2 = 1 << 5;  // C0 or C1, then a continuation
constexpr std::uint8_t TooLarge1000 = 1 << 6; // F5 and above, then 80..8F
constexpr std::uint8_t Overlong4 = 1 << 6;  // F0, then 80..8F
constexpr std::uint8_t TwoContinuations = 1 << 7;
constexpr std::uint8_t Carry = TooShort | TooLong | TwoContinuations;

struct Avx2State
{
    __m256i byte1High;
    __m256i byte1Low;
    __m256i byte2High;
    __m256i error;
    __m256i previous;
    __m256i previousIncomplete;
};

__attribute__((target("avx2"))) __m256i table(std::uint8_t (&&entries)[16])
{
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i *>(entries));
    return _mm256_broadcastsi128_si256(half);
}

__attribute__((target("avx2"))) __m256i highHalves(__m256i bytes)
{
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The bytes shifted by `n` towards the end, the last `n` of the block before coming first.
template <int n>
__attribute__((target("avx2"))) __m256i before(__m256i input, __m256i previous)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

__attribute__((target("avx2"))) Avx2State startState()
{
    Avx2State state;
    state.byte1High = table({TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,
                             TooLong, TwoContinuations, TwoContinuations, TwoContinuations,
                             TwoContinuations, TooShort | Overlong2, TooShort,
                             TooShort | Overlong3 | Surrogate,
                             TooShort | TooLarge | TooLarge1000 | Overlong4});
    constexpr std::uint8_t large = Carry | TooLarge | TooLarge1000;
    state.byte1Low = table({Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry,
                            Carry, Carry | TooLarge, large, large, large, large, large, large,
                            large, large, large | Surrogate, large, large});
    constexpr std::uint8_t continuation = TooLong | Overlong2 | TwoContinuations;
    state.byte2High =
        table({TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
               continuation | Overlong3 | TooLarge1000 | Overlong4,
               continuation | Overlong3 | TooLarge, continuation | Surrogate | TooLarge,
               continuation | Surrogate | TooLarge, TooShort, TooShort, TooShort, TooShort});
    state.error = _mm256_setzero_si256();
    state.previous = _mm256_setzero_si256();
    state.previousIncomplete = _mm256_setzero_si256();
    return state;
}

__attribute__((target("avx2"))) __m256i pairErrors(const Avx2State &state, __m256i input,
                                                   __m256i previous1)
{
    const __m256i low = _mm256_and_si256(previous1, _mm256_set1_epi8(0x0F));
    return _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(state.byte1High, highHalves(previous1)),
                         _mm256_shuffle_epi8(state.byte1Low, low)),
        _mm256_shuffle_epi8(state.byte2High, highHalves(input)));
}

__attribute__((target("avx2"))) void checkBlock(Avx2State &state, __m256i input)
{
    if (_mm256_movemask_epi8(input) == 0) {
        // ASCII: fine, unless the block before ended inside a character.
        state.error = _mm256_or_si256(state.error, state.previousIncomplete);
        state.previous = input;
        state.previousIncomplete = _mm256_setzero_si256();
        return;
    }
    const __m256i errors = pairErrors(state, input, before<1>(input, state.previous));
    // A byte after E0..EF two back, or after F0..FF three back, must be a continuation.
    const __m256i third =
        _mm256_subs_epu8(before<2>(input, state.previous), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(before<3>(input, state.previous), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth),
                                          _mm256_set1_epi8(char(0x80)));
    state.error = _mm256_or_si256(state.error, _mm256_xor_si256(must, errors));
    // A lead too close to the end for its character.
    const __m256i last = _mm256_setr_epi8(
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    state.previousIncomplete = _mm256_subs_epu8(input, last);
    state.previous = input;
}

__attribute__((target("avx2"))) bool isUtf8Avx2(const unsigned char *p, qsizetype size)
{
    Avx2State state = startState();
    qsizetype at = 0;
    for (; size - at >= 32; at += 32)
        checkBlock(state, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + at)));
    // The rest after NULs, which also end a character cut off at the very end.
    unsigned char rest[32] = {};
    std::memcpy(rest, p + at, size_t(size - at));
    checkBlock(state, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rest)));
    const __m256i error = _mm256_or_si256(state.error, state.previousIncomplete);
    return _mm256_testz_si256(error, error) != 0;
}

#endif

} // namespace

bool isUtf8(QByteArrayView bytes)
{
#ifdef QUILLNOTE_UTF8_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return isUtf8Avx2(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
#endif
    return bytes.isValidUtf8();
}

qsizetype firstInvalidUtf8(QByteArrayView bytes)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = begin + bytes.size();
    for (const unsigned char *p = begin; p < end;) {
        const int length = utf8SequenceLength(p, end);
        if (length == 0)
            return p - begin;
        p += length;
    }
    return -1;
}
