#pragma once

#include "document/CaseConversion.h"
#include "document/CrLfPairs.h"
#include "document/TextEdit.h"
#include "document/TextFile.h"
#include "platform/Globals.h"
#include "platform/Printing.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QPrinter;
class QsciScintilla;
class LinkMarker;
class PrimarySelection;
struct TextStreamSink;

/// How far printing is, reported before each page and while pages are laid out unprinted.
struct PrintProgress
{
    /// The job being printed, from 0.
    int job = 0;
    /// Laying out pages without printing them: those before a range, or all of them first
    /// when the last page is to come first.
    bool layingOut = false;
    /// The page about to be printed, counted from 1 over all jobs and copies, and how many
    /// there are in all: 0 until the pages in the range are known.
    qint64 sheet = 0;
    qint64 sheets = 0;
    /// How far the whole print is, `done` of `total`, for a bar.
    qint64 done = 0;
    qint64 total = 0;
};

/// How a print ended.
struct PrintOutcome
{
    enum Result { Printed, Cancelled, NoPagesInRange };
    Result result = Printed;
    /// The pages of the text, where known: always when no page was in the range.
    int pageCount = 0;
};

/// The editing control of a document window: a plain-text editor over QScintilla. With its
/// link marking and its accessibility bridge it is the only code that speaks to QScintilla.
/// Positions, lengths and columns count characters, and a line break is one position
/// whatever the file uses; the file's encoding and line-break convention are the document's,
/// given to it for saving. The control knows only how its own text holds line breaks: a file
/// whose breaks are all alike with "\n" for each; one with mixed breaks with each as it is,
/// new lines getting the file's first kind.
class TRichEdit98 : public QWidget
{
    Q_OBJECT

public:
    explicit TRichEdit98(QWidget *parent = nullptr);
    ~TRichEdit98() override;

    /// Set by every edit; cleared after a load or a save.
    bool isModified() const;
    void setModified(bool modified);

    /// Blocks the user's edits; the program's own (insertLine, setSelText) still work.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    /// Text and modified flag survive switching these.
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    /// The scroll bars shown, whatever the text needs: both, or the vertical one alone.
    enum class ScrollBars { Both, Vertical };
    ScrollBars scrollBars() const { return m_scrollBars; }
    void setScrollBars(ScrollBars bars);
    /// A margin along the left edge in which the mouse selects whole lines.
    bool showSelectionBar() const;
    void setShowSelectionBar(bool show);
    /// Link detection on (the built-in kinds) or off. Links are found in the lines on the
    /// screen whenever they change or come into view; off, nothing is a link.
    bool autoUrlDetect() const;
    void setAutoUrlDetect(bool detect);
    /// True when the character at `position` belongs to a link, as detected when its line was
    /// last on the screen.
    bool isLinkAt(qint64 position) const;

    /// Start of the selection (the caret), in characters from the start of the text.
    qint64 selStart() const;
    /// Puts the caret there and empties the selection.
    void setSelStart(qint64 position);
    /// The characters selected; of a rectangular selection those of each of its lines.
    qint64 selLength() const;
    /// Selects `length` characters from the selection start and scrolls them into view.
    void setSelLength(qint64 length);
    /// The selected text, its line breaks as the text holds them (see textView).
    QString selText() const;
    /// Replaces the selection, as one undo step, also in a read-only text. Line breaks in
    /// the text are kept as they are where the text keeps literal breaks, and become "\n"
    /// otherwise.
    void setSelText(const QString &text);
    /// Upper Case or Lower Case: the ASCII letters of the selection, of each line of a
    /// rectangular one, change case; nothing else changes, and the same text stays selected.
    /// One undo step, however large the selection.
    void convertSelectionCase(bool upper);

    void cutToClipboard();
    void copyToClipboard();
    void pasteFromClipboard();
    /// Deletes the selection.
    void clearSelection();
    void selectAll();

    bool canUndo() const;
    void undo();
    bool canRedo() const;
    void redo();

    /// 0-based line of the selection start; setting it keeps the column where the line is
    /// long enough.
    int caretLine() const;
    void setCaretLine(int line);
    /// Selection start minus the start of its line.
    int caretColumn() const;
    void setCaretColumn(int column);

    /// Lines of the text; an empty last line (after a final line break) is not counted.
    int lineCount() const;
    /// Rows on the screen: with word wrap on, a long line counts once per row.
    int displayLineCount() const;
    /// Line i without its line break.
    QString line(int i) const;
    /// The position of line i's first character.
    qint64 lineStart(int i) const;
    /// Inserts s and a line break of the text's kind before line i (at the end when i is the
    /// line count), as one undo step, also in a read-only text.
    void insertLine(int i, const QString &s);
    /// Puts the caret at the start of line i (clamped to the text) and scrolls it into view,
    /// wrapped rows above it counted as the screen shows them.
    void goToLine(int i);

    /// The whole text, line breaks as "\n".
    QString text() const;
    /// The whole text as UTF-8 without a copy, valid until the next change of the text. Its
    /// line breaks are "\n", or each as it is in the file where literalBreaks() is true:
    /// CR LF, LF or CR, each a single position.
    QByteArrayView textView() const;
    /// True while the text holds the line breaks of a file with mixed breaks as they are; set
    /// by loadFile from the file itself, false after setText.
    bool literalBreaks() const { return m_literalBreaks; }
    /// The position of the first occurrence of `text` at or after `from`, or -1. Without
    /// `matchCase` only the ASCII letters match in either case. The text is searched in pieces
    /// of a few megabytes; `between(searched, total)`, in bytes, runs before each if given,
    /// and when it returns false the search stops and returns nothing.
    std::optional<qint64> findText(const QString &text, qint64 from, bool matchCase,
                                   const std::function<bool(qint64, qint64)> &between = {}) const;
    /// Replaces the whole text (a new document's or a test's), every line break becoming
    /// "\n"; clears the modified flag and the undo history.
    void setText(const QString &text);
    int length() const;

    /// Reads the whole file, replacing the text, and returns its encoding and line-break
    /// convention, which saving needs. The file goes into the control a piece at a time.
    /// Throws QuillnoteError "Cannot open file <name>" when the file cannot be read, and a
    /// QuillnoteError with its own message when it is no regular file, too large to hold or
    /// has a line longer than 16 MB; the text before stays then.
    TextFormat loadFile(const QString &fileName);
    /// Writes the text in `format` (what loadFile returned; UTF-8 and CR LF for a new
    /// document), so that the old content is never lost, and returns the format written.
    /// Whether the breaks are written as the text holds them is the text's own affair
    /// (literalBreaks), whatever `format.mixedBreaks` says. Throws QuillnoteError with a
    /// sentence for the user on failure.
    TextFormat saveFile(const QString &fileName, const TextFormat &format);
    /// The bytes saveFile would write.
    QByteArray fileContent(const TextFormat &format) const;
    /// The text holds NUL characters, as binary files do (found when it was loaded or set).
    bool looksBinary() const { return m_looksBinary; }

    /// Makes the edits of a journal (see textEdited) on the text, in order, without
    /// reporting them again and without undo steps, and puts the caret where the last one
    /// ended. False, with nothing changed, when one of them does not fit the text.
    bool applyEdits(const QList<TextEdit> &edits);
    /// Reports the last insertion now, if its textEdited is still owed (it goes out once
    /// its bytes are in, at the next change or when the event loop comes round).
    void flushEdits();

    /// Prints the text on printer as the planned jobs, one after the other, each holding its
    /// copies of the selected pages: page after page over the printable area, long lines
    /// wrapped at the page width, no header, footer or page numbers. An empty text still gives
    /// one (blank) page. Pages are laid out as they are printed, so the first comes at once;
    /// those before a range only as far as needed, and all of them first only when the last
    /// page is to come first. `between` runs before each page and each page laid out unprinted;
    /// when it returns false the job in print is dropped and no later one is started. Throws
    /// QuillnoteError when the print system does not take a job.
    PrintOutcome print(QPrinter &printer, const QList<PlannedJob> &jobs,
                       const PageSelection &pages,
                       const std::function<bool(const PrintProgress &)> &between);

    void takeFocus();
    void repaintNow();

signals:
    /// The text changed (OnChange).
    void changed();
    /// The selection or the caret moved (OnSelectionChange).
    void selectionChanged();
    /// A key arrives, before the control acts on it (OnKeyDown).
    void keyDown(QKeyEvent *event);
    /// A mouse button goes down, before the control acts on it (OnMouseDown).
    void mouseDown(QMouseEvent *event);
    /// The left button was released on a link longer than one character (OnURLClick).
    void urlClicked(const QString &url);
    /// A context menu is asked for, by mouse or keyboard, at a point on the screen; the
    /// control shows none of its own.
    void contextMenuRequested(const QPoint &globalPos);
    /// Every change of the text by the user or the program, undo and redo included, in the
    /// order made; not the whole text replaced by a load or setText.
    void textEdited(const TextEdit &edit);
    /// Local files were dropped on the text (a drag of text still moves or copies text).
    void filesDropped(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TRichEdit98Accessible;

    qint64 bytePosition(qint64 characterPosition) const;
    qint64 characterPosition(qint64 bytePosition) const;
    qint64 crLfPairsBefore(long bytePosition) const;
    bool hasCharacterIndex() const;
    void indexCharactersIf(bool needed) const;
    void watchChanges() const;
    /// Selects from anchor to caret (byte positions) and offers it as the primary selection.
    void selectRange(long anchor, long caret);
    long lineFromCharacter(qint64 characterPosition) const;
    qint64 charactersIn(long start, long end) const;
    qint64 lineCharacterStart(long line) const;
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    /// Font, margins, keys, scroll bars and link marking of a new control.
    void setUpView();
    void applyScrollBarPolicy();
    /// Widens the horizontal bar to the width Scintilla found while painting.
    void applyScrollWidth();
    void moveCaret(int line, int column);
    bool lastLineEmpty() const;
    QByteArray rawText() const;
    QByteArray rawRange(long start, long end) const;
    /// The text between two byte positions, line breaks as "\n".
    QByteArray textRange(long start, long end) const;
    QByteArray editorBytes(const QString &text) const;
    TextFormat bufferFormat(const TextFormat &format) const;
    void replaceRange(long start, long end, const QByteArray &bytes);
    /// Undo or Redo reached the case conversion `step`: its bytes change once Scintilla is
    /// done with the step (it allows no change to the text while it undoes).
    void caseStepReached(int step, bool undone);
    void applyReachedCaseSteps();
    /// Writes the step's conversion into the text (or takes it back), without an undo record
    /// of its own: the step is one. Keeps the selection.
    void rewriteCase(CaseConversion &step, bool back);
    /// Whether the key is one Scintilla binds to the command.
    bool isBoundTo(const QKeyEvent &key, int command) const;
    void setDocumentText(const QByteArray &utf8, const TextFormat &format);
    using DocumentFiller = std::function<TextFormat(const TextStreamSink &sink)>;
    void fillDocument(qsizetype sizeHint, const DocumentFiller &fill);
    /// The notices before each change: edits are reported, insertions checked for
    /// characters that need the character index; the primary selection follows the text,
    /// and an undone or redone case conversion is made again.
    void noticeChange(int position, int type, int length, int token);
    /// Styles the text up to `position` in short pieces, for a document that has them.
    void useStyles();
    void setTypedBreak(LineBreak lineBreak);
    void styleSegments(long position);

    QsciScintilla *m_editor = nullptr;
    LinkMarker *m_links = nullptr;
    PrimarySelection *m_primary = nullptr;
    ScrollBars m_scrollBars = ScrollBars::Both;
    // The scroll width last given to Scintilla, in pixels.
    long m_scrollWidth = 1;
    // The text holds a file's mixed line breaks as they are; m_crLfPairs knows where its
    // CR LF pairs are.
    bool m_literalBreaks = false;
    // The text is styled in short pieces (see LineSegments).
    bool m_segmented = false;
    mutable CrLfPairs m_crLfPairs;
    bool m_looksBinary = false;
    // Modified by the program's own edits or setModified(true), which Scintilla's save
    // point does not record.
    bool m_modified = false;
    struct Range
    {
        qint64 start = 0;
        qint64 length = 0;
    };
    // The last insertion into a text without a character index, until its bytes are seen.
    mutable Range m_unchecked;
    // The case conversions on the undo stack, by their token there; and those that Undo
    // (true) or Redo has just reached.
    std::map<int, CaseConversion> m_caseSteps;
    int m_lastCaseStep = 0;
    std::vector<std::pair<int, bool>> m_reachedCaseSteps;
    // The primary selection does not follow a rewrite of case: no byte moves.
    bool m_rewritingCase = false;
    // The text changed since the control last said so.
    bool m_textChanged = false;
    // The last insertion, until its bytes are reported in textEdited.
    Range m_unreported;
    // While a journal's edits are made again: they are not reported.
    bool m_replaying = false;
    FileDrop m_fileDrop;
};
