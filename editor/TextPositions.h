#pragma once

#include "text/CarriageReturns.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

class QsciScintillaBase;

/// Where a character lies among the bytes of the text an editing control holds, where a byte
/// of the text lies in the control's document, and back. Characters count a line break as
/// one whatever the file uses: where the text holds a file's CR LF pairs as they are, each
/// pair is one.
///
/// Soft breaks. Scintilla lays a line out whole on every change of it, so no line longer than
/// a few kilobytes reaches it (see LineCutter): the control's document holds a long line cut
/// into pieces, each piece but the last ended by a lone CR, a soft break that exists only in
/// the view. A text whose breaks are all "\n" holds no CR of its own, so every CR in its
/// document is a soft break, also after Undo and Redo have put one back. Everything but the
/// view sees the text without them: byte positions of the text, its lines and its characters
/// count none, as a CR LF pair counts as one character; the view's display positions are
/// Scintilla's. At a soft break one position of the text has two in the document, the end
/// of a piece and the start of the next: the start is taken, except before a LF that an edit
/// brought next to a soft break (Scintilla then sees one CR LF line end). A text with mixed
/// breaks holds its CRs as they are and is not cut.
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

    /// A new document of `length` bytes: holding a file's mixed breaks as they are or not,
    /// its soft breaks at these display positions, and indexed at once when `needsIndex` (it
    /// holds characters of more than one byte).
    void reset(qint64 length, bool literalBreaks, bool needsIndex,
               std::vector<qint64> softBreaks = {});
    bool literalBreaks() const { return m_literalBreaks; }
    /// `length` bytes are about to go in at display `position`, or to go from there.
    void inserting(qint64 position, qint64 length);
    void deleting(qint64 position, qint64 length);
    /// The index follows the text lazily: looks at the bytes of the last insertion into a
    /// text without one, which every question about positions does first.
    void indexPendingInsertion() const;
    /// The text holds characters of more than one byte: its index is there or owed.
    bool multiByte() const;

    /// The text's bytes and the document's.
    qint64 textLength() const;
    qint64 textPosition(qint64 displayPosition) const;
    /// Where a byte of the text lies in the document: after a soft break there.
    qint64 displayPosition(qint64 textPosition) const;
    /// The same for the end of a range: before a soft break there.
    qint64 displayEnd(qint64 textPosition) const;
    /// Soft breaks between two display positions.
    qint64 softBreaksIn(qint64 displayStart, qint64 displayEnd) const;
    bool isSoftBreak(qint64 displayPosition) const;
    /// The first soft break at or after `from` and before `end`, or `end`.
    qint64 nextSoftBreak(qint64 from, qint64 end) const;

    /// Characters of the text, from and to its byte positions.
    qint64 bytePosition(qint64 characterPosition) const;
    qint64 characterPosition(qint64 bytePosition) const;
    /// Characters between two byte positions of one line.
    qint64 charactersIn(qint64 start, qint64 end) const;

    /// Lines of the text, the last empty one included, and their byte positions.
    qint64 lineCount() const;
    qint64 lineOfByte(qint64 bytePosition) const;
    qint64 lineByteStart(qint64 line) const;
    qint64 lineByteEnd(qint64 line) const;
    qint64 lineOfCharacter(qint64 characterPosition) const;
    qint64 lineCharacterStart(qint64 line) const;

    /// The document's lines (the view's): the text's line a piece belongs to, and the first
    /// piece of a line.
    qint64 lineOfDisplayLine(qint64 displayLine) const;
    qint64 firstDisplayLine(qint64 line) const;

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    QByteArrayView displayView(qint64 start, qint64 end) const;
    bool hasCharacterIndex() const;
    /// Builds an owed index; true when the text has one.
    bool characterIndex() const;
    /// Positions the document counts that the text does not: CRs of pairs, or soft breaks.
    qint64 extraBefore(qint64 displayPosition) const;
    qint64 crsBefore(qint64 displayPosition) const;
    /// Soft breaks that end a line of the document on their own.
    qint64 softLineEndsBefore(qint64 displayPosition) const;
    qint64 softLineEnds() const;
    qint64 lastDisplayLine(qint64 line) const;
    qint64 displayOfCharacter(qint64 characterPosition) const;
    qint64 displayLineOfCharacter(qint64 characterPosition) const;
    qint64 displayLineCharacterStart(qint64 displayLine) const;
    qint64 displayCharactersIn(qint64 start, qint64 end) const;

    QsciScintillaBase &m_editor;
    bool m_literalBreaks = false;
    // The document's CRs: those of the text's CR LF pairs where it keeps its breaks as they
    // are, its soft breaks otherwise.
    mutable CarriageReturns m_crs;
    struct Range
    {
        qint64 start = 0;
        qint64 length = 0;
    };
    // The last insertion into a text without a character index, until its bytes are seen.
    mutable Range m_pendingInsertion;
    mutable bool m_indexOwed = false;
};
