#pragma once

#include "editor/EditorPrinting.h"
#include "editor/EditorSelection.h"
#include "editor/PrintPlan.h"
#include "platform/Printing.h"
#include "text/TextEdit.h"
#include "text/TextFile.h"
#include "text/TextReplace.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QPrinter;
class QsciScintilla;
class CaseUndo;
class EditorBuffer;
class EditorClipboard;
class EditorEvents;
class EditorView;
class EditorLook;
class EditorScrollBars;
class HitMarker;
class Indentation;
class LineBreakSteps;
class LineNumbers;
class LinkMarker;
class ReplaceUndo;
struct SearchRequest;
struct ViewSettings;

/// The editing control of a document window: a plain-text editor over QScintilla, the view
/// of an EditorBuffer, which holds the text. With its link marking, its clipboard,
/// its case-conversion undo and its accessibility bridge it is the only code that speaks to
/// QScintilla. Positions, lengths and columns count characters, and a line break is one
/// position whatever the file uses.
class TRichEdit98 : public QWidget
{
    Q_OBJECT

public:
    explicit TRichEdit98(QWidget *parent = nullptr);
    ~TRichEdit98() override;

    /// The text this control shows.
    EditorBuffer &buffer() const { return *m_buffer; }

    /// Set by every edit; cleared after a load or a save (the buffer's).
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
    qint64 selStart() const { return m_selection->selStart(); }
    /// Puts the caret there and empties the selection.
    void setSelStart(qint64 position) { m_selection->setSelStart(position); }
    /// The characters selected; of a rectangular selection those of each of its lines.
    qint64 selLength() const { return m_selection->selLength(); }
    /// Selects `length` characters from the selection start and scrolls them into view.
    void setSelLength(qint64 length) { m_selection->setSelLength(length); }
    /// The selected text, its line breaks as the text holds them.
    QString selText() const { return m_selection->selText(); }
    /// Replaces the selection, as one undo step, also in a read-only text. Line breaks in
    /// the text are kept as they are where the text keeps literal breaks, and become "\n"
    /// otherwise.
    void setSelText(const QString &text) { m_selection->setSelText(text); }
    /// Upper Case or Lower Case: the ASCII letters of the selection, of each line of a
    /// rectangular one, change case; nothing else changes, and the same text stays selected.
    /// One undo step, however large the selection.
    void convertSelectionCase(bool upper);

    /// The clipboard commands; those that edit change nothing in a read-only text.
    void cutToClipboard();
    void copyToClipboard();
    void pasteFromClipboard();
    /// Deletes the selection, unless the text is read-only.
    void clearSelection();
    void selectAll() { m_selection->selectAll(); }

    bool canUndo() const;
    void undo();
    bool canRedo() const;
    void redo();

    /// Replace All: makes the replacements (in bytes of the text) as one undo step, however
    /// many; see ReplaceUndo. False, with the text as it was, when `between` stopped it.
    bool replaceAll(Replacements replacements, const std::function<bool(qint64, qint64)> &between);
    /// Marks every hit of the search in the lines on the screen, as they come into view, until
    /// clearHits() or Escape.
    void markHits(const SearchRequest &request);
    void clearHits();
    bool marksHits() const;
    /// True when the character at `position` is marked as a hit.
    bool isHitMarkedAt(qint64 position) const;

    /// 0-based line of the selection start; setting it keeps the column where the line is
    /// long enough.
    int caretLine() const { return m_selection->caretLine(); }
    void setCaretLine(int line) { m_selection->setCaretLine(line); }
    /// Selection start minus the start of its line.
    int caretColumn() const { return m_selection->caretColumn(); }
    void setCaretColumn(int column) { m_selection->setCaretColumn(column); }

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
    void insertLine(int i, const QString &s) { m_selection->insertLine(i, s); }
    /// Puts the caret at the start of line i (clamped to the text) and scrolls it into view,
    /// wrapped rows above it counted as the screen shows them.
    void goToLine(int i) { m_selection->goToLine(i); }
    /// Makes the edits of a journal on the text (see EditorBuffer::applyEdits) and puts the
    /// caret where the last one ended.
    bool applyEdits(const QList<TextEdit> &edits) { return m_selection->applyEdits(edits); }

    /// Makes every line break of the text `to`, as one undo step; `from` and `fromMixed` are
    /// its breaks before (see LineBreakSteps). lineBreaksChanged says so, and again at its
    /// Undo and Redo.
    void convertLineBreaks(LineBreak from, bool fromMixed, LineBreak to);

    /// Reads the whole file into the text; see EditorBuffer::loadFile.
    TextFormat loadFile(const QString &fileName, std::optional<TextEncoding> chosen = std::nullopt,
                        const std::function<bool(qint64, qint64)> &progress = {});
    /// Writes the text to the file; see EditorBuffer::saveFile.
    TextFormat saveFile(const QString &fileName, const TextFormat &format);

    /// Prints the text on printer as the planned jobs, one after the other, each holding its
    /// copies of the selected pages: page after page over the printable area, long lines
    /// wrapped at the page width, no header, footer or page numbers. An empty text still gives
    /// one (blank) page. Pages are laid out as they are printed (see printPlannedPages).
    /// `between` runs before each page and each page laid out unprinted; when it returns false
    /// the job in print is dropped and no later one is started. Throws QuillnoteError when the
    /// print system does not take a job.
    PrintOutcome print(QPrinter &printer, const QList<PlannedJob> &jobs,
                       const PageSelection &pages,
                       const std::function<bool(const PrintProgress &)> &between);
    /// Lays out one page of the text from byte position `from` within `area`, painting it when
    /// `draw` is true, and returns where the next page begins.
    qint64 layOutPage(QPainter &painter, const QRect &area, qint64 from, bool draw)
    {
        return m_printing->layOutPage(painter, area, from, draw);
    }

    void takeFocus();
    void repaintNow();

    /// The font, zoom and View marks, and the tab width, Tab's blanks and auto-indent.
    void applyViewSettings(const ViewSettings &settings);
    /// How the text is shown: font, zoom, colours, margins.
    const EditorLook &look() const { return *m_look; }
    const LineNumbers &lineNumbers() const { return *m_lineNumbers; }
    const Indentation &indentation() const { return *m_indentation; }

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
    /// Local files were dropped on the text (a drag of text still moves or copies text).
    void filesDropped(const QStringList &paths);
    /// Ctrl and the mouse wheel asked for all text larger (steps > 0) or smaller; the
    /// control itself keeps its zoom until it is told another.
    void zoomRequested(int steps);
    /// The text's breaks are of this kind now (see convertLineBreaks).
    void lineBreaksChanged(LineBreak lineBreak, bool mixed);

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const;
    /// Look, margins, keys, indentation, scroll bars and link marking of a new control.
    void setUpView();
    void updateUi(int updated);
    /// The buffer is about to change: the offered texts follow it, and the next update
    /// says that the text changed.
    void bufferChanging(qint64 position, qint64 length, bool inserting);

    QsciScintilla *m_editor = nullptr;
    EditorView *m_view = nullptr;
    EditorBuffer *m_buffer = nullptr;
    LinkMarker *m_links = nullptr;
    EditorClipboard *m_clipboard = nullptr;
    std::unique_ptr<EditorSelection> m_selection;
    CaseUndo *m_caseUndo = nullptr;
    ReplaceUndo *m_replaceUndo = nullptr;
    HitMarker *m_hits = nullptr;
    LineBreakSteps *m_lineBreaks = nullptr;
    std::unique_ptr<EditorPrinting> m_printing;
    EditorLook *m_look = nullptr;
    LineNumbers *m_lineNumbers = nullptr;
    std::unique_ptr<Indentation> m_indentation;
    EditorScrollBars *m_scrollBarsShown = nullptr;
    ScrollBars m_scrollBars = ScrollBars::Both;
    // The text changed since the control last said so.
    bool m_textChanged = false;
    EditorEvents *m_events = nullptr;
};
