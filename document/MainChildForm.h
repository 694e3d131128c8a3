#pragma once

#include "text/CommandState.h"
#include "document/RecoveryJournal.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class DocumentHost;
class FindDialog;
class LongOperation;
class PropertiesSource;
class TextDocument;
class TRichEdit98;

/// What UpdateCommandState is told about a document.
enum CommandState { StateModified = 10, StateUnchanged = 11, StateReadOnly = 20 };

/// A document window: one document shown in its editing control, with its menus and a
/// status bar. Its caption is the document's name, a full path or "<Untitled>"; its Tag is
/// the document number that links it to its tab.
class TMainChildForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainChildForm(DocumentHost &host, QWidget *parent = nullptr);
    ~TMainChildForm() override;

    /// The document: its file, format, modified flag and read-only mode.
    TextDocument *document() const { return m_document; }
    /// The document's name in captions and messages.
    QString caption() const;
    /// Reads the file (a full path) into the control: the document is then that file,
    /// unchanged. Throws QuillnoteError when the file cannot be read.
    void loadFile(const QString &path);
    /// The text holds NUL characters, as binary files do.
    bool looksBinary() const;
    /// Looks at the file once: changed by another program, the user is asked whether to
    /// reload it; deleted or moved away, the document becomes modified and the user is told.
    /// Each change is told once.
    void checkFileOnDisk();
    /// Puts the caret at the start of line `line` (1 for the first) and scrolls it into view.
    void goToLine(int line);

    /// Makes the edits of a journal a killed run left behind on the freshly loaded file
    /// they were made to, and goes on journaling there; the document is then modified.
    /// False, with nothing changed, when the text is not the one they were made to.
    bool recover(OrphanJournal &&journal);
    /// Puts recovered text into this new document as an edit of its own, journaled anew.
    void takeRecoveredText(const QByteArray &text);
    /// The journal of the unsaved edits; empty while there are none.
    QString journalFileName() const { return m_journal.fileName(); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    /// True once the window has agreed to close; it is about to go.
    bool isClosed() const { return m_closed; }
    /// True while long work of this window (printing, a search) runs: no other command of the
    /// window starts, and it does not close.
    bool isBusy() const { return m_operation != nullptr; }
    /// Runs a command of this window, from its menus or a frame button, and shows any error it
    /// raises; while the window is busy the command does nothing.
    void runCommand(void (TMainChildForm::*handler)());

    TRichEdit98 *richEdit() const { return m_richEdit; }
    QStatusBar *statusBar() const { return m_statusBar; }
    /// The status bar's four panels, 0 to 3.
    QLabel *panel(int index) const;
    /// One text across the whole status bar instead of the panels.
    void showSingleText(const QString &text);
    /// The four panels again, with the texts they had.
    void showPanels();
    bool isSingleTextShown() const;

    /// The document's menus in menu-bar order: File, Edit, Search, Selection, Insert.
    QList<QMenu *> menus() const { return m_menus; }
    QMenu *popupMenu() const { return m_popupMenu; }
    QAction *action(const QString &name) const;
    /// What the Properties dialog reads of this document.
    const PropertiesSource &properties() const;
    /// The link settings the frame pushes into every open document.
    void applyUrlSettings(bool showSelectionBar, bool detectLinks);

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
    bool SaveDocumentAs(const QString &name);
    /// Writes the text to the file `name` (a full path). True only when it was written.
    bool SaveDocument(const QString &name);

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
    /// The Find dialog, made at the first Find; null before.
    FindDialog *findDialog() const;
    /// Go to Line: asks for a line number and puts the caret at the start of that line.
    void MainMenu_Suchen_GotoLine_OnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Properties;
    friend class LongOperation;

    void createMenus();
    /// What a dialog of this document is shown over.
    QWidget *dialogParent() const;
    void connectCommand(const char *name, void (TMainChildForm::*handler)());
    /// Gives the commands the states the rules set for `trigger`.
    void applyCommandUpdates(CommandTrigger trigger, const CommandInputs &inputs);
    void showPath();
    void showReadOnly(bool readOnly);
    bool hasFile() const;
    void convertSelection(bool upper);
    void insertLineAtCaret(const QString &text);
    /// The file is as the text now holds it, or the text is thrown away: a new journal
    /// starts with the next edit.
    void resetJournal();
    void journalEdit(const TextEdit &edit);
    /// Asks whether to reload the file another program changed; reloads on Yes, after
    /// asking whether to discard the changes of a modified document. True when it reloaded.
    bool offerReload();
    /// Before the file is written over: false when the user would rather not.
    bool mayOverwriteFile(const QString &name);

    DocumentHost &m_host;
    TextDocument *m_document;
    std::unique_ptr<Properties> m_properties;
    TRichEdit98 *m_richEdit;
    QStatusBar *m_statusBar;
    QLabel *m_singleText;
    QWidget *m_panelBox;
    QLabel *m_panels[4] = {};
    QList<QMenu *> m_menus;
    QMenu *m_popupMenu = nullptr;
    QPointer<FindDialog> m_findDialog;
    QHash<QString, QAction *> m_actions;
    int m_tag = 0;
    // The print dialog of this window offers the number of copies chosen last time here.
    int m_printCopies = 1;
    bool m_closed = false;
    LongOperation *m_operation = nullptr;
    RecoveryJournal m_journal;
    // No journal could be made; tried again once the file and text are alike.
    bool m_journalUnavailable = false;
    // Edits made before the journal was reset, reported late, belong to no journal.
    bool m_journalPaused = false;
    bool m_checkingDisk = false;
};
