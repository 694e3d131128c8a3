#include "MainChildForm.h"

#include "document/DocumentCommandItems.h"
#include "document/DocumentFile.h"
#include "document/DocumentFormat.h"
#include "document/DocumentFormatCommands.h"
#include "document/DocumentHost.h"
#include "document/DocumentJournal.h"
#include "document/DocumentProperties.h"
#include "document/DocumentSearch.h"
#include "document/DocumentStatusBar.h"
#include "document/SaveSwitch.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/ErrorReport.h"
#include "platform/FileName.h"
#include "platform/Globals.h"
#include "platform/MenuTable.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

// The document window: its life, its file and its command state and status bar. Its
// commands are in MainChildFormCommands.cpp, its menus in DocumentCommandItems.

TMainChildForm::TMainChildForm(DocumentHost &host, SaveSwitch &saveSwitch, QWidget *parent)
    : QWidget(parent),
      m_host(host),
      m_saveSwitch(saveSwitch),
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
    layout->addWidget(m_richEdit, 1);
    setFocusProxy(m_richEdit);
    // A new window shows an empty single text until the frame has finished with it.
    layout->addWidget(m_statusBar);

    m_commands = std::make_unique<DocumentCommandItems>(*this, m_host.reopenMenu());
    m_formatCommands =
        new DocumentFormatCommands(*this, *m_document, *m_file, *m_richEdit, *m_statusBar);
    QMenu *fileMenu = m_commands->menus().first();
    insertMenuAfter(fileMenu, m_host.reopenMenu()->menuAction(), m_formatCommands->reopenMenu());
    insertMenuAfter(fileMenu, m_commands->itemOf(&TMainChildForm::MainMenu_Datei_SaveWithEncoding_OnClick),
                    m_formatCommands->lineBreaksMenu());
    setWindowTitle(m_document->windowTitle());
    connectFileAndText();
}

TMainChildForm::~TMainChildForm() = default;

void TMainChildForm::connectFileAndText()
{
    connect(m_document, &TextDocument::pathChanged, this, [this] {
        setWindowTitle(m_document->windowTitle());
        emit captionChanged();
    });
    connect(m_document, &TextDocument::readOnlyChanged, this, &TMainChildForm::showReadOnly);
    connect(m_file, &DocumentFile::workStarted, m_statusBar, &DocumentStatusBar::showSingleText);
    connect(m_file, &DocumentFile::workEnded, m_statusBar, &DocumentStatusBar::showPanels);
    connect(m_file, &DocumentFile::reloaded, this, [this] { UpdateCommandState(StateUnchanged); });
    connect(m_file, &DocumentFile::fileMissing, this, &TMainChildForm::RichEdit_OnChange);
    connect(m_richEdit, &TRichEdit98::filesDropped, this,
            [this](const QStringList &paths) { m_host.openFiles(paths); });
    connect(m_richEdit, &TRichEdit98::changed, this, &TMainChildForm::RichEdit_OnChange);
    connect(m_richEdit, &TRichEdit98::selectionChanged, this,
            &TMainChildForm::RichEdit_OnSelectionChange);
    connect(m_richEdit, &TRichEdit98::keyDown, this,
            [this](QKeyEvent *event) { RichEdit_OnKeyDown(event->key(), event->modifiers()); });
    connect(m_richEdit, &TRichEdit98::mouseDown, this, &TMainChildForm::RichEdit_OnMouseDown);
    connect(m_richEdit, &TRichEdit98::urlClicked, this, &TMainChildForm::RichEdit_OnUrlClick);
    connect(m_richEdit, &TRichEdit98::zoomRequested, this, &TMainChildForm::zoomRequested);
    connect(m_richEdit, &TRichEdit98::contextMenuRequested, this,
            [this](const QPoint &globalPos) { popupMenu()->popup(globalPos); });
}

// The dialogs of a document stand beside the frame's area of document windows, not inside
// it: the area takes Ctrl+Tab from any widget within to switch documents, and the keyboard of
// a dialog stays with the dialog.
QWidget *TMainChildForm::dialogParent() const { return window(); }

QString TMainChildForm::caption() const { return m_document->displayName(); }

const PropertiesSource &TMainChildForm::properties() const { return *m_properties; }

QList<QMenu *> TMainChildForm::menus() const { return m_commands->menus(); }

QMenu *TMainChildForm::popupMenu() const { return m_commands->popupMenu(); }

QAction *TMainChildForm::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void TMainChildForm::runCommand(Handler handler)
{
    if (!isBusy())
        reportErrors([this, handler] { (this->*handler)(); });
}

void TMainChildForm::runCommand(const std::function<void()> &command)
{
    if (!isBusy())
        reportErrors(command);
}

bool TMainChildForm::isCurrent() const
{
    const auto *window = qobject_cast<const QMdiSubWindow *>(parentWidget());
    return window && window->mdiArea() && window->mdiArea()->currentSubWindow() == window;
}

void TMainChildForm::loadFile(const QString &path) { m_file->load(path); }

void TMainChildForm::checkFileOnDisk()
{
    // A read under way is the file's news; the next look sees what it missed.
    if (!m_closed && !isBusy())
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
    m_richEdit->setShowSelectionBar(settings.ActiveUrlLinks);
    if (!settings.AutoUrlDetection)
        m_richEdit->setAutoUrlDetect(false);
    emit created();
}

void TMainChildForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnShow();
}

void TMainChildForm::OnShow()
{
    if (!m_document->isModified())
        UpdateCommandState(StateUnchanged);
}

void TMainChildForm::OnActivate()
{
    UpdateCommandState(m_document->isModified() ? StateModified : StateUnchanged);
    emit activated();
    RichEdit_OnSelectionChange();
}

void TMainChildForm::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    reportErrors([&] { mayClose = OnCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    OnClose();
    event->accept();
}

bool TMainChildForm::OnCloseQuery()
{
    // The work in progress holds the text and its window; Cancel in its progress ends it.
    if (isBusy())
        return false;
    if (m_document->isModified()) {
        const PromptButton answer = showMessage(
            QStringLiteral("Quillnote 1.0"),
            QStringLiteral("The text in the \"%1\" file has changed.\rDo you want to save the "
                           "changes?")
                .arg(caption()),
            PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Cancel)
            return false;
        if (answer == PromptButton::Yes) {
            const bool saved = m_file->exists() ? SaveDocument(m_document->path())
                                                : SaveDocumentAs(m_document->fileName());
            if (!saved)
                return false;
        }
    }
    if (m_host.documentsByActivation().size() < 2) {
        UpdateCommandState(StateUnchanged);
        emit lastClosing();
    }
    return true;
}

void TMainChildForm::OnClose()
{
    m_closed = true;
    // Saved, or given up: the journal has nothing more to give back.
    m_journal->discard();
    emit closed();
}

void TMainChildForm::MainMenu_Datei_Speichern_OnClick()
{
    if (m_file->exists())
        SaveDocument(m_document->path());
    else
        MainMenu_Datei_SpeichernUnter_OnClick();
}

// The tab follows the document's path, whichever way a save gives it a new one.
void TMainChildForm::MainMenu_Datei_SpeichernUnter_OnClick()
{
    SaveDocumentAs(m_document->fileName());
}

bool TMainChildForm::SaveDocumentAs(const QString &name, std::optional<TextEncoding> encoding)
{
    const QString chosen = m_host.askSaveFileName(folderPart(name), namePart(name));
    if (chosen.isEmpty())
        return false;
    return SaveDocument(absoluteFileName(chosen), encoding);
}

bool TMainChildForm::SaveDocument(const QString &name, std::optional<TextEncoding> encoding)
{
    switch (m_file->save(name, encoding)) {
    case DocumentFile::SaveResult::SaveElsewhere:
        return SaveDocumentAs(name, encoding);
    case DocumentFile::SaveResult::NotSaved:
        return false;
    case DocumentFile::SaveResult::Saved:
        break;
    }
    UpdateCommandState(StateUnchanged);
    m_document->setPath(name);
    m_host.rememberFile(name);
    return true;
}

void TMainChildForm::UpdateCommandState(int state)
{
    QAction *save = m_commands->item(Command::Save);
    const auto show = [&](bool modified) {
        save->setEnabled(modified);
        m_statusBar->panel(1)->setText(modified ? QStringLiteral("Modified") : QStringLiteral("Unchanged"));
    };
    switch (state) {
    case StateModified:
    case StateUnchanged:
        // The switch is the current document's: a document behind it keeps its own state.
        // The current document's Save item and panel change only when the switch flips.
        if (!isCurrent())
            show(state == StateModified);
        else if (m_saveSwitch.flip(state == StateModified))
            show(state == StateModified);
        break;
    case StateReadOnly:
        applyCommandUpdates(CommandTrigger::ReadOnlyOn, {});
        break;
    default:
        break;
    }
}

void TMainChildForm::applyCommandUpdates(CommandTrigger trigger, const CommandInputs &inputs)
{
    const QList<CommandUpdate> updates = commandUpdates(trigger, inputs);
    m_commands->apply(updates);
    // Only the current document drives the frame's buttons.
    if (isCurrent())
        emit commandsUpdated(updates);
}

void TMainChildForm::RichEdit_OnChange()
{
    UpdateCommandState(m_document->isModified() ? StateModified : StateUnchanged);
    ShowCaretPosition();
    CommandInputs inputs;
    inputs.readOnly = m_document->isReadOnly();
    if (!inputs.readOnly) {
        inputs.canUndo = m_richEdit->canUndo();
        inputs.canRedo = m_richEdit->canRedo();
    }
    applyCommandUpdates(CommandTrigger::TextChange, inputs);
}

void TMainChildForm::RichEdit_OnSelectionChange()
{
    const qint64 selected = m_richEdit->selLength();
    m_statusBar->panel(0)->setText(DocumentStatusBar::selectionCountText(selected));
    ShowCaretPosition();
    CommandInputs inputs;
    inputs.readOnly = m_document->isReadOnly();
    inputs.selection = selected > 0;
    applyCommandUpdates(CommandTrigger::SelectionChange, inputs);
}

void TMainChildForm::RichEdit_OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    ShowCaretPosition();
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Insert && held == Qt::NoModifier) {
        QLabel *mode = m_statusBar->panel(2);
        mode->setText(mode->text() == QLatin1String("Insert") ? QStringLiteral("Overwrite")
                                                               : QStringLiteral("Insert"));
    }
}

void TMainChildForm::RichEdit_OnMouseDown() { ShowCaretPosition(); }

void TMainChildForm::ShowCaretPosition()
{
    const int column = m_richEdit->caretColumn();
    const int line = m_richEdit->caretLine();
    if (column >= 0 && line >= 0)
        m_statusBar->panel(3)->setText(QStringLiteral("%1:%2").arg(column + 1).arg(line + 1));
}

void TMainChildForm::showReadOnly(bool readOnly)
{
    m_richEdit->setReadOnly(readOnly);
    m_search->setReadOnly(readOnly);
    m_commands->itemOf(&TMainChildForm::MainMenu_Bearbeiten_NurLesenZulassen_OnClick)
        ->setChecked(readOnly);
    // The second panel follows the modified flag alone: the mark goes beside the format.
    m_statusBar->setFormatSuffix(readOnly ? QStringLiteral(" \u00B7 Read only") : QString());
    if (readOnly) {
        UpdateCommandState(StateReadOnly);
        return;
    }
    RichEdit_OnChange();
    RichEdit_OnSelectionChange();
    applyCommandUpdates(CommandTrigger::ReadOnlyOff, {});
}
