#pragma once

#include "text/CommandState.h"
#include "text/TextFile.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class DocumentClosing;
class DocumentCommandItems;
class DocumentCommandState;
class DocumentEditCommands;
class DocumentEvents;
class DocumentFile;
class DocumentFormatCommands;
class DocumentHost;
class DocumentJournal;
class DocumentSearch;
class DocumentStatusBar;
class FindDialog;
class LongOperation;
class ReplaceDialog;
class DocumentProperties;
class DocumentSaving;
class PropertiesSource;
class SaveSwitch;
class TextDocument;
class TRichEdit98;
struct ViewSettings;

/// What UpdateCommandState is told about a document.
enum CommandState { StateModified = 10, StateUnchanged = 11, StateReadOnly = 20 };

/// A document window: one document shown in its editing control, with its menus and a
/// status bar. Its caption is the document's name, a full path or "<Untitled>"; its Tag is
/// the document number that links it to its tab. It asks the frame for services
/// (DocumentHost) and signals what the frame shows of it; the frame pulls the rest.
class TMainChildForm : public QWidget
{
    Q_OBJECT

public:
    /// A command of the window: what its menu items, pop-up items and frame buttons run.
    using Handler = void (TMainChildForm::*)();

    TMainChildForm(DocumentHost &host, SaveSwitch &saveSwitch, QWidget *parent = nullptr);
    ~TMainChildForm() override;

    /// The document: its file, format, modified flag and read-only mode.
    TextDocument *document() const { return m_document; }
    /// The document's life with its file.
    DocumentFile &file() const { return *m_file; }
    /// The document's name in captions and messages.
    QString caption() const;
    /// Reads the file (a full path) into the control: the document is then that file,
    /// unchanged. Throws QuillnoteError when the file cannot be read.
    void loadFile(const QString &path);
    /// Looks at the file once for what other programs did to it (see DocumentFile).
    void checkFileOnDisk();
    /// Puts the caret at the start of line `line` (1 for the first) and scrolls it into view.
    void goToLine(int line);

    /// The recovery journal of the unsaved edits.
    DocumentJournal &journal() const { return *m_journal; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    /// True once the window has agreed to close; it is about to go.
    bool isClosed() const;
    /// True while long work of this window (printing, a search) runs: no other command of the
    /// window starts, and it does not close.
    bool isBusy() const { return m_operation != nullptr; }
    /// Runs a command of this window, from its menus or a frame button, and shows any error it
    /// raises; while the window is busy the command does nothing.
    void runCommand(Handler handler);
    /// The same for a command that takes what its item stands for (an encoding, a kind of
    /// line break).
    void runCommand(const std::function<void()> &command);

    TRichEdit98 *richEdit() const { return m_richEdit; }
    DocumentStatusBar *statusBar() const { return m_statusBar; }

    /// The document's menus in menu-bar order: File, Edit, Search, Selection, Insert.
    QList<QMenu *> menus() const;
    QMenu *popupMenu() const;
    /// A menu or pop-up item by its object name, as tests and tools name it.
    QAction *action(const QString &name) const;
    /// What the Properties dialog reads of this document.
    const PropertiesSource &properties() const;
    /// The link settings the frame pushes into every open document.
    void applyUrlSettings(bool showSelectionBar, bool detectLinks);
    /// The font, zoom, View marks and indentation the frame pushes into every open document.
    void applyViewSettings(const ViewSettings &settings);
    /// Find and Search Again of this window, with the last search.
    DocumentSearch &search() const { return *m_search; }

    // Life of the window.
    void OnCreate();
    void OnShow();
    void OnActivate();
    /// The close question: false keeps the window open.
    bool OnCloseQuery();
    void OnClose();

    // File menu.
    void MainMenu_Datei_Neu_OnClick();
    void MainMenu_Datei_Oeffnen_OnClick();
    void MainMenu_Datei_Speichern_OnClick();
    void MainMenu_Datei_SpeichernUnter_OnClick();
    void MainMenu_Datei_Schliessen_OnClick();
    void MainMenu_Datei_AlleSchliessen_OnClick();
    void MainMenu_Datei_Beenden_OnClick();
    /// Properties: the file facts and text statistics of this document.
    void MainMenu_Datei_Statistik_OnClick();
    void MainMenu_Datei_Drucken_OnClick();
    void MainMenu_Datei_DruckerEinrichten_OnClick();
    /// Asks for a file name, starting at `name`'s folder and name when that folder exists,
    /// and saves there. True only when the text was written.
    bool SaveDocumentAs(const QString &name, std::optional<TextEncoding> encoding = std::nullopt);
    /// Writes the text to the file `name` (a full path): in the document's encoding, or in
    /// `encoding` (Save with Encoding). True only when it was written.
    bool SaveDocument(const QString &name, std::optional<TextEncoding> encoding = std::nullopt);
    /// Save with Encoding: asks for an encoding and saves in it.
    void MainMenu_Datei_SaveWithEncoding_OnClick();
    /// Reopen with Encoding, Save with Encoding, Line Breaks.
    DocumentFormatCommands &formatCommands() const { return *m_formatCommands; }

    // Command state and status bar.
    void UpdateCommandState(int state);
    void RichEdit_OnChange();
    void RichEdit_OnSelectionChange();
    void RichEdit_OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void RichEdit_OnMouseDown();
    /// A click on a link in the text: it opens in the web browser.
    void RichEdit_OnUrlClick(const QString &url);
    void ShowCaretPosition();

    // Edit, Selection and Insert menus, and the pop-up menu.
    void MainMenu_Bearbeiten_Rueckgaengig_OnClick();
    void MainMenu_Bearbeiten_Wiederherstellen_OnClick();
    void MainMenu_Bearbeiten_Ausschneiden_OnClick();
    void MainMenu_Bearbeiten_Kopieren_OnClick();
    void MainMenu_Bearbeiten_Einfuegen_OnClick();
    void MainMenu_Bearbeiten_Loeschen_OnClick();
    /// Read Only: switches the document between read-only and editable.
    void MainMenu_Bearbeiten_NurLesenZulassen_OnClick();
    void MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick();
    void MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick();
    void MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick();
    void MainMenu_Markierung_NichtsMarkieren_OnClick();
    void MainMenu_Markierung_AllesMarkieren_OnClick();
    void MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick();
    void Date1Click();
    void MainMenu_Bearbeiten_DateinameEinfuegen_OnClick();
    /// Runs when the pop-up menu closes: its items follow the control and the clipboard.
    void PopupMenu_OnPopup();

    // Search menu.
    /// Find: shows the modeless Find dialog, or brings it to the front.
    void MainMenu_Suchen_Suchen_OnClick();
    /// Search Again, and each Find Next: selects the next occurrence after the selection's
    /// start; at the end of the text asks whether to go on from the beginning.
    void MainMenu_Suchen_Weitersuchen_OnClick();
    /// Find Previous: selects the last occurrence before the selection's start, with the last
    /// search's options; at the start of the text asks whether to go on from the end.
    void MainMenu_Suchen_Zuruecksuchen_OnClick();
    /// Replace: shows the modeless Replace dialog, or brings it to the front; not for a
    /// read-only document.
    void MainMenu_Suchen_Ersetzen_OnClick();
    /// The Replace dialog's Find Next, Replace and Replace All.
    void ReplaceDialog_OnFind();
    void ReplaceDialog_OnReplace();
    void ReplaceDialog_OnReplaceAll();
    /// The Find dialog, made at the first Find; null before.
    FindDialog *findDialog() const;
    /// The Replace dialog, made at the first Replace; null before.
    ReplaceDialog *replaceDialog() const;
    /// Go to Line: asks for a line number and puts the caret at the start of that line.
    void MainMenu_Suchen_GotoLine_OnClick();

signals:
    /// The window has been built: the frame holds a document (OnCreate).
    void created();
    /// The window became the active document (OnActivate): its tab is to be the selected one.
    void activated();
    /// The document's name changed: its tab and Window menu entry show it.
    void captionChanged();
    /// The commands took these states; the frame's buttons follow the current document's.
    void commandsUpdated(const QList<CommandUpdate> &updates);
    /// The last document window agreed to close: the frame holds no document any more.
    void lastClosing();
    /// The window closes (OnClose): its tab goes.
    void closed();
    /// Ctrl and the wheel in the text asked for all text larger (steps > 0) or smaller.
    void zoomRequested(int steps);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class LongOperation;

    /// What a dialog of this document is shown over.
    QWidget *dialogParent() const;

    DocumentHost &m_host;
    TRichEdit98 *m_richEdit;
    TextDocument *m_document;
    DocumentFile *m_file;
    DocumentJournal *m_journal;
    std::unique_ptr<DocumentProperties> m_properties;
    DocumentStatusBar *m_statusBar;
    std::unique_ptr<DocumentSearch> m_search;
    std::unique_ptr<DocumentCommandItems> m_commands;
    std::unique_ptr<DocumentCommandState> m_commandState;
    std::unique_ptr<DocumentSaving> m_saving;
    std::unique_ptr<DocumentEditCommands> m_editCommands;
    std::unique_ptr<DocumentEvents> m_events;
    std::unique_ptr<DocumentClosing> m_closing;
    DocumentFormatCommands *m_formatCommands = nullptr;
    int m_tag = 0;
    // The print dialog of this window offers the number of copies chosen last time here.
    int m_printCopies = 1;
    LongOperation *m_operation = nullptr;
};
