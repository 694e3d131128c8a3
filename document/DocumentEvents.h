#pragma once

#include <QObject>

class DocumentCommandItems;
class DocumentCommandState;
class DocumentFile;
class DocumentHost;
class DocumentSearch;
class DocumentStatusBar;
class TextDocument;
class TMainChildForm;
class TRichEdit98;

/// What a document window shows follows what its parts signal: the caption the document's
/// path, the window's look the read-only mode, the status bar the caret, the selection and
/// the work on the file, the command state the text and the selection. Files dropped on the
/// text, a click on a link, the zoom wheel and the pop-up menu go to the window's handlers.
class DocumentEvents : public QObject
{
public:
    DocumentEvents(TMainChildForm &window, DocumentHost &host, TextDocument &document,
                   DocumentFile &file, TRichEdit98 &edit, DocumentStatusBar &statusBar,
                   DocumentCommandItems &items, DocumentCommandState &commandState,
                   DocumentSearch &search);

    /// The text changed (RichEdit_OnChange).
    void textChanged();
    /// The selection changed (RichEdit_OnSelectionChange).
    void selectionChanged();
    /// A key went down in the text: Insert alone switches between insert and overwrite.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    /// The caret's column and line in the status bar.
    void showCaret();

private:
    void connectFileAndText();
    void showReadOnly(bool readOnly);

    TMainChildForm &m_window;
    DocumentHost &m_host;
    TextDocument &m_document;
    DocumentFile &m_file;
    TRichEdit98 &m_edit;
    DocumentStatusBar &m_statusBar;
    DocumentCommandItems &m_items;
    DocumentCommandState &m_commandState;
    DocumentSearch &m_search;
};
