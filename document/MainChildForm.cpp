#include "MainChildForm.h"

#include "dialogs/FindDialog.h"
#include "dialogs/StatisticsForm.h"
#include "document/DocumentHost.h"
#include "text/EditCommands.h"
#include "document/LongOperation.h"
#include "document/StatusPanel.h"
#include "document/TextDocument.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "platform/Browser.h"
#include "platform/Clock.h"
#include "platform/ErrorReport.h"
#include "platform/FileStamp.h"
#include "platform/Globals.h"
#include "platform/Printing.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"
#include "platform/WaitCursor.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QVBoxLayout>

#include <optional>


namespace {

struct PanelSpec
{
    const char *name;
    const char *text;
    int width; // 0: the rest of the bar
    Qt::Alignment alignment;
    QFrame::Shape shape;
};

// The first three widths add up to 270; the fourth panel takes the rest of the bar.
const PanelSpec Panels[] = {
    {"StatusPanel_Selection", "0 Character/s Selected.", 150, Qt::AlignLeft, QFrame::NoFrame},
    {"StatusPanel_Modified", "Unchanged", 65, Qt::AlignCenter, QFrame::Panel},
    {"StatusPanel_Insert", "Insert", 55, Qt::AlignLeft, QFrame::Panel},
    {"StatusPanel_Caret", "0:0", 0, Qt::AlignLeft, QFrame::Panel},
};

QString selectionCountText(qint64 count) { return QStringLiteral("%1 Char/s Selected").arg(count); }

// Every text a panel shows, so that it can be as wide as the longest.
QStringList panelTexts(int panel)
{
    switch (panel) {
    case 0: {
        // Positions are 32-bit: a count has up to ten digits, of which any may be the widest.
        QStringList texts{QString::fromUtf8(Panels[0].text)};
        for (qint64 digit = 0; digit <= 9; ++digit)
            texts.append(selectionCountText(digit * 1111111111LL));
        return texts;
    }
    case 1:
        return {QStringLiteral("Unchanged"), QStringLiteral("Modified")};
    case 2:
        return {QStringLiteral("Insert"), QStringLiteral("Overwrite")};
    default:
        return {};
    }
}

} // namespace

class TMainChildForm::Properties : public PropertiesSource
{
public:
    explicit Properties(const TMainChildForm &window) : m_window(window) {}

    QString filePath() const override { return m_window.m_document->path(); }

    int lineCount() const override
    {
        // With word wrap on, the rows on the screen are what the user sees as lines.
        const TRichEdit98 *edit = m_window.m_richEdit;
        return edit->wordWrap() ? edit->displayLineCount() : edit->lineCount();
    }

    QByteArrayView text() const override { return m_window.m_richEdit->buffer().textView(); }
    bool literalBreaks() const override { return m_window.m_richEdit->buffer().literalBreaks(); }

private:
    const TMainChildForm &m_window;
};

TMainChildForm::TMainChildForm(DocumentHost &host, QWidget *parent)
    : QWidget(parent),
      m_host(host),
      m_document(new TextDocument(this)),
      m_properties(std::make_unique<Properties>(*this))
{
    setObjectName(QStringLiteral("MainChildForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_richEdit = new TRichEdit98;
    m_richEdit->setObjectName(QStringLiteral("RichEdit"));
    layout->addWidget(m_richEdit, 1);
    setFocusProxy(m_richEdit);

    m_statusBar = new QStatusBar;
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_singleText = new QLabel;
    m_singleText->setObjectName(QStringLiteral("StatusText"));
    m_statusBar->addWidget(m_singleText, 1);
    m_panelBox = new QWidget;
    auto *panelLayout = new QHBoxLayout(m_panelBox);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        const PanelSpec &declared = Panels[i];
        auto *label = new StatusPanel(QString::fromUtf8(declared.text), declared.width,
                                      panelTexts(i), declared.alignment, declared.shape);
        label->setObjectName(QString::fromUtf8(declared.name));
        panelLayout->addWidget(label, declared.width > 0 ? 0 : 1);
        m_panels[i] = label;
    }
    m_statusBar->addWidget(m_panelBox, 1);
    layout->addWidget(m_statusBar);
    // A new window shows an empty single text until the frame has finished with it.
    showSingleText(QString());

    createMenus();
    showPath();
    connect(m_document, &TextDocument::pathChanged, this, &TMainChildForm::showPath);
    connect(m_document, &TextDocument::readOnlyChanged, this, &TMainChildForm::showReadOnly);
    // The control learns of a mark set by the program, so that its next report agrees.
    connect(m_document, &TextDocument::modifiedChanged, this, [this](bool modified) {
        if (m_richEdit->isModified() != modified)
            m_richEdit->setModified(modified);
        // Saved, or undone back to the file: the journal has nothing left to give back.
        if (!modified)
            resetJournal();
    });
    connect(&m_richEdit->buffer(), &EditorBuffer::textEdited, this, &TMainChildForm::journalEdit);
    connect(m_richEdit, &TRichEdit98::filesDropped, this,
            [this](const QStringList &paths) { m_host.openFiles(paths); });
    connect(m_richEdit, &TRichEdit98::changed, this, &TMainChildForm::RichEdit_OnChange);
    connect(m_richEdit, &TRichEdit98::selectionChanged, this,
            &TMainChildForm::RichEdit_OnSelectionChange);
    connect(m_richEdit, &TRichEdit98::keyDown, this,
            [this](QKeyEvent *event) { RichEdit_OnKeyDown(event->key(), event->modifiers()); });
    connect(m_richEdit, &TRichEdit98::mouseDown, this, &TMainChildForm::RichEdit_OnMouseDown);
    connect(m_richEdit, &TRichEdit98::urlClicked, this, &TMainChildForm::RichEdit_OnUrlClick);
    connect(m_richEdit, &TRichEdit98::contextMenuRequested, this,
            [this](const QPoint &globalPos) { m_popupMenu->popup(globalPos); });
}

// The Find dialog belongs to this window, though it is not its child: it goes with it.
TMainChildForm::~TMainChildForm() { delete m_findDialog; }

// The dialogs of a document stand beside the frame's area of document windows, not inside
// it: the area takes Ctrl+Tab from any widget within to switch documents, and the keyboard of
// a dialog stays with the dialog.
QWidget *TMainChildForm::dialogParent() const { return window(); }

FindDialog *TMainChildForm::findDialog() const { return m_findDialog; }

QString TMainChildForm::caption() const { return m_document->displayName(); }

const PropertiesSource &TMainChildForm::properties() const { return *m_properties; }

void TMainChildForm::showPath()
{
    setWindowTitle(m_document->windowTitle());
    m_host.setTabText(m_tag, m_document->shortName());
}

bool TMainChildForm::hasFile() const
{
    // Decided anew each time: a file deleted since it was opened makes this a new document.
    return QFileInfo(m_document->path()).isFile();
}

void TMainChildForm::goToLine(int line)
{
    m_richEdit->goToLine(line - 1);
    RichEdit_OnSelectionChange();
}

void TMainChildForm::MainMenu_Suchen_GotoLine_OnClick()
{
    const int count = std::max(1, m_richEdit->lineCount());
    const std::optional<int> line = prompter().number(
        {QStringLiteral("Go to Line"), QStringLiteral("Line number (1 - %1):").arg(count),
         std::min(m_richEdit->caretLine() + 1, count), 1, count});
    if (line && *line >= 1 && *line <= count)
        goToLine(*line);
}

bool TMainChildForm::looksBinary() const
{
    return m_richEdit->buffer().looksBinary();
}

void TMainChildForm::applyUrlSettings(bool showSelectionBar, bool detectLinks)
{
    m_richEdit->setShowSelectionBar(showSelectionBar);
    m_richEdit->setAutoUrlDetect(detectLinks);
}

QLabel *TMainChildForm::panel(int index) const { return m_panels[index]; }

void TMainChildForm::showSingleText(const QString &text)
{
    m_singleText->setText(text);
    m_panelBox->hide();
    m_singleText->show();
}

void TMainChildForm::showPanels()
{
    m_singleText->hide();
    m_panelBox->show();
}

bool TMainChildForm::isSingleTextShown() const { return !m_singleText->isHidden(); }

QAction *TMainChildForm::action(const QString &name) const { return m_actions.value(name); }

void TMainChildForm::OnCreate()
{
    const Settings &settings = appSettings();
    m_richEdit->setShowSelectionBar(settings.ActiveUrlLinks);
    if (!settings.AutoUrlDetection)
        m_richEdit->setAutoUrlDetect(false);
    m_host.showDocumentState();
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
    m_host.selectTab(m_tag);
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
            const bool saved = hasFile() ? SaveDocument(m_document->path())
                                         : SaveDocumentAs(caption());
            if (!saved)
                return false;
        }
    }
    if (m_host.documentsByActivation().size() < 2) {
        UpdateCommandState(StateUnchanged);
        m_host.showEmptyState();
    }
    return true;
}

void TMainChildForm::OnClose()
{
    m_closed = true;
    // Saved, or given up: the journal has nothing more to give back.
    m_journal.discard();
    m_host.removeTab(m_tag);
}

void TMainChildForm::MainMenu_Datei_Statistik_OnClick()
{
    TStatisticsForm::execute(dialogParent(), *m_properties);
}

void TMainChildForm::MainMenu_Datei_Neu_OnClick() { m_host.newDocument(); }

void TMainChildForm::MainMenu_Datei_Oeffnen_OnClick() { m_host.openDocument(); }

void TMainChildForm::MainMenu_Datei_Speichern_OnClick()
{
    if (hasFile())
        SaveDocument(m_document->path());
    else
        MainMenu_Datei_SpeichernUnter_OnClick();
}

// The tab follows the document's path, whichever way a save gives it a new one.
void TMainChildForm::MainMenu_Datei_SpeichernUnter_OnClick() { SaveDocumentAs(caption()); }

void TMainChildForm::MainMenu_Datei_Schliessen_OnClick() { parentWidget()->close(); }

void TMainChildForm::MainMenu_Datei_AlleSchliessen_OnClick()
{
    // Oldest activation first, the active document last; a refusal ends nothing.
    const QList<TMainChildForm *> documents = m_host.documentsByActivation();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it)
        (*it)->parentWidget()->close();
}

void TMainChildForm::MainMenu_Datei_Beenden_OnClick()
{
    parentWidget()->close();
    m_host.closeFrame();
}

void TMainChildForm::UpdateCommandState(int state)
{
    // The frame's Save button is the one modified/unchanged switch of all documents: the
    // document's Save item and panel change only when the switch flips.
    QAction *save = action(QString::fromUtf8(elementsOf(Command::Save).menuItem));
    if ((state == StateModified || state == StateUnchanged) && !m_host.isCurrentDocument(this)) {
        // The switch is the current document's: a document behind it keeps its own state.
        save->setEnabled(state == StateModified);
        m_panels[1]->setText(state == StateModified ? QStringLiteral("Modified")
                                                    : QStringLiteral("Unchanged"));
        return;
    }
    switch (state) {
    case StateModified:
        if (!m_host.isButtonEnabled(Command::Save)) {
            m_host.setButtonEnabled(Command::Save, true);
            save->setEnabled(true);
            m_panels[1]->setText(QStringLiteral("Modified"));
        }
        break;
    case StateUnchanged:
        if (m_host.isButtonEnabled(Command::Save)) {
            m_host.setButtonEnabled(Command::Save, false);
            save->setEnabled(false);
            m_panels[1]->setText(QStringLiteral("Unchanged"));
        }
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
    // Only the current document drives the frame's buttons.
    const bool current = m_host.isCurrentDocument(this);
    for (const CommandUpdate &update : commandUpdates(trigger, inputs)) {
        const CommandElements &elements = elementsOf(update.command);
        if (update.menuItem && elements.menuItem)
            action(QString::fromUtf8(elements.menuItem))->setEnabled(*update.menuItem);
        if (update.popupItem && elements.popupItem)
            action(QString::fromUtf8(elements.popupItem))->setEnabled(*update.popupItem);
        if (update.button && current)
            m_host.setButtonEnabled(update.command, *update.button);
    }
}

void TMainChildForm::RichEdit_OnChange()
{
    m_document->setModified(m_richEdit->isModified());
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
    m_panels[0]->setText(selectionCountText(selected));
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
        QLabel *mode = m_panels[2];
        mode->setText(mode->text() == QLatin1String("Insert") ? QStringLiteral("Overwrite")
                                                               : QStringLiteral("Insert"));
    }
}

void TMainChildForm::RichEdit_OnMouseDown() { ShowCaretPosition(); }

void TMainChildForm::RichEdit_OnUrlClick(const QString &url)
{
    reportErrors([&url] { openLink(url); });
}

void TMainChildForm::ShowCaretPosition()
{
    const int column = m_richEdit->caretColumn();
    const int line = m_richEdit->caretLine();
    if (column >= 0 && line >= 0)
        m_panels[3]->setText(QStringLiteral("%1:%2").arg(column + 1).arg(line + 1));
}

void TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick() { m_richEdit->undo(); }

void TMainChildForm::MainMenu_Bearbeiten_Wiederherstellen_OnClick() { m_richEdit->redo(); }

void TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick() { m_richEdit->cutToClipboard(); }

void TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick() { m_richEdit->copyToClipboard(); }

void TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick() { m_richEdit->pasteFromClipboard(); }

void TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick() { m_richEdit->clearSelection(); }

void TMainChildForm::MainMenu_Bearbeiten_NurLesenZulassen_OnClick()
{
    m_document->setReadOnly(!m_document->isReadOnly());
}

void TMainChildForm::showReadOnly(bool readOnly)
{
    m_richEdit->setReadOnly(readOnly);
    action(QStringLiteral("MainMenu_Bearbeiten_NurLesenZulassen"))->setChecked(readOnly);
    if (readOnly) {
        UpdateCommandState(StateReadOnly);
        return;
    }
    RichEdit_OnChange();
    RichEdit_OnSelectionChange();
    applyCommandUpdates(CommandTrigger::ReadOnlyOff, {});
}

void TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick()
{
    // The scroll bars are set before the wrapping changes.
    const bool wrap = !m_richEdit->wordWrap();
    m_richEdit->setScrollBars(wrap ? TRichEdit98::ScrollBars::Vertical
                                   : TRichEdit98::ScrollBars::Both);
    m_richEdit->setWordWrap(wrap);
    action(QStringLiteral("MainMenu_Bearbeiten_ZeilenUmbrechen"))->setChecked(wrap);
    RichEdit_OnChange();
}

void TMainChildForm::convertSelection(bool upper)
{
    // One undo step: with this control, a change left out of the undo history would take
    // every step before it along.
    const WaitCursor hourglass;
    m_richEdit->convertSelectionCase(upper);
}

void TMainChildForm::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick() { convertSelection(true); }

void TMainChildForm::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick()
{
    convertSelection(false);
}

void TMainChildForm::MainMenu_Markierung_NichtsMarkieren_OnClick() { m_richEdit->setSelLength(0); }

void TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick() { m_richEdit->selectAll(); }

void TMainChildForm::insertLineAtCaret(const QString &text)
{
    const int line = m_richEdit->caretLine();
    m_richEdit->insertLine(line, text);
    m_richEdit->setSelStart(m_richEdit->lineStart(line + 1));
}

void TMainChildForm::MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick()
{
    insertLineAtCaret(timeText(currentDateTime().time(), QLocale::system()));
}

void TMainChildForm::Date1Click()
{
    insertLineAtCaret(dateText(currentDateTime().date(), QLocale::system()));
}

void TMainChildForm::MainMenu_Bearbeiten_DateinameEinfuegen_OnClick() { insertLineAtCaret(caption()); }

void TMainChildForm::PopupMenu_OnPopup()
{
    CommandInputs inputs;
    inputs.selection = m_richEdit->selLength() > 0;
    inputs.canUndo = m_richEdit->canUndo();
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    inputs.clipboardHasText = clipboard && clipboard->hasText();
    applyCommandUpdates(CommandTrigger::PopupClosed, inputs);
}

void TMainChildForm::MainMenu_Suchen_Suchen_OnClick()
{
    if (!m_findDialog) {
        m_findDialog = new FindDialog(dialogParent());
        connect(m_findDialog, &FindDialog::findNext, this,
                [this] { runCommand(&TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick); });
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

void TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick()
{
    const QString text = m_findDialog ? m_findDialog->findText() : QString();
    if (text.isEmpty()) {
        MainMenu_Suchen_Suchen_OnClick();
        return;
    }
    // A selection is as a rule the previous hit: the search goes on from the character
    // after its start, so hits may overlap. A hit lies inside one line: a text holding a line
    // break (pasted into the Find dialog) is found nowhere.
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    qint64 from = m_richEdit->selStart() + (m_richEdit->selLength() > 0 ? 1 : 0);
    for (;;) {
        std::optional<qint64> found = -1;
        if (oneLine) {
            const QString searching = QStringLiteral("Searching for \"%1\"...").arg(text);
            LongOperation operation(*this, QStringLiteral("Find"), searching);
            found = m_richEdit->buffer().find(text, from, m_findDialog->matchCase(),
                                         [&](qint64 searched, qint64 total) {
                                             return operation.proceed(searched, total, searching);
                                         });
        }
        // Cancelled: the selection stays as it was.
        if (!found)
            return;
        const qint64 hit = *found;
        if (hit >= 0) {
            m_richEdit->repaintNow();
            // From the Find dialog the keyboard goes back to the document's own window.
            window()->activateWindow();
            m_richEdit->takeFocus();
            m_richEdit->setSelStart(hit);
            m_richEdit->setSelLength(text.toUcs4().size());
            return;
        }
        const PromptButton answer = showMessage(
            QStringLiteral("Typed text not found."),
            QStringLiteral("Quillnote reached the end of the document.\rDo you want to continue "
                           "searching at the beginning?"),
            PromptIcon::Question, PromptButton::Ok | PromptButton::Cancel);
        if (answer != PromptButton::Ok) {
            m_findDialog->hide();
            return;
        }
        m_richEdit->setCaretColumn(0);
        m_richEdit->setCaretLine(0);
        from = 0;
    }
}
