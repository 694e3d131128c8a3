/*
 * Builds a document window out of its parts and passes what happens to the window on to them. The
 * constructor makes the editing control, the document model, its file and its journal first, then
 * the helpers that hold references to those, and most other methods are a single call into one of
 * the helpers. Menu and frame commands enter through runCommand(), which drops them while long
 * work holds the window. Text and caret changes enter through the RichEdit_ handlers, while saving
 * and closing each have a helper whose answer is returned unchanged.
 */
#include "MainChildForm.h"

#include "document/DocumentCommandItems.h"
#include "document/DocumentClosing.h"
#include "document/DocumentCommandState.h"
#include "document/DocumentEditCommands.h"
#include "document/DocumentEvents.h"
#include "document/DocumentFile.h"
#include "document/DocumentFormat.h"
#include "document/DocumentFormatCommands.h"
#include "document/DocumentHost.h"
#include "document/DocumentJournal.h"
#include "document/DocumentProperties.h"
#include "document/DocumentSaving.h"
#include "document/DocumentSearch.h"
#include "document/DocumentStatusBar.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/ErrorReport.h"
#include "platform/Globals.h"
#include "platform/MenuTable.h"
#include "platform/Settings.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

// The document window: its parts, its life and its file. Its commands are in
// MainChildFormCommands.cpp, its menus in DocumentCommandItems, what it shows of its text
// and file in DocumentEvents, its close in DocumentClosing.

TMainChildForm::TMainChildForm(DocumentHost &host, SaveSwitch &saveSwitch, QWidget *parent)
    : QWidget(parent),
      m_host(host),
      m_richEdit(new TRichEdit98),
      m_document(new TextDocument(m_richEdit->buffer(), this)),
      m_file(new DocumentFile(*m_document, *m_richEdit, *this)),
      m_journal(new DocumentJournal(*m_document, *m_richEdit, this)),
      m_properties(std::make_unique<DocumentProperties>(*m_document, *m_richEdit)),
      m_statusBar(new DocumentStatusBar),
      m_search(std::make_unique<DocumentSearch>(*this, *m_richEdit))
{
    setObjectName(QStringLiteral("MainChildForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_richEdit->setObjectName(QStringLiteral("RichEdit"));
    // Stretch 1 gives the control all spare height, while the status bar, added without stretch,
    // keeps its own. The layout also makes the window the parent of both widgets, which were
    // created without one.
    layout->addWidget(m_richEdit, 1);
    // Focus given to the window itself lands in the text, so whoever activates the window need not
    // know the control.
    setFocusProxy(m_richEdit);
    // A new window shows an empty single text until the frame has finished with it.
    layout->addWidget(m_statusBar);

    // The order from here on follows the dereferences: the command state takes *m_commands, saving
    // takes *m_commandState, and closing takes *m_saving. Moving one up would dereference a
    // pointer that is still null.
    m_commands = std::make_unique<DocumentCommandItems>(*this, m_host.reopenMenu());
    m_commandState = std::make_unique<DocumentCommandState>(*this, *m_document, *m_richEdit,
                                                            *m_commands, *m_statusBar, saveSwitch);
    // One signal is relayed as another, so the frame can connect to the window without knowing the
    // helper.
    connect(m_commandState.get(), &DocumentCommandState::updated, this, &TMainChildForm::commandsUpdated);
    m_saving = std::make_unique<DocumentSaving>(*m_document, *m_file, m_host, *m_commandState);
    m_editCommands = std::make_unique<DocumentEditCommands>(*m_richEdit, *m_commands);
    m_formatCommands =
        new DocumentFormatCommands(*this, *m_document, *m_file, *m_richEdit, *m_statusBar);
    // The first menu is File, by the order menus() promises; both submenus below go into it.
    QMenu *fileMenu = m_commands->menus().first();
    insertMenuAfter(fileMenu, m_host.reopenMenu()->menuAction(), m_formatCommands->reopenMenu());
    // The neighbour is looked up by the handler it runs, not by its text or position, so rewording
    // or moving that item does not break this.
    insertMenuAfter(fileMenu, m_commands->itemOf(&TMainChildForm::MainMenu_Datei_SaveWithEncoding_OnClick),
                    m_formatCommands->lineBreaksMenu());
    setWindowTitle(m_document->windowTitle());
    m_events = std::make_unique<DocumentEvents>(*this, m_host, *m_document, *m_file, *m_richEdit,
                                                *m_statusBar, *m_commands, *m_commandState,
                                                *m_search);
    m_closing = std::make_unique<DocumentClosing>(*this, m_host, *m_saving, *m_journal);
}

// Defaulted here because the header only declares the helper types, and unique_ptr needs them
// complete to delete them. The helpers go in reverse order of declaration, before the QWidget base
// deletes the child widgets, so the control and the status bar outlive the helpers that refer to
// them.
TMainChildForm::~TMainChildForm() = default;

// The dialogs of a document stand beside the frame's area of document windows, not inside
// it: the area takes Ctrl+Tab from any widget within to switch documents, and the keyboard of
// a dialog stays with the dialog.
QWidget *TMainChildForm::dialogParent() const { return window(); }

QString TMainChildForm::caption() const { return m_document->displayName(); }

bool TMainChildForm::isClosed() const { return m_closing->isClosed(); }

const PropertiesSource &TMainChildForm::properties() const { return *m_properties; }

QList<QMenu *> TMainChildForm::menus() const { return m_commands->menus(); }

QMenu *TMainChildForm::popupMenu() const { return m_commands->popupMenu(); }

QAction *TMainChildForm::action(const QString &name) const
{
    // Only actions owned directly by the window are found; one that belongs to a menu or another
    // child is not, and an unknown name gives null.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void TMainChildForm::runCommand(Handler handler)
{
    // Tested once, before the command starts; a command that makes the window busy itself still
    // runs to its end.
    if (!isBusy())
        reportErrors([this, handler] { (this->*handler)(); });
}

void TMainChildForm::runCommand(const std::function<void()> &command)
{
    if (!isBusy())
        reportErrors(command);
}

// Errors are not caught here: an exception from the read reaches the caller, which has to report
// it.
void TMainChildForm::loadFile(const QString &path) { m_file->load(path); }

void TMainChildForm::checkFileOnDisk()
{
    // A read under way is the file's news; the next look sees what it missed.
    if (!isClosed() && !isBusy())
        m_file->checkOnDisk();
}

void TMainChildForm::applyUrlSettings(bool showSelectionBar, bool detectLinks)
{
    m_richEdit->setShowSelectionBar(showSelectionBar);
    m_richEdit->setAutoUrlDetect(detectLinks);
}

void TMainChildForm::applyViewSettings(const ViewSettings &settings)
{
    m_richEdit->applyViewSettings(settings);
}

void TMainChildForm::OnCreate()
{
    const Settings &settings = appSettings();
    // What a file read gives it instead.
    m_document->setFormat(newDocumentFormat(settings));
    // The selection bar follows ActiveUrlLinks, while link detection has a setting of its own and
    // is only ever switched off here; when that is on, the control keeps the state it was built
    // with.
    m_richEdit->setShowSelectionBar(settings.ActiveUrlLinks);
    if (!settings.AutoUrlDetection)
        m_richEdit->setAutoUrlDetect(false);
    // Emitted last, so that a directly connected listener finds the format and link settings in
    // place.
    emit created();
}

void TMainChildForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnShow();
}

void TMainChildForm::OnShow()
{
    // A window can be shown more than once. If it was edited in between, sending StateUnchanged
    // (11) would present the modified text as saved, so the commands are left as they are.
    if (!m_document->isModified())
        UpdateCommandState(StateUnchanged);
}

void TMainChildForm::OnActivate()
{
    m_commandState->showModified();
    // Directly connected listeners run at this point, so the frame has reacted to the activation
    // before the selection is looked at below.
    emit activated();
    RichEdit_OnSelectionChange();
}

// The helper receives the event itself and settles whether it is accepted; the base class is not
// called.
void TMainChildForm::closeEvent(QCloseEvent *event) { m_closing->handle(*event); }

bool TMainChildForm::OnCloseQuery() { return m_closing->mayClose(); }

void TMainChildForm::OnClose() { m_closing->close(); }

void TMainChildForm::MainMenu_Datei_Speichern_OnClick() { m_saving->save(); }

// The tab follows the document's path, whichever way a save gives it a new one.
void TMainChildForm::MainMenu_Datei_SpeichernUnter_OnClick()
{
    // The current file name is the starting point of the question. No encoding is passed, so the
    // document keeps its own.
    m_saving->saveAs(m_document->fileName());
}

bool TMainChildForm::SaveDocumentAs(const QString &name, std::optional<TextEncoding> encoding)
{
    return m_saving->saveAs(name, encoding);
}

bool TMainChildForm::SaveDocument(const QString &name, std::optional<TextEncoding> encoding)
{
    return m_saving->saveTo(name, encoding);
}

void TMainChildForm::UpdateCommandState(int state) { m_commandState->show(state); }

// Also called by hand where the display must follow something other than typing, such as the word
// wrap switch.
void TMainChildForm::RichEdit_OnChange() { m_events->textChanged(); }

void TMainChildForm::RichEdit_OnSelectionChange() { m_events->selectionChanged(); }

void TMainChildForm::RichEdit_OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    m_events->keyDown(key, modifiers);
}

// A press refreshes the caret display alone; selection changes have their own handler above.
void TMainChildForm::RichEdit_OnMouseDown() { ShowCaretPosition(); }

void TMainChildForm::ShowCaretPosition() { m_events->showCaret(); }
