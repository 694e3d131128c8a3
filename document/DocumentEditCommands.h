#pragma once

#include <QString>

class DocumentCommandItems;
class TRichEdit98;

/// The commands of a document window that change the view or put text in at the caret: Word
/// Wrap, the case conversions of the selection, the Insert menu's time, date and file name,
/// and Go to Line's question.
class DocumentEditCommands
{
public:
    DocumentEditCommands(TRichEdit98 &edit, DocumentCommandItems &items);

    /// Word Wrap: on or off, with its check mark.
    void switchWordWrap();
    /// The selection in capitals or small letters, as one undo step.
    void convertSelection(bool upper);
    /// The time or the date as the system's locale writes it, on a line of its own.
    void insertTime();
    void insertDate();
    /// `text` as a line of its own before the caret's line; the caret goes after it.
    void insertLineAtCaret(const QString &text);
    /// Asks for a line number; 0 for Cancel.
    int askLine() const;

private:
    TRichEdit98 &m_edit;
    DocumentCommandItems &m_items;
};
