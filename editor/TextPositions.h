#pragma once

#include "text/CrLfPairs.h"

#include <QtGlobal>

class QsciScintillaBase;

/// Where a character lies among the bytes of the text an editing control holds, and back.
/// Characters count a line break as one whatever the file uses: where the text holds a
/// file's CR LF pairs as they are, each pair is one. Within one line no break lies between two
/// byte positions, so Scintilla's own count of characters holds there.
///
/// Character positions come from Scintilla's index of the lines' starts in characters. Built
/// over a large text it takes nearly as long as reading the file, and memory besides; yet as
/// long as every character of the text is a single byte, byte and character positions are the
/// same. So a text of such characters alone gets no index. Instead it is told before every
/// insertion (undo and redo included, but not what went in: QScintilla passes only its place)
/// and looks at its bytes before anything else changes or a position is asked for; the first
/// character of more than one byte makes the index owed. An owed index is built when a
/// position first needs it: counts within a line (the caret's column, a selection on one line)
/// and the first line never do.
class TextPositions
{
public:
    explicit TextPositions(QsciScintillaBase &editor) : m_editor(editor) {}

    /// A new text of `length` bytes: holding a file's mixed breaks as they are or not, and
    /// indexed at once when `needsIndex` (it holds characters of more than one byte).
    void reset(qint64 length, bool literalBreaks, bool needsIndex);
    bool literalBreaks() const { return m_literalBreaks; }
    /// `length` bytes are about to go in at `position`, or to go from there.
    void inserting(qint64 position, qint64 length);
    void deleting(qint64 position, qint64 length);
    /// The index follows the text lazily: looks at the bytes of the last insertion into a
    /// text without one, which every question about positions does first.
    void indexPendingInsertion() const;
    /// The text holds characters of more than one byte: its index is there or owed.
    bool multiByte() const;

    qint64 bytePosition(qint64 characterPosition) const;
    qint64 characterPosition(qint64 bytePosition) const;
    /// Characters between two byte positions of one line.
    qint64 charactersIn(qint64 start, qint64 end) const;
    qint64 lineOfCharacter(qint64 characterPosition) const;
    qint64 lineCharacterStart(qint64 line) const;

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    bool hasCharacterIndex() const;
    /// Builds an owed index; true when the text has one.
    bool characterIndex() const;
    qint64 crLfPairsBefore(qint64 bytePosition) const;

    QsciScintillaBase &m_editor;
    bool m_literalBreaks = false;
    // Where the CR LF pairs are, in a text with literal breaks.
    mutable CrLfPairs m_crLfPairs;
    struct Range
    {
        qint64 start = 0;
        qint64 length = 0;
    };
    // The last insertion into a text without a character index, until its bytes are seen.
    mutable Range m_pendingInsertion;
    mutable bool m_indexOwed = false;
};
