// The recovery journal's decoder on any bytes: what it takes is a run of edits that fit the
// text as the ones before left it, read again alike from what it took alone, encoded again
// alike, and a prefix of the bytes gives a prefix of the edits; what was typed, the base not
// at hand, is the text the edits make with the base's bytes left out.

#include "Check.h"

#include "text/JournalFormat.h"

#include <cstdint>
#include <vector>

namespace {

// Bases longer than this are not made byte by byte to check what was typed.
constexpr qint64 LongestBaseMade = 4096;

// Every edit fits the text as the edits before it left it, and is an insertion or a deletion.
void checkEditsFit(const JournalContent &content)
{
    qint64 length = content.base.length;
    for (const TextEdit &edit : content.edits) {
        FUZZ_CHECK(edit.position >= 0 && edit.position <= length);
        FUZZ_CHECK(edit.removed >= 0 && edit.removed <= length - edit.position);
        FUZZ_CHECK((edit.removed > 0) != !edit.inserted.isEmpty());
        length += edit.inserted.size() - edit.removed;
    }
}

// Written again by the encoder, the edits read back as they were.
void checkEncodedAgain(const JournalContent &content)
{
    QByteArray bytes = encodeJournalBase(content.base);
    qint64 cursor = 0;
    for (const TextEdit &edit : content.edits)
        bytes += encodeJournalEdit(edit, cursor);
    const JournalContent again = decodeJournal(bytes);
    FUZZ_CHECK(again.valid && again.base == content.base && again.edits == content.edits);
    FUZZ_CHECK(again.validSize == bytes.size() && again.cursor == cursor);
}

// The text made from a base of `length` bytes: which bytes are the base's, which typed.
struct MadeByte
{
    bool typed;
    char byte;
};

// What survivingInsertions must give: the typed runs in text order, a line break where base
// bytes stand between two of them.
QByteArray typedRuns(qint64 baseLength, const QList<TextEdit> &edits)
{
    std::vector<MadeByte> text(size_t(baseLength), MadeByte{false, 0});
    for (const TextEdit &edit : edits) {
        const auto at = text.begin() + edit.position;
        text.erase(at, at + edit.removed);
        std::vector<MadeByte> inserted;
        for (const char c : edit.inserted)
            inserted.push_back({true, c});
        text.insert(text.begin() + edit.position, inserted.begin(), inserted.end());
    }
    QByteArray runs;
    bool baseBetween = false;
    for (const MadeByte &made : text) {
        if (!made.typed) {
            baseBetween = true;
            continue;
        }
        if (baseBetween && !runs.isEmpty())
            runs.append('\n');
        baseBetween = false;
        runs.append(made.byte);
    }
    return runs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const JournalContent content = decodeJournal(bytes);
    FUZZ_CHECK(content.validSize >= 0 && content.validSize <= bytes.size());
    if (!content.valid) {
        FUZZ_CHECK(content.edits.isEmpty() && content.validSize == 0);
        FUZZ_CHECK(!content.newer || bytes.startsWith("QNJ"));
        return 0;
    }
    FUZZ_CHECK(!content.newer);
    checkEditsFit(content);
    checkEncodedAgain(content);

    // What was taken alone reads as the whole did.
    const JournalContent taken = decodeJournal(bytes.first(content.validSize));
    FUZZ_CHECK(taken.valid && taken.edits == content.edits && taken.validSize == content.validSize);
    // A run killed earlier leaves fewer bytes: it gives fewer edits, never others.
    const qsizetype cut = size > 0 ? qsizetype(data[0] * size / 256) : 0;
    const JournalContent shorter = decodeJournal(bytes.first(cut));
    FUZZ_CHECK(shorter.edits == content.edits.mid(0, shorter.edits.size()));
    FUZZ_CHECK(shorter.validSize <= cut);

    const QByteArray typed = survivingInsertions(content.base.length, content.edits);
    if (content.base.length <= LongestBaseMade)
        FUZZ_CHECK(typed == typedRuns(content.base.length, content.edits));
    return 0;
}
