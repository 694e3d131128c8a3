/*
 * Gives assistive technology the text of the editing control through Qt's text interface, with
 * offsets that count characters from the start of the text. A factory, registered once, wraps an
 * editor that sits directly in a TRichEdit98, and Qt then calls the methods of that wrapper.
 * Questions about a piece of text meet in textAtOffset, which fetches one line, cuts the piece out
 * in QString units and shifts the result back to offsets in the text. Calls to Scintilla convert
 * between characters, bytes of the text and display positions, because the document also holds
 * soft breaks that the text does not. No answer is kept: the control and the buffer are asked
 * afresh.
 */
#include "TRichEdit98Accessible.h"

#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// Line, paragraph and no boundary do not get this far, since textAtOffset answers them itself;
// what falls to the default is a sentence.
QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    default:
        return QTextBoundaryFinder::Sentence;
    }
}

// Positions in a line count characters, a character beyond 16 bits as one; QString counts
// such a character twice.
int unitIndex(const QString &line, int position)
{
    int index = 0;
    for (int i = 0; i < position && index < line.size(); ++i)
        index += line.at(index).isHighSurrogate() && index + 1 < line.size() ? 2 : 1;
    return index;
}

// The way back from unitIndex: the second half of a surrogate pair adds nothing. With a letter, a
// character beyond 16 bits and a letter, position 2 is unit 3, and unit 3 is position 2 again.
int characterIndex(const QString &line, int index)
{
    int position = 0;
    for (int i = 0; i < index && i < line.size(); ++i)
        position += line.at(i).isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate() ? 0 : 1;
    return position;
}

// The same with positions in the QString's units.
QString unitSegmentAt(const QString &line, int position, QTextBoundaryFinder::BoundaryType type,
                      int *start, int *end)
{
    const auto itemEdge = QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem;
    QTextBoundaryFinder finder(type, line);
    finder.setPosition(position);
    // Not every word boundary starts or ends a word, so the search goes on to an item edge, and
    // what lies between two words is one piece. In "one, two", position 4 steps back to 3, the end
    // of "one", and the piece is ", " from 3 to 5.
    while (!(finder.boundaryReasons() & itemEdge) && finder.toPreviousBoundary() > 0) {
    }
    *start = int(finder.position());
    while (finder.toNextBoundary() >= 0 && finder.position() < line.size()
           && !(finder.boundaryReasons() & itemEdge)) {
    }
    *end = finder.position() < 0 ? int(line.size()) : int(finder.position());
    return line.mid(*start, *end - *start);
}


// The piece of a line around a position: a character, word or sentence. Positions count
// characters.
QString segmentAt(const QString &line, int position, QTextBoundaryFinder::BoundaryType type,
                  int *start, int *end)
{
    int unitStart = 0;
    int unitEnd = 0;
    const QString segment = unitSegmentAt(line, unitIndex(line, position), type, &unitStart, &unitEnd);
    *start = characterIndex(line, unitStart);
    *end = characterIndex(line, unitEnd);
    return segment;
}

} // namespace

// What assistive technology reads of the text. QScintilla's own interface is created even
// with no screen reader running and then counts the characters from the start of the
// document on every caret move; this one works within a line, like the control itself.
class TRichEdit98Accessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    TRichEdit98Accessible(QsciScintilla *editor, TRichEdit98 *edit)
        : QAccessibleWidget(editor, QAccessible::EditableText),
          m_editor(editor),
          m_edit(edit),
          m_buffer(edit->buffer())
    {
    }

    // The cast has to come before the pointer turns into void: with two base classes the text
    // interface lies at another address than the object.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = m_edit->isReadOnly();
        state.editable = !state.readOnly;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && m_edit->selLength() > 0) {
            *startOffset = int(m_edit->selStart());
            *endOffset = *startOffset + int(m_edit->selLength());
        }
    }

    // One selection at most is reported, so index 0 is the sole valid one in the methods around
    // this.
    int selectionCount() const override { return m_edit->selLength() > 0 ? 1 : 0; }

    // There is no second selection to add, so the new range takes the place of the current one.
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        // Not a no-op: setting the start empties the selection and leaves the caret there.
        if (selectionIndex == 0)
            m_edit->setSelStart(m_edit->selStart());
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0) {
            // The start goes first, because setting it empties the selection and the length is
            // then counted from it: 5 to 9 becomes start 5, length 4.
            m_edit->setSelStart(startOffset);
            m_edit->setSelLength(endOffset - startOffset);
        }
    }

    int cursorPosition() const override
    {
        return int(m_buffer.characterPosition(m_buffer.textPosition(sci(Sci::SCI_GETCURRENTPOS))));
    }

    void setCursorPosition(int position) override { m_edit->setSelStart(position); }

    QString text(int startOffset, int endOffset) const override
    {
        // A screen reader gets the text as a D-Bus string, which ends at a NUL: it reads the
        // sign for one instead, a character in its place.
        return QString::fromUtf8(m_buffer.foldedBytes(m_buffer.bytePosition(startOffset),
                                                      m_buffer.bytePosition(endOffset)))
            .replace(QChar(0), QChar(0x2400));
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        // Called for the offsets alone. A start of 0 means nothing lies before, and -1 that the
        // offset was out of range; both end as -1 and an empty string.
        textAtOffset(offset, boundaryType, startOffset, endOffset);
        if (*startOffset <= 0) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        // The argument is worked out before the callee resets the offsets to -1. In "one, two",
        // the word at 6 starts at 5, so the piece at 4 is returned: ", ".
        return textAtOffset(*startOffset - 1, boundaryType, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        textAtOffset(offset, boundaryType, startOffset, endOffset);
        if (*endOffset < 0 || *endOffset >= characterCount()) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return textAtOffset(*endOffset, boundaryType, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        const int count = characterCount();
        // -1 stands for the end of the text. An offset equal to the count is valid too: the caret
        // can stand behind the last character.
        if (offset == -1)
            offset = count;
        if (offset < 0 || offset > count)
            return QString();
        if (boundaryType == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = count;
            return text(0, count);
        }
        // Only the line around the offset is fetched, so words and sentences end at its edges. A
        // line reaches to the start of the next and so includes its break: in "ab\ncd" the first
        // is 0 to 3, and offset 4 is position 1 of the second.
        const qint64 line = m_buffer.positions().lineOfCharacter(offset);
        const int lineStart = int(m_buffer.positions().lineCharacterStart(line));
        const int lineEnd = line + 1 < m_buffer.byteLines()
            ? int(m_buffer.positions().lineCharacterStart(line + 1))
            : count;
        const QString lineText = text(lineStart, lineEnd);
        if (boundaryType == QAccessible::LineBoundary
            || boundaryType == QAccessible::ParagraphBoundary) {
            *startOffset = lineStart;
            *endOffset = lineEnd;
            return lineText;
        }
        const QString segment = segmentAt(lineText, offset - lineStart,
                                          finderType(boundaryType), startOffset, endOffset);
        *startOffset += lineStart;
        *endOffset += lineStart;
        return segment;
    }

    int characterCount() const override { return int(m_buffer.length()); }

    QRect characterRect(int offset) const override
    {
        const long position = long(m_buffer.displayPosition(m_buffer.bytePosition(offset)));
        const long next = sci(Sci::SCI_POSITIONAFTER, position);
        const int x = int(sci(Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(sci(Sci::SCI_POINTYFROMPOSITION, 0, position));
        // The next position may lie on another row, further left, or be the same one at the end of
        // the text. The width is then negative or 0, and the rectangle gets 1 instead.
        const int width = int(sci(Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
        const int height = int(sci(Sci::SCI_TEXTHEIGHT, sci(Sci::SCI_LINEFROMPOSITION, position)));
        const QPoint topLeft = m_editor->viewport()->mapToGlobal(QPoint(x, y));
        return QRect(topLeft, QSize(std::max(width, 1), height));
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = m_editor->viewport()->mapFromGlobal(point);
        const long position = sci(Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
        return position < 0 ? -1 : int(m_buffer.characterPosition(m_buffer.textPosition(position)));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // Scintilla takes the less important end first: where the range does not fit the view, the
        // start is the part kept visible.
        sci(Sci::SCI_SCROLLRANGE, m_buffer.displayPosition(m_buffer.bytePosition(endIndex)),
            m_buffer.displayPosition(m_buffer.bytePosition(startIndex)));
    }

    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    long sci(unsigned int message, qint64 wParam = 0, qint64 lParam = 0) const
    {
        return m_editor->SendScintilla(message, static_cast<unsigned long>(wParam),
                                       static_cast<long>(lParam));
    }

    QsciScintilla *m_editor;
    TRichEdit98 *m_edit;
    const EditorBuffer &m_buffer;
};

namespace {

QAccessibleInterface *accessibleFactory(const QString &, QObject *object)
{
    auto *editor = qobject_cast<QsciScintilla *>(object);
    // The editor must be a direct child of the control; a widget put between them would end this
    // match. Null leaves the object to the other factories.
    auto *edit = editor ? qobject_cast<TRichEdit98 *>(editor->parentWidget()) : nullptr;
    return edit ? new TRichEdit98Accessible(editor, edit) : nullptr;
}

} // namespace

void installRichEditAccessibility()
{
    // Consulted before QScintilla's factory: the walk up the class tree meets
    // "QsciScintilla" before "QsciScintillaBase".
    static bool installed = false;
    // The constructor of every TRichEdit98 comes through here, while the factory serves all of
    // them.
    if (!installed) {
        QAccessible::installFactory(accessibleFactory);
        installed = true;
    }
}
