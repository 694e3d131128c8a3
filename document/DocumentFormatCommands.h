#pragma once

#include "text/TextFile.h"

#include <QObject>

class DocumentFile;
class DocumentStatusBar;
class QActionGroup;
class QMenu;
class TextDocument;
class TMainChildForm;
class TRichEdit98;

/// How a document's file is read and written, as its File menu offers it: Reopen with
/// Encoding (the encodings a file can be read in, the document's checked), Save with
/// Encoding and Line Breaks (LF, CR LF, CR, the document's checked). It shows the document's
/// encoding and line breaks in the status bar's fifth panel.
class DocumentFormatCommands : public QObject
{
public:
    DocumentFormatCommands(TMainChildForm &window, TextDocument &document, DocumentFile &file,
                           TRichEdit98 &edit, DocumentStatusBar &statusBar);

    QMenu *reopenMenu() const { return m_reopenMenu; }
    QMenu *lineBreaksMenu() const { return m_lineBreaksMenu; }

    /// Save with Encoding: asks for the encoding, then saves the document in it; the
    /// document is then in that encoding.
    void saveWithEncoding();
    /// Reopen with Encoding: reads the file again in `encoding`.
    void reopen(TextEncoding encoding);
    /// Line Breaks: makes every break of the text `lineBreak`, as one undo step.
    void convertLineBreaks(LineBreak lineBreak);

private:
    void buildReopenMenu();
    void buildLineBreaksMenu();
    /// Before a submenu shows: the document's encoding and breaks checked.
    void checkCurrent();
    void showFormat(const TextFormat &format);
    void lineBreaksChanged(LineBreak lineBreak, bool mixed);

    TMainChildForm &m_window;
    TextDocument &m_document;
    DocumentFile &m_file;
    TRichEdit98 &m_edit;
    DocumentStatusBar &m_statusBar;
    QMenu *m_reopenMenu = nullptr;
    QMenu *m_lineBreaksMenu = nullptr;
    QActionGroup *m_encodings = nullptr;
    QActionGroup *m_lineBreaks = nullptr;
};
