#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <vector>

/// Where a long line is cut into the pieces the editing control shows it in: the control lays
/// a line out whole on every change, so a line longer than `pieceLength` bytes reaches it
/// only in pieces of at most that many bytes (see TextPositions). A piece ends after the last
/// blank among its last `blankReach` bytes, so that no word and no link is cut where it can
/// be helped, or else before the last character that starts within it. A line of
/// `pieceLength` bytes or fewer is never cut, and no cut lies at the start or the end of a
/// line. The text (UTF-8, "\n" for every line break) is handed over in pieces of any size;
/// the cuts are the same however it is split.
class LineCutter
{
public:
    static constexpr qsizetype pieceLength = 4096;
    static constexpr qsizetype blankReach = 1024;

    /// Every byte goes to `bytes`, in order; `cut` comes between two bytes where a piece ends.
    struct Output
    {
        std::function<void(QByteArrayView)> bytes;
        std::function<void()> cut;
    };

    /// The next bytes of the text; those whose cuts are not known yet are held back.
    void add(QByteArrayView bytes, const Output &out);
    /// The end of the text: what was held back goes out.
    void finish(const Output &out);

private:
    /// Hands out the bytes of `text` (which starts a piece) whose cuts are known and returns
    /// how many they are; the rest has no line break and is at most a piece long.
    static qsizetype settle(QByteArrayView text, const Output &out);

    QByteArray m_held;
};

/// The offsets of the cuts in a whole text.
std::vector<qsizetype> lineCuts(QByteArrayView text);
