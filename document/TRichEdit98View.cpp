#include "TRichEdit98.h"

#include "document/LinkMarker.h"
#include "platform/Globals.h"
#include "platform/Printing.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <limits>

// The editing control as a widget: how it looks, which keys it leaves to the menus, its links,
// its events and printing. Its text and positions are in TRichEdit98.cpp.

namespace {

using Sci = QsciScintillaBase;

constexpr int selectionBarMargin = 1;
constexpr int selectionBarWidth = 16;
constexpr int marginCount = 5;
constexpr int fontPixelSize = 13;
// The room the horizontal bar is widened by beyond the widest line seen: about 16 characters.
constexpr char scrollWidthRoom[] = "abcdefghijklmnop";

// Keys of QScintilla's own commands that the program's menus use or may use: Ctrl or Alt with a
// letter, except the plain editing ones (cut, copy, paste, select all, undo, redo), and Ctrl
// with Delete, which is the menus' Delete rather than deleting words.
bool isMenuKey(int key)
{
    const int letter = key & ~int(Qt::KeyboardModifierMask);
    const int modifiers = key & int(Qt::KeyboardModifierMask);
    if (letter == Qt::Key_Delete && (modifiers & Qt::CTRL))
        return true;
    if (letter < Qt::Key_A || letter > Qt::Key_Z || !(modifiers & (Qt::CTRL | Qt::ALT)))
        return false;
    static const int editingKeys[] = {
        QKeyCombination(Qt::CTRL, Qt::Key_X).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_C).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_V).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_A).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_Z).toCombined(),
        QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z).toCombined(),
        QKeyCombination(Qt::CTRL, Qt::Key_Y).toCombined(),
    };
    return std::find(std::begin(editingKeys), std::end(editingKeys), key)
           == std::end(editingKeys);
}

} // namespace

void TRichEdit98::setUpView()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Scintilla takes sizes in points.
    font.setPointSizeF(fontPixelSize * 72.0 / m_editor->logicalDpiY());
    font.setBold(true);
    m_editor->setFont(font);
    // Every style looks as the default one: styles only cut long lines into pieces.
    sci(Sci::SCI_STYLECLEARALL);

    // A command bound in the control takes its key before the menus see it: line cut, case
    // change, transposing lines and the like go, so that the menu commands get their keys.
    for (QsciCommand *command : m_editor->standardCommands()->commands()) {
        if (isMenuKey(command->key()))
            command->setKey(0);
        if (isMenuKey(command->alternateKey()))
            command->setAlternateKey(0);
    }

    sci(Sci::SCI_SETPASTECONVERTENDINGS, 1);
    sci(Sci::SCI_SETSCROLLWIDTH, m_scrollWidth);
    sci(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    // A paint that finds a line wider than the scroll width takes the new width, but
    // Scintilla widens the bar only by a timer 50 ms later, and repaints the whole view then:
    // a key on a line wider than the view was fully shown three frames late. Applied once
    // the paint is over, that repaint follows the key's own at once.
    connect(m_editor, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (sci(Sci::SCI_GETSCROLLWIDTH) != m_scrollWidth)
            QMetaObject::invokeMethod(this, &TRichEdit98::applyScrollWidth, Qt::QueuedConnection);
    });
    sci(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_NONE);
    for (int margin = 0; margin < marginCount; ++margin)
        sci(Sci::SCI_SETMARGINWIDTHN, margin, 0);
    // A margin that is not click-sensitive selects whole lines when clicked.
    sci(Sci::SCI_SETMARGINTYPEN, selectionBarMargin, Sci::SC_MARGIN_BACK);
    sci(Sci::SCI_SETMARGINMASKN, selectionBarMargin, 0);
    sci(Sci::SCI_SETMARGINSENSITIVEN, selectionBarMargin, 0);
    setShowSelectionBar(true);
    setScrollBars(ScrollBars::Both);
    m_links = new LinkMarker(m_editor,
                             [this](long start, long end) { return rawRange(start, end); });
    connect(m_links, &LinkMarker::clicked, this, &TRichEdit98::urlClicked);
}

bool TRichEdit98::wordWrap() const
{
    return sci(Sci::SCI_GETWRAPMODE) != Sci::SC_WRAP_NONE;
}

void TRichEdit98::setWordWrap(bool wrap)
{
    sci(Sci::SCI_SETWRAPMODE, wrap ? Sci::SC_WRAP_WORD : Sci::SC_WRAP_NONE);
    applyScrollBarPolicy();
    // Other lines come into view without a scroll, known once the lines are (un)wrapped.
    m_links->updateAfterPaint();
}

void TRichEdit98::setScrollBars(ScrollBars bars)
{
    m_scrollBars = bars;
    sci(Sci::SCI_SETHSCROLLBAR, bars == ScrollBars::Both ? 1 : 0);
    sci(Sci::SCI_SETVSCROLLBAR, 1);
    applyScrollBarPolicy();
}

// Scintilla shows its bars only as needed (and hides the horizontal one while wrapping)
// whenever the wrap mode or the bars change; they are to stay.
void TRichEdit98::applyScrollBarPolicy()
{
    m_editor->setHorizontalScrollBarPolicy(m_scrollBars == ScrollBars::Both
                                               ? Qt::ScrollBarAlwaysOn
                                               : Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// A new width repaints the whole view, which lays out every line in it again: with room for
// a few more words, the next keys on the line repaint only the line. Scintilla goes on
// tracking from the width given.
void TRichEdit98::applyScrollWidth()
{
    const long found = sci(Sci::SCI_GETSCROLLWIDTH);
    if (found == m_scrollWidth)
        return;
    const long room = m_editor->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, scrollWidthRoom);
    m_scrollWidth = found + std::max(1L, room);
    sci(Sci::SCI_SETSCROLLWIDTH, m_scrollWidth);
}

bool TRichEdit98::showSelectionBar() const
{
    return sci(Sci::SCI_GETMARGINWIDTHN, selectionBarMargin) > 0;
}

void TRichEdit98::setShowSelectionBar(bool show)
{
    sci(Sci::SCI_SETMARGINWIDTHN, selectionBarMargin, show ? selectionBarWidth : 0);
}

bool TRichEdit98::autoUrlDetect() const
{
    return m_links->isEnabled();
}

void TRichEdit98::setAutoUrlDetect(bool detect)
{
    m_links->setEnabled(detect);
}

bool TRichEdit98::isLinkAt(qint64 position) const
{
    if (position < 0 || position >= length())
        return false;
    return m_links->isLinkAt(long(bytePosition(position)));
}

PrintOutcome TRichEdit98::print(QPrinter &printer, const QList<PlannedJob> &jobs,
                                const PageSelection &pages,
                                const std::function<bool(const PrintProgress &)> &between)
{
    // Words go whole to the next row where they can; a word wider than the page is broken
    // between characters, so nothing is ever cut at the right edge.
    sci(Sci::SCI_SETPRINTWRAPMODE, Sci::SC_WRAP_WORD);
    sci(Sci::SCI_SETPRINTCOLOURMODE, Sci::SC_PRINT_COLOURONWHITE);
    sci(Sci::SCI_SETPRINTMAGNIFICATION, 0);
    const long end = sci(Sci::SCI_GETLENGTH);
    constexpr int noLimit = std::numeric_limits<int>::max();
    const int first = qMax(pages.first, 1) - 1;
    const int last = pages.last > 0 ? pages.last - 1 : noLimit;
    int totalCopies = 0;
    for (const PlannedJob &job : jobs)
        totalCopies += job.copies;

    // Where each page begins, learnt as pages are laid out or printed, for every job.
    QList<long> starts{0};
    bool allKnown = end == 0;
    PrintProgress progress;
    bool cancelled = false;

    for (const PlannedJob &job : jobs) {
        int printed = 0;
        const bool sent = printBackend().printJob(
            printer, job.title,
            [&](QPainter &painter, const QRect &area, const std::function<bool()> &newPage) {
                // Lays out the page at starts[page], painted or not, and notes where the next
                // one begins.
                const auto format = [&](bool draw, int page) {
                    const long from = starts.at(page);
                    const long next = long(m_editor->SendScintilla(
                        Sci::SCI_FORMATRANGE, draw, &painter, area, from, end));
                    if (page + 1 < starts.size())
                        return;
                    // A page that takes nothing (an area too small for one row) would
                    // repeat forever.
                    if (next >= end || next <= from)
                        allKnown = true;
                    else
                        starts.append(next);
                };
                const auto report = [&] {
                    cancelled = cancelled || !between(progress);
                    return !cancelled;
                };
                // True when the page exists, laying out unpainted the pages before it.
                const auto exists = [&](int page) {
                    while (page >= starts.size() && !allKnown) {
                        progress.layingOut = true;
                        progress.done = starts.last();
                        progress.total = end;
                        if (!report())
                            return false;
                        format(false, int(starts.size()) - 1);
                    }
                    return page < starts.size();
                };
                const auto print = [&](int page) {
                    // Every page with a start exists; how many there are in all is known
                    // at the end of the text.
                    const int known = int(starts.size());
                    const qint64 inRange =
                        allKnown || last < known ? qMax(0, qMin(last, known - 1) + 1 - first) : 0;
                    progress.layingOut = false;
                    ++progress.sheet;
                    progress.sheets = totalCopies * inRange;
                    // Until the pages are known, the bar follows the text through the first
                    // copy's share.
                    progress.done = inRange > 0 ? progress.sheet - 1 : starts.at(page);
                    progress.total = inRange > 0 ? progress.sheets : qint64(end) * totalCopies;
                    if (!report() || (printed > 0 && !newPage()))
                        return false;
                    format(true, page);
                    ++printed;
                    return true;
                };

                if (pages.lastPageFirst) {
                    exists(noLimit);
                    const QList<int> sequence =
                        cancelled ? QList<int>()
                                  : printSequence(int(starts.size()), pages, job.copies);
                    for (int page : sequence) {
                        if (!print(page))
                            return false;
                    }
                } else if (pages.collate) {
                    for (int copy = 0; copy < job.copies; ++copy) {
                        for (int page = first; page <= last && exists(page); ++page) {
                            if (!print(page))
                                return false;
                        }
                    }
                } else {
                    for (int page = first; page <= last && exists(page); ++page) {
                        for (int copy = 0; copy < job.copies; ++copy) {
                            if (!print(page))
                                return false;
                        }
                    }
                }
                return !cancelled && printed > 0;
            });
        ++progress.job;
        if (!sent)
            break;
    }

    PrintOutcome outcome;
    outcome.pageCount = allKnown ? int(starts.size()) : 0;
    if (cancelled)
        outcome.result = PrintOutcome::Cancelled;
    else if (progress.sheet == 0)
        outcome.result = PrintOutcome::NoPagesInRange;
    return outcome;
}

bool TRichEdit98::isBoundTo(const QKeyEvent &key, int command) const
{
    // QScintilla's keys are a key code with its modifiers, the keypad's left out.
    const int pressed = key.key() | int(key.modifiers() & ~Qt::KeypadModifier);
    for (const QsciCommand *bound : m_editor->standardCommands()->commands()) {
        if (bound->command() == command
            && (bound->key() == pressed || bound->alternateKey() == pressed))
            return true;
    }
    return false;
}

void TRichEdit98::takeFocus()
{
    m_editor->setFocus();
}

void TRichEdit98::repaintNow()
{
    m_editor->viewport()->repaint();
}

bool TRichEdit98::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu
        && (watched == m_editor || watched == m_editor->viewport())) {
        emit contextMenuRequested(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    // Files open as documents; a drag of text goes on to the control, which moves or
    // copies it.
    if (watched == m_editor->viewport()
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
            || event->type() == QEvent::Drop)) {
        const QStringList files = m_fileDrop.take(*static_cast<QDropEvent *>(event));
        if (!files.isEmpty()) {
            if (event->type() == QEvent::Drop)
                emit filesDropped(files);
            return true;
        }
    }
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Scintilla types the text of any key that is none of its commands, Ctrl or Alt held
        // or not: such a key goes on without its text, so that a command still gets it.
        // (AltGr is neither Ctrl nor Alt on X11, so its characters still type.)
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && !key->text().isEmpty() && key->text().front().isPrint()) {
            QKeyEvent bare(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                           key->nativeVirtualKey(), key->nativeModifiers(), QString(),
                           key->isAutoRepeat(), key->count(), key->device());
            QCoreApplication::sendEvent(m_editor, &bare);
            key->setAccepted(bare.isAccepted());
            return true;
        }
        emit keyDown(key);
        // Scintilla's own Select All would copy the whole text for the primary selection;
        // its Undo and Redo would leave a case conversion's bytes for later.
        if (key->matches(QKeySequence::SelectAll)) {
            selectAll();
            return true;
        }
        if (isBoundTo(*key, Sci::SCI_UNDO) || isBoundTo(*key, Sci::SCI_REDO)) {
            if (isBoundTo(*key, Sci::SCI_UNDO))
                undo();
            else
                redo();
            return true;
        }
    } else if (watched == m_editor->viewport()
               && (event->type() == QEvent::MouseButtonPress
                   || event->type() == QEvent::MouseButtonDblClick)) {
        emit mouseDown(static_cast<QMouseEvent *>(event));
    }
    return QWidget::eventFilter(watched, event);
}
