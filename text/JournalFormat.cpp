#include "JournalFormat.h"

#include "platform/FileName.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

// The bytes of a recovery journal: its base, then one record for each edit, written to be
// read back after a crash up to the last whole record.

namespace {

// "QNJ" and the format's version.
const QByteArray Signature = QByteArrayLiteral("QNJ");
constexpr char Version = 1;
const QByteArray Magic = Signature + Version;

// Records. Next to the last edit (its cursor), no position is written.
enum Record : char {
    Insert = 'I',     // position, length, bytes
    Append = 'A',     // length, bytes: at the cursor
    Delete = 'D',     // position, length
    Backspace = 'B',  // length: the bytes before the cursor
    DeleteAhead = 'X' // length: the bytes after the cursor
};

void putNumber(QByteArray &out, quint64 value)
{
    do {
        char byte = char(value & 0x7F);
        value >>= 7;
        if (value)
            byte = char(byte | 0x80);
        out.append(byte);
    } while (value);
}

// Reads the journal's bytes front to back; any read past the end or of a number too long
// marks it failed, and the caller keeps what it took before.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    qint64 offset() const { return m_at; }

    quint64 number()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (atEnd())
                break;
            const auto byte = quint8(m_bytes.at(m_at++));
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
        }
        m_failed = true;
        return 0;
    }

    // A count of bytes or a position: never more than the file could hold.
    qint64 count()
    {
        const quint64 value = number();
        if (value > quint64(std::numeric_limits<qint64>::max() / 2))
            m_failed = true;
        return m_failed ? 0 : qint64(value);
    }

    QByteArray bytes(qint64 length)
    {
        if (m_failed || length > m_bytes.size() - m_at) {
            m_failed = true;
            return {};
        }
        const QByteArray taken = m_bytes.sliced(m_at, length).toByteArray();
        m_at += length;
        return taken;
    }

    char byte()
    {
        if (atEnd()) {
            m_failed = true;
            return 0;
        }
        return m_bytes.at(m_at++);
    }

private:
    QByteArrayView m_bytes;
    qint64 m_at = 0;
    bool m_failed = false;
};

// A text whose base is not at hand: pieces of it either stand for base bytes (which stay
// unknown) or hold inserted bytes.
class PieceText
{
public:
    explicit PieceText(qint64 baseLength)
    {
        if (baseLength > 0)
            m_pieces.push_back({false, {}, baseLength});
    }

    void apply(const TextEdit &edit)
    {
        if (edit.removed > 0)
            remove(edit.position, edit.removed);
        if (!edit.inserted.isEmpty())
            insert(edit.position, edit.inserted);
    }

    QByteArray insertedRuns() const
    {
        QByteArray text;
        bool baseBetween = false;
        for (const Piece &piece : m_pieces) {
            if (!piece.inserted) {
                baseBetween = true;
                continue;
            }
            if (baseBetween && !text.isEmpty())
                text.append('\n');
            baseBetween = false;
            text.append(piece.bytes);
        }
        return text;
    }

private:
    struct Piece
    {
        bool inserted;
        QByteArray bytes; // inserted pieces only
        qint64 length;
    };

    // The index of the piece that starts at `position`, splitting one where needed.
    size_t splitAt(qint64 position)
    {
        qint64 start = 0;
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            Piece &piece = m_pieces[i];
            if (position == start)
                return i;
            if (position < start + piece.length) {
                const qint64 head = position - start;
                Piece tail{piece.inserted, piece.inserted ? piece.bytes.mid(head) : QByteArray(),
                           piece.length - head};
                piece.length = head;
                if (piece.inserted)
                    piece.bytes.truncate(head);
                m_pieces.insert(m_pieces.begin() + qsizetype(i) + 1, std::move(tail));
                return i + 1;
            }
            start += piece.length;
        }
        return m_pieces.size();
    }

    void insert(qint64 position, const QByteArray &bytes)
    {
        const size_t at = splitAt(position);
        // Typing goes on at the end of what was typed before: one piece grows.
        if (at > 0 && m_pieces[at - 1].inserted) {
            m_pieces[at - 1].bytes.append(bytes);
            m_pieces[at - 1].length += bytes.size();
            return;
        }
        m_pieces.insert(m_pieces.begin() + qsizetype(at), Piece{true, bytes, bytes.size()});
    }

    void remove(qint64 position, qint64 length)
    {
        const size_t first = splitAt(position);
        const size_t last = splitAt(position + length);
        m_pieces.erase(m_pieces.begin() + qsizetype(first), m_pieces.begin() + qsizetype(last));
    }

    std::vector<Piece> m_pieces;
};

// The base's fields in the order encodeJournalBase writes them; the reader tells whether they
// were whole.
void readBase(Reader &in, JournalBase &base)
{
    base.path = fileNameFromBytes(in.bytes(in.count()));
    base.stamp.exists = in.byte() != 0;
    base.stamp.size = in.count();
    base.stamp.modifiedNs = qint64(in.number());
    base.stamp.inode = in.number();
    base.stamp.device = in.number();
    base.hash = in.bytes(in.count());
    base.length = in.count();
}

// One record, read against the cursor and the text's length before it: nothing for an
// unknown kind, a cut-off record or an edit that does not fit the text.
std::optional<TextEdit> readEdit(Reader &in, qint64 cursor, qint64 length)
{
    TextEdit edit;
    switch (in.byte()) {
    case Insert:
        edit.position = in.count();
        edit.inserted = in.bytes(in.count());
        break;
    case Append:
        edit.position = cursor;
        edit.inserted = in.bytes(in.count());
        break;
    case Delete:
        edit.position = in.count();
        edit.removed = in.count();
        break;
    case Backspace:
        edit.removed = in.count();
        edit.position = cursor - edit.removed;
        break;
    case DeleteAhead:
        edit.position = cursor;
        edit.removed = in.count();
        break;
    default:
        return std::nullopt;
    }
    const bool fits = edit.position >= 0 && edit.position <= length
                      && edit.removed <= length - edit.position
                      && (edit.removed > 0) != (!edit.inserted.isEmpty());
    if (in.failed() || !fits)
        return std::nullopt;
    return edit;
}

} // namespace

QByteArray encodeJournalBase(const JournalBase &base)
{
    QByteArray out = Magic;
    const QByteArray path = fileNameBytes(base.path);
    putNumber(out, quint64(path.size()));
    out.append(path);
    out.append(char(base.stamp.exists ? 1 : 0));
    putNumber(out, quint64(base.stamp.size));
    putNumber(out, quint64(base.stamp.modifiedNs));
    putNumber(out, base.stamp.inode);
    putNumber(out, base.stamp.device);
    putNumber(out, quint64(base.hash.size()));
    out.append(base.hash);
    putNumber(out, quint64(base.length));
    return out;
}

QByteArray encodeJournalEdit(const TextEdit &edit, qint64 &cursor)
{
    QByteArray out;
    if (!edit.inserted.isEmpty()) {
        if (edit.position == cursor) {
            out.append(Append);
        } else {
            out.append(Insert);
            putNumber(out, quint64(edit.position));
        }
        putNumber(out, quint64(edit.inserted.size()));
        out.append(edit.inserted);
        cursor = edit.position + edit.inserted.size();
    } else if (edit.removed > 0) {
        if (edit.position + edit.removed == cursor) {
            out.append(Backspace);
        } else if (edit.position == cursor) {
            out.append(DeleteAhead);
        } else {
            out.append(Delete);
            putNumber(out, quint64(edit.position));
        }
        putNumber(out, quint64(edit.removed));
        cursor = edit.position;
    }
    return out;
}

JournalContent decodeJournal(QByteArrayView bytes)
{
    JournalContent content;
    if (!bytes.startsWith(Magic)) {
        content.newer = bytes.startsWith(Signature) && bytes.size() > Signature.size()
                        && quint8(bytes.at(Signature.size())) > quint8(Version);
        return content;
    }
    Reader in(bytes.sliced(Magic.size()));
    readBase(in, content.base);
    if (in.failed())
        return content;
    content.valid = true;

    qint64 length = content.base.length;
    qint64 cursor = 0;
    for (;;) {
        content.validSize = Magic.size() + in.offset();
        content.cursor = cursor;
        if (in.atEnd())
            break;
        std::optional<TextEdit> edit = readEdit(in, cursor, length);
        if (!edit)
            return content;
        length += edit->inserted.size() - edit->removed;
        cursor = edit->position + edit->inserted.size();
        content.edits.append(std::move(*edit));
    }
    return content;
}

QByteArray survivingInsertions(qint64 baseLength, const QList<TextEdit> &edits)
{
    PieceText text(baseLength);
    for (const TextEdit &edit : edits)
        text.apply(edit);
    return text.insertedRuns();
}
