#pragma once

#include "editor/DisplayBytes.h"
#include "editor/EditReport.h"
#include "editor/SavePoint.h"
#include "editor/TextPositions.h"
#include "editor/TypedBreaks.h"
#include "editor/UndoSteps.h"
#include "text/TextEdit.h"
#include "text/TextFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QsciScintillaBase;
struct TextStreamSink;

/// The text of an editing control, without its view: its bytes (UTF-8), its line breaks, undo
/// and the save point, and every conversion between positions. Positions given and returned
/// in characters count a line break as one, whatever the file uses; byte positions are those
/// of the text. The text holds "\n" for every break of a file whose breaks are all alike, and
/// each break as it is (CR LF, LF or CR) for a file with mixed breaks; the file's encoding and
/// convention are the document's, given to it for saving.
///
/// Scintilla's document holds the text with its long lines cut into pieces by soft breaks of
/// the view alone (see TextPositions): whatever reads the text here sees the real lines;
/// only the view speaks of display positions, Scintilla's.
///
/// It speaks to the Scintilla document through the control it is made with, and only to the
/// document: the selection, the caret and how the text looks are the view's.
class EditorBuffer : public QObject
{
    Q_OBJECT

public:
    explicit EditorBuffer(QsciScintillaBase &editor);

    /// The whole text, line breaks as "\n".
    QString text() const;
    /// The whole text as UTF-8, valid until the next change of the text or the event loop's
    /// next round; its breaks as the text holds them (see literalBreaks). Without a copy, but
    /// for a text with long lines, which it gathers from their pieces: large work on such a
    /// text reads it with pieces() instead.
    QByteArrayView textView() const;
    /// The text between two byte positions in the stretches it is held in: see DisplayBytes.
    bool pieces(qint64 start, qint64 end, const std::function<bool(QByteArrayView)> &read) const
    {
        return m_display.pieces(start, end, read);
    }
    /// Characters of the text.
    qint64 length() const;
    /// True while the text holds the line breaks of a file with mixed breaks as they are.
    bool literalBreaks() const { return m_positions.literalBreaks(); }
    /// The text holds NUL characters, as binary files do (found when it was loaded or set).
    bool looksBinary() const { return m_looksBinary; }
    /// Replaces the whole text (a new document's or a test's), every line break becoming
    /// "\n"; clears the modified flag and the undo history.
    void setText(const QString &text);

    /// Replaces the whole text with what `fill` hands the sink it is given, in the format it
    /// returns; `sizeHint` is about the size of the text. A large text gets no styles (the
    /// fast way to hold it); a smaller one keeps them, for its long lines. Clears the
    /// modified flag and the undo history; what `fill` throws leaves the old text as it was.
    using Filler = std::function<TextFormat(const TextStreamSink &sink)>;
    void fill(qsizetype sizeHint, const Filler &fill);
    /// Between two pieces of a file being read: `done` of about `total` bytes of text are
    /// in. False stops the read.
    using LoadProgress = std::function<bool(qint64 done, qint64 total)>;
    /// Reads the whole file, replacing the text, and returns its encoding and line-break
    /// convention, which saving needs: in the encoding found for it, or in the one `chosen`.
    /// Throws QuillnoteError as TextFileReader does, and OperationCancelled once `progress`
    /// says stop; the text before stays then, with its undo, save point and caret.
    TextFormat loadFile(const QString &fileName, std::optional<TextEncoding> chosen = std::nullopt,
                        const LoadProgress &progress = {});
    /// Writes the text in `format` (what loadFile returned; UTF-8 and CR LF for a new
    /// document) so that the old content is never lost, sets the save point and returns the
    /// format written. Throws QuillnoteError with a sentence for the user on failure.
    TextFormat saveFile(const QString &fileName, const TextFormat &format);
    /// The bytes saveFile would write.
    QByteArray fileContent(const TextFormat &format) const;
    /// True when the file holds exactly the bytes saveFile would write in `format`: they are
    /// made and compared a piece at a time, never held beside the text.
    bool isContentOf(const QString &fileName, const TextFormat &format) const;

    /// The save point: see SavePoint, which says modifiedChanged.
    bool isModified() const { return m_savePoint.isModified(); }
    void tellModified() { m_savePoint.tellModified(); }
    void setModified(bool modified) { m_savePoint.setModified(modified); }
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    /// Undo takes back one step of those within the undo limit (see UndoSteps).
    bool canUndo() const { return m_undoSteps.canUndo(); }
    void undo() { m_undoSteps.undo(); }
    /// A token no other undo step of the control's own has (see stepReached).
    int newStepToken() { return ++m_lastStepToken; }
    bool canRedo() const { return m_undoSteps.canRedo(); }
    void redo() { m_undoSteps.redo(); }
    UndoSteps &undoSteps() { return m_undoSteps; }
    const UndoSteps &undoSteps() const { return m_undoSteps; }

    /// Lines of the text; an empty last line (after a final line break) is not counted.
    int lineCount() const;
    /// Line i without its line break.
    QString line(int i) const;
    /// The position of line i's first character, or -1.
    qint64 lineStart(int i) const;
    /// Inserts s and a line break of the text's kind before line i (at the end when i is the
    /// line count), as one undo step, also in a read-only text. Returns the byte position
    /// after what went in, or -1 when nothing did.
    qint64 insertLine(int i, const QString &s);
    /// Replaces the bytes from start to end, as one undo step, also in a read-only text;
    /// returns the byte position after them.
    qint64 replace(qint64 start, qint64 end, const QByteArray &bytes);
    /// Text as it goes in, and the break that Enter, pasted text and insertLine put in: see
    /// TypedBreaks.
    QByteArray bytesOf(const QString &text) const { return m_typedBreaks.bytesOf(text); }
    void setTypedBreak(LineBreak lineBreak) { m_typedBreaks.setTypedBreak(lineBreak); }
    QByteArray pastable(const QByteArray &text) const { return m_typedBreaks.pastable(text); }

    /// Makes the edits of a journal again, and reports an insertion still owed: see EditReport.
    bool applyEdits(const QList<TextEdit> &edits) { return m_report.applyEdits(edits); }
    void flushEdits() { m_report.flushEdits(); }

    /// Characters and bytes, see TextPositions.
    const TextPositions &positions() const { return m_positions; }
    qint64 bytePosition(qint64 character) const { return m_positions.bytePosition(character); }
    qint64 characterPosition(qint64 byte) const { return m_positions.characterPosition(byte); }
    qint64 charactersIn(qint64 start, qint64 end) const
    {
        return m_positions.charactersIn(start, end);
    }
    /// The text's lines, the last empty one included, and their byte positions.
    qint64 byteLines() const { return m_positions.lineCount(); }
    qint64 lineOfByte(qint64 bytePosition) const { return m_positions.lineOfByte(bytePosition); }
    qint64 lineByteStart(qint64 line) const { return m_positions.lineByteStart(line); }
    qint64 lineByteEnd(qint64 line) const { return m_positions.lineByteEnd(line); }
    qint64 byteLength() const;
    /// The bytes between two byte positions: see DisplayBytes.
    QByteArray bytes(qint64 start, qint64 end) const { return m_display.bytes(start, end); }
    QByteArray foldedBytes(qint64 start, qint64 end) const
    {
        return m_display.foldedBytes(start, end);
    }

    /// For the view: Scintilla's display positions, which count the soft breaks, and back.
    /// A byte position at a soft break is shown after it; the end of a range, before it.
    qint64 displayPosition(qint64 position) const { return m_positions.displayPosition(position); }
    qint64 displayEnd(qint64 position) const { return m_positions.displayEnd(position); }
    qint64 textPosition(qint64 displayPosition) const
    {
        return m_positions.textPosition(displayPosition);
    }
    /// The document's bytes in display positions: see DisplayBytes.
    qint64 displayLength() const { return m_display.displayLength(); }
    QByteArray displayedBytes(qint64 start, qint64 end) const
    {
        return m_display.displayedBytes(start, end);
    }
    QByteArray withoutSoftBreaks(QByteArray bytes) const
    {
        return m_display.withoutSoftBreaks(std::move(bytes));
    }
    QByteArrayView displayView(qint64 start, qint64 end) const
    {
        return m_display.displayView(start, end);
    }
    qint64 longestDisplayLine() const { return m_display.longestDisplayLine(); }

signals:
    /// `length` bytes are about to go in at display `position`, or to go from there, soft
    /// breaks included; undo and redo included, not a whole new text.
    void changing(qint64 position, qint64 length, bool inserting);
    /// Undo (or Redo) reached a step of the control's own, made with its token.
    void stepReached(int token, bool undone);
    /// Every change of the text by the user or the program, undo and redo included, in the
    /// order made, in byte positions of the text; not the whole text replaced by fill, nor a
    /// change of soft breaks alone.
    void textEdited(const TextEdit &edit);
    /// The whole text is about to be replaced by fill, and has been.
    void replacing();
    void replaced();
    /// isModified() turned.
    void modifiedChanged(bool modified);
    /// The steps at or below `floor` are out of Undo's reach for good.
    void undoFloorRaised(qint64 floor);

private:
    // One fill's own work, which sets what the buffer knows of its new text.
    friend class BufferFilling;

    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    void watchChanges() const { m_report.watchChanges(); }
    bool lastLineEmpty() const;
    /// The document's format for this text: its breaks are written as the text holds them.
    TextFormat heldFormat(const TextFormat &format) const;

    /// Styles the text up to `position` in short pieces, for a text that has them.
    void styleSegments(long position);
    void useStyles();

    QsciScintillaBase &m_editor;
    TextPositions m_positions;
    UndoSteps m_undoSteps;
    SavePoint m_savePoint;
    TypedBreaks m_typedBreaks;
    DisplayBytes m_display;
    EditReport m_report;
    // The text is styled in short pieces (see LineSegments).
    bool m_segmented = false;
    bool m_looksBinary = false;
    // The text gathered from its pieces, until the next change.
    mutable QByteArray m_gathered;
    int m_lastStepToken = 0;
};
