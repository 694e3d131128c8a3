#include "LineCutter.h"

#include <cstring>

namespace {

constexpr qsizetype pieceLength = LineCutter::pieceLength;

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const char *lastOf(const char *data, qsizetype size, char c)
{
    return static_cast<const char *>(memrchr(data, c, size_t(size)));
}

// The length of the piece that starts at `line`, of whose bytes there are more than a piece
// and none is a line break.
qsizetype cutLength(const char *line)
{
    const qsizetype reach = pieceLength - LineCutter::blankReach;
    if (const char *blank = lastOf(line + reach, LineCutter::blankReach, ' '))
        return blank - line + 1;
    qsizetype length = pieceLength;
    while (length > pieceLength - 3 && continuesCharacter(line[length]))
        --length;
    return continuesCharacter(line[length]) ? pieceLength : length;
}

} // namespace

qsizetype LineCutter::settle(QByteArrayView text, const Output &out)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    qsizetype handed = 0;
    qsizetype piece = 0;
    while (size - piece > pieceLength) {
        // A break among the first bytes of a piece and one more ends every line before it
        // within a piece.
        if (const char *lineBreak = lastOf(data + piece, pieceLength + 1, '\n')) {
            piece = lineBreak - data + 1;
            continue;
        }
        const qsizetype cut = piece + cutLength(data + piece);
        out.bytes(text.sliced(handed, cut - handed));
        out.cut();
        handed = piece = cut;
    }
    const char *lineBreak = lastOf(data + piece, size - piece, '\n');
    const qsizetype settled = lineBreak ? lineBreak - data + 1 : piece;
    if (settled > handed)
        out.bytes(text.sliced(handed, settled - handed));
    return settled;
}

void LineCutter::add(QByteArrayView bytes, const Output &out)
{
    QByteArrayView rest = bytes;
    // The held bytes with enough of the new ones to settle a piece.
    while (!m_held.isEmpty() && !rest.isEmpty()) {
        const QByteArrayView taken = rest.first(std::min(rest.size(), pieceLength + 1));
        QByteArray joined = m_held;
        joined.append(taken);
        const qsizetype settled = settle(joined, out);
        if (settled >= m_held.size()) {
            rest = rest.sliced(settled - m_held.size());
            m_held.clear();
        } else if (taken.size() == rest.size() && joined.size() <= pieceLength) {
            m_held = joined.sliced(settled);
            rest = {};
        } else {
            m_held.remove(0, settled);
        }
    }
    if (rest.isEmpty())
        return;
    const qsizetype settled = settle(rest, out);
    m_held = rest.sliced(settled).toByteArray();
}

void LineCutter::finish(const Output &out)
{
    if (!m_held.isEmpty())
        out.bytes(m_held);
    m_held.clear();
}

std::vector<qsizetype> lineCuts(QByteArrayView text)
{
    std::vector<qsizetype> cuts;
    qsizetype at = 0;
    const LineCutter::Output out{[&](QByteArrayView bytes) { at += bytes.size(); },
                                 [&] { cuts.push_back(at); }};
    LineCutter cutter;
    cutter.add(text, out);
    cutter.finish(out);
    return cuts;
}
