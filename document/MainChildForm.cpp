#include "MainChildForm.h"

#include "app/Browser.h"
#include "app/Globals.h"
#include "app/MainForm.h"
#include "app/MenuTable.h"
#include "app/Settings.h"
#include "dialogs/FindDialog.h"
#include "dialogs/StatisticsForm.h"
#include "document/EditCommands.h"
#include "document/TRichEdit98.h"
#include "platform/Clock.h"
#include "platform/ErrorReport.h"
#include "platform/Errors.h"
#include "platform/Printing.h"
#include "platform/Prompt.h"
#include "platform/SafeSave.h"
#include "platform/WaitCursor.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const MenuSpec DocumentMenus[] = {
    {"MainMenu_Datei", "&File", "File menu",
     {{"MainMenu_Datei_Neu", "&New...", "Ctrl+N", "New documents"},
      {"MainMenu_Datei_Oeffnen", "&Open...", "Ctrl+O", "Open document"},
      {"MainMenu_Datei_Speichern", "&Save", "Ctrl+S", "Save document", false, false},
      {"MainMenu_Datei_SpeichernUnter", "Save &As..", "", "Save file as..."},
      {"MainMenu_Datei_Schliessen", "&Close", "Shift+Ctrl+O", "Close document"},
      {"MainMenu_Datei_AlleSchliessen", "C&lose All", "", "Close all documents"},
      MenuSeparator,
      {"MainMenu_Datei_Statistik", "Proper&ties", "", "Document properties"},
      MenuSeparator,
      {"MainMenu_Datei_Drucken", "&Print", "", "Print document"},
      {"MainMenu_Datei_DruckerEinrichten", "Print Set&up...", "", "Printer setup"},
      MenuSeparator,
      {"MainMenu_Datei_Beenden", "E&xit", "", "Quit program"}}},
    {"MainMenu_Bearbeiten", "&Edit", "Edit menu",
     {{"MainMenu_Bearbeiten_Rueckgaengig", "&Undo", "Ctrl+Z", "Undo", false, false},
      {"MainMenu_Bearbeiten_Wiederherstellen", "&Redo", "Shift+Ctrl+Z", "Redo", false, false},
      MenuSeparator,
      {"MainMenu_Bearbeiten_Ausschneiden", "Cu&t", "Ctrl+X", "Cut to clipboard", false, false},
      {"MainMenu_Bearbeiten_Kopieren", "&Copy", "Ctrl+C", "Copy to clipboard", false, false},
      {"MainMenu_Bearbeiten_Einfuegen", "&Paste", "Ctrl+V", "Paste from clipboard"},
      {"MainMenu_Bearbeiten_Loeschen", "&Delete", "Ctrl+Del", "Delete selection", false, false},
      MenuSeparator,
      {"MainMenu_Bearbeiten_NurLesenZulassen", "Read &Only", "", "Read Only", true},
      {"MainMenu_Bearbeiten_ZeilenUmbrechen", "Word &Wrap", "Ctrl+W", "", true}}},
    {"MainMenu_Suchen", "&Search", "Search menu",
     {{"MainMenu_Suchen_Suchen", "&Find...", "Ctrl+F", "Find word in document"},
      {"MainMenu_Suchen_Weitersuchen", "&Search Again", "F3", "Search again"}}},
    {"MainMenu_Markierung", "Se&lection", "Selection menu",
     {{"MainMenu_Markierung_InGrobuchstabenUmwandeln", "&Upper Case", "Ctrl+U",
       "Convert selection uppercase", false, false},
      {"MainMenu_Markierung_InKleinbuchstabenUmwandeln", "&Lower Case", "Ctrl+L",
       "Convert selection lowercase", false, false},
      MenuSeparator,
      {"MainMenu_Markierung_NichtsMarkieren", "U&nselect ALL", "", "Unselect all text"},
      {"MainMenu_Markierung_AllesMarkieren", "Select &All", "Ctrl+A", "Select all text"}}},
    {"Insert1", "&Insert", "",
     {{"MainMenu_Bearbeiten_DatumUhrzeitEinfuegen", "&Time", "", "Insert time"},
      {"Date1", "&Date", "", "Insert date"},
      {"MainMenu_Bearbeiten_DateinameEinfuegen", "&File Name", "", "Insert Filename"}}},
};

const MenuSpec PopupMenuSpec{
    "PopupMenu", "", "",
    {{"Close1", "Clos&e...", "Shift+Ctrl+O", ""},
     {"Properties1", "Proper&ties", "", "Properties"},
     MenuSeparator,
     {"PopupMenu_Rueckgaengig", "&Undo", "Ctrl+Z", "Undo", false, false},
     MenuSeparator,
     {"PopupMenu_Ausschneiden", "&Cut", "Ctrl+X", "Cut to clipboard", false, false},
     {"PopupMenu_Kopieren", "&Copy", "Ctrl+C", "Copy to clipboard", false, false},
     {"PopupMenu_Einfuegen", "&Paste", "Ctrl+V", "Paste from clipboard"},
     {"PopupMenu_Loeschen", "&Delete", "Ctrl+Del", " Delete selection", false, false},
     MenuSeparator,
     {"PopupMenu_AllesMarkieren", "Se&lect All", "Ctrl+A", "Select all text"}}};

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

// The commands that read-only mode switches off: the menu item, then its frame button.
const char *const ReadOnlyCommands[][2] = {
    {"MainMenu_Markierung_InGrobuchstabenUmwandeln", "Button_Grossbuchstaben"},
    {"MainMenu_Markierung_InKleinbuchstabenUmwandeln", "Button_Kleinbuchstaben"},
    {"MainMenu_Bearbeiten_Rueckgaengig", "Button_Rueckgaengig"},
    {"MainMenu_Bearbeiten_Wiederherstellen", "Button_Wiederherstellen"},
    {"MainMenu_Bearbeiten_Ausschneiden", "Button_Ausschneiden"},
    {"MainMenu_Bearbeiten_Kopieren", "Button_Kopieren"},
    {"MainMenu_Bearbeiten_Einfuegen", "Button_Einfuegen"},
    {"MainMenu_Bearbeiten_Loeschen", "Button_Loeschen"},
};
const char *const ReadOnlyPopupCommands[] = {
    "PopupMenu_Rueckgaengig", "PopupMenu_Ausschneiden", "PopupMenu_Kopieren",
    "PopupMenu_Einfuegen",    "PopupMenu_Loeschen",
};

// The folder part of a name, up to and including its last "/".
QString folderPart(const QString &name)
{
    return name.left(name.lastIndexOf('/') + 1);
}

QString namePart(const QString &name)
{
    return name.mid(name.lastIndexOf('/') + 1);
}

bool isExistingFile(const QString &name)
{
    return QFileInfo(name).isFile();
}

} // namespace

TMainChildForm::TMainChildForm(TMainForm *frame) : m_frame(frame)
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
        auto *label = new QLabel(QString::fromUtf8(declared.text));
        label->setObjectName(QString::fromUtf8(declared.name));
        label->setAlignment(declared.alignment | Qt::AlignVCenter);
        label->setFrameShape(declared.shape);
        label->setFrameShadow(QFrame::Sunken);
        if (declared.width > 0)
            label->setFixedWidth(declared.width);
        panelLayout->addWidget(label, declared.width > 0 ? 0 : 1);
        m_panels[i] = label;
    }
    m_statusBar->addWidget(m_panelBox, 1);
    layout->addWidget(m_statusBar);
    // A new window shows an empty single text until the frame has finished with it.
    showSingleText(QString());

    createMenus();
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

TMainChildForm::~TMainChildForm() = default;

void TMainChildForm::createMenus()
{
    for (const MenuSpec &declared : DocumentMenus)
        m_menus.append(buildMenu(declared, this, m_actions));
    m_popupMenu = buildMenu(PopupMenuSpec, this, m_actions);

    connectCommand("MainMenu_Datei_Neu", &TMainChildForm::MainMenu_Datei_Neu_OnClick);
    connectCommand("MainMenu_Datei_Oeffnen", &TMainChildForm::MainMenu_Datei_Oeffnen_OnClick);
    connectCommand("MainMenu_Datei_Speichern", &TMainChildForm::MainMenu_Datei_Speichern_OnClick);
    connectCommand("MainMenu_Datei_SpeichernUnter",
                   &TMainChildForm::MainMenu_Datei_SpeichernUnter_OnClick);
    connectCommand("MainMenu_Datei_Schliessen", &TMainChildForm::MainMenu_Datei_Schliessen_OnClick);
    connectCommand("Close1", &TMainChildForm::MainMenu_Datei_Schliessen_OnClick);
    connectCommand("MainMenu_Datei_AlleSchliessen",
                   &TMainChildForm::MainMenu_Datei_AlleSchliessen_OnClick);
    connectCommand("MainMenu_Datei_Beenden", &TMainChildForm::MainMenu_Datei_Beenden_OnClick);
    const struct
    {
        const char *name;
        void (TMainChildForm::*handler)();
    } editCommands[] = {
        {"MainMenu_Bearbeiten_Rueckgaengig", &TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick},
        {"PopupMenu_Rueckgaengig", &TMainChildForm::MainMenu_Bearbeiten_Rueckgaengig_OnClick},
        {"MainMenu_Bearbeiten_Wiederherstellen",
         &TMainChildForm::MainMenu_Bearbeiten_Wiederherstellen_OnClick},
        {"MainMenu_Bearbeiten_Ausschneiden", &TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick},
        {"PopupMenu_Ausschneiden", &TMainChildForm::MainMenu_Bearbeiten_Ausschneiden_OnClick},
        {"MainMenu_Bearbeiten_Kopieren", &TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick},
        {"PopupMenu_Kopieren", &TMainChildForm::MainMenu_Bearbeiten_Kopieren_OnClick},
        {"MainMenu_Bearbeiten_Einfuegen", &TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick},
        {"PopupMenu_Einfuegen", &TMainChildForm::MainMenu_Bearbeiten_Einfuegen_OnClick},
        {"MainMenu_Bearbeiten_Loeschen", &TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick},
        {"PopupMenu_Loeschen", &TMainChildForm::MainMenu_Bearbeiten_Loeschen_OnClick},
        {"MainMenu_Bearbeiten_NurLesenZulassen",
         &TMainChildForm::MainMenu_Bearbeiten_NurLesenZulassen_OnClick},
        {"MainMenu_Bearbeiten_ZeilenUmbrechen",
         &TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick},
        {"MainMenu_Markierung_InGrobuchstabenUmwandeln",
         &TMainChildForm::MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick},
        {"MainMenu_Markierung_InKleinbuchstabenUmwandeln",
         &TMainChildForm::MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick},
        {"MainMenu_Markierung_NichtsMarkieren",
         &TMainChildForm::MainMenu_Markierung_NichtsMarkieren_OnClick},
        {"MainMenu_Markierung_AllesMarkieren",
         &TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick},
        {"PopupMenu_AllesMarkieren", &TMainChildForm::MainMenu_Markierung_AllesMarkieren_OnClick},
        {"MainMenu_Bearbeiten_DatumUhrzeitEinfuegen",
         &TMainChildForm::MainMenu_Bearbeiten_DatumUhrzeitEinfuegen_OnClick},
        {"Date1", &TMainChildForm::Date1Click},
        {"MainMenu_Bearbeiten_DateinameEinfuegen",
         &TMainChildForm::MainMenu_Bearbeiten_DateinameEinfuegen_OnClick},
        {"MainMenu_Suchen_Suchen", &TMainChildForm::MainMenu_Suchen_Suchen_OnClick},
        {"MainMenu_Datei_Statistik", &TMainChildForm::MainMenu_Datei_Statistik_OnClick},
        {"Properties1", &TMainChildForm::MainMenu_Datei_Statistik_OnClick},
        {"MainMenu_Datei_Drucken", &TMainChildForm::MainMenu_Datei_Drucken_OnClick},
        {"MainMenu_Datei_DruckerEinrichten",
         &TMainChildForm::MainMenu_Datei_DruckerEinrichten_OnClick},
        {"MainMenu_Suchen_Weitersuchen", &TMainChildForm::MainMenu_Suchen_Weitersuchen_OnClick},
    };
    for (const auto &command : editCommands)
        connectCommand(command.name, command.handler);
    connect(m_popupMenu, &QMenu::aboutToHide, this, &TMainChildForm::PopupMenu_OnPopup);
}

void TMainChildForm::connectCommand(const char *name, void (TMainChildForm::*handler)())
{
    connect(action(QString::fromUtf8(name)), &QAction::triggered, this,
            [this, handler] { reportErrors([this, handler] { (this->*handler)(); }); });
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
    m_frame->showDocumentState();
}

void TMainChildForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OnShow();
}

void TMainChildForm::OnShow()
{
    if (!m_richEdit->isModified())
        UpdateCommandState(StateUnchanged);
}

void TMainChildForm::OnActivate()
{
    UpdateCommandState(m_richEdit->isModified() ? StateModified : StateUnchanged);
    m_frame->selectTab(m_tag);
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
    if (m_richEdit->isModified()) {
        const PromptButton answer = showMessage(
            QStringLiteral("Quillnote 1.0"),
            QStringLiteral("The text in the \"%1\" file has changed.\rDo you want to save the "
                           "changes?")
                .arg(caption()),
            PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Cancel)
            return false;
        if (answer == PromptButton::Yes) {
            const bool saved = isExistingFile(caption()) ? SaveDocument(caption())
                                                         : SaveDocumentAs(caption());
            if (!saved)
                return false;
        }
    }
    if (m_frame->documents().size() < 2) {
        UpdateCommandState(StateUnchanged);
        m_frame->showEmptyState();
    }
    return true;
}

void TMainChildForm::OnClose()
{
    m_closed = true;
    m_frame->removeTab(m_tag);
}

void TMainChildForm::MainMenu_Datei_Statistik_OnClick() { TStatisticsForm::execute(this); }

void TMainChildForm::MainMenu_Datei_Drucken_OnClick()
{
    QPrinter &printer = currentPrinter();
    printer.setCopyCount(m_printCopies);
    if (!prompter().printDialog(printer))
        return;
    m_printCopies = qMax(1, printer.copyCount());
    // Every copy is a job of its own, printing the document once, so the copies are
    // numbered in their titles and come out in order.
    printer.setCopyCount(1);
    WaitCursor wait;
    for (int copy = 1; copy <= m_printCopies; ++copy)
        m_richEdit->print(printer, QString::number(copy) + QStringLiteral(" - ") + caption());
}

void TMainChildForm::MainMenu_Datei_DruckerEinrichten_OnClick()
{
    prompter().printerSetupDialog(currentPrinter());
}

void TMainChildForm::MainMenu_Datei_Neu_OnClick() { m_frame->MainMenu_Datei_Neu_OnClick(); }

void TMainChildForm::MainMenu_Datei_Oeffnen_OnClick() { m_frame->MainMenu_Datei_Oeffnen_OnClick(); }

void TMainChildForm::MainMenu_Datei_Speichern_OnClick()
{
    if (isExistingFile(caption()))
        SaveDocument(caption());
    else
        MainMenu_Datei_SpeichernUnter_OnClick();
}

void TMainChildForm::MainMenu_Datei_SpeichernUnter_OnClick()
{
    SaveDocumentAs(caption());
    m_frame->setActiveTabText(namePart(caption()));
}

void TMainChildForm::MainMenu_Datei_Schliessen_OnClick() { parentWidget()->close(); }

void TMainChildForm::MainMenu_Datei_AlleSchliessen_OnClick()
{
    // Oldest activation first, the active document last; a refusal ends nothing.
    const QList<TMainChildForm *> documents = m_frame->documentsByActivation();
    for (auto it = documents.crbegin(); it != documents.crend(); ++it)
        (*it)->parentWidget()->close();
}

void TMainChildForm::MainMenu_Datei_Beenden_OnClick()
{
    parentWidget()->close();
    m_frame->MainMenu_Datei_Beenden_OnClick();
}

bool TMainChildForm::SaveDocumentAs(const QString &name)
{
    const QString chosen = m_frame->askSaveFileName(folderPart(name), namePart(name));
    if (chosen.isEmpty())
        return false;
    return SaveDocument(QFileInfo(chosen).absoluteFilePath());
}

bool TMainChildForm::SaveDocument(const QString &name)
{
    if (QFileInfo::exists(name) && IsReadOnlyFile(name)) {
        const PromptButton answer = showMessage(
            QStringLiteral("Warning!"),
            QStringLiteral("\"%1\" is a read only file.\rDo you want to overwrite it anyway?")
                .arg(name),
            PromptIcon::Question, PromptButton::Yes | PromptButton::No | PromptButton::Cancel);
        if (answer == PromptButton::Cancel)
            return false;
        if (answer == PromptButton::No)
            return SaveDocumentAs(name);
        QFile file(name);
        if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner)) {
            showMessage(QStringLiteral("Error:"), QStringLiteral("Access denied.\r(Read only mode device)"),
                        PromptIcon::Error, PromptButton::Ok);
            return false;
        }
    }

    const WaitCursor hourglass;
    showSingleText(QStringLiteral("Saving file..."));
    m_statusBar->repaint();
    struct BackToPanels
    {
        TMainChildForm *window;
        ~BackToPanels() { window->showPanels(); }
    } backToPanels{this};

    const auto error = [](const QString &text) {
        showMessage(QStringLiteral("Error!"), text, PromptIcon::Error, PromptButton::Ok);
        return false;
    };
    switch (testWritability(name)) {
    case Writability::ExistingNotWritable:
        return error(QStringLiteral("The file \"%1\" already exists.").arg(name));
    case Writability::CannotCreate:
        return error(QStringLiteral("The file \"%1\" has not been found.").arg(name));
    case Writability::Writable:
        break;
    }
    try {
        m_richEdit->saveFile(name);
    } catch (const QuillnoteError &failure) {
        return error(failure.message());
    }
    UpdateCommandState(StateUnchanged);
    if (caption() != name)
        setCaption(name);
    return true;
}

void TMainChildForm::UpdateCommandState(int state)
{
    // The frame's Save button is the one modified/unchanged switch of all documents: the
    // document's Save item and panel change only when the switch flips.
    QAction *save = m_frame->action(QStringLiteral("Button_Speichern"));
    switch (state) {
    case StateModified:
        if (!save->isEnabled()) {
            save->setEnabled(true);
            action(QStringLiteral("MainMenu_Datei_Speichern"))->setEnabled(true);
            m_panels[1]->setText(QStringLiteral("Modified"));
        }
        break;
    case StateUnchanged:
        if (save->isEnabled()) {
            save->setEnabled(false);
            action(QStringLiteral("MainMenu_Datei_Speichern"))->setEnabled(false);
            m_panels[1]->setText(QStringLiteral("Unchanged"));
        }
        break;
    case StateReadOnly:
        for (const auto &command : ReadOnlyCommands) {
            action(QString::fromUtf8(command[0]))->setEnabled(false);
            m_frame->action(QString::fromUtf8(command[1]))->setEnabled(false);
        }
        for (const char *name : ReadOnlyPopupCommands)
            action(QString::fromUtf8(name))->setEnabled(false);
        break;
    default:
        break;
    }
}

void TMainChildForm::enableFrom(const char *item, const char *button, bool enabled)
{
    QAction *menuItem = action(QString::fromUtf8(item));
    menuItem->setEnabled(enabled);
    m_frame->action(QString::fromUtf8(button))->setEnabled(menuItem->isEnabled());
}

void TMainChildForm::RichEdit_OnChange()
{
    UpdateCommandState(m_richEdit->isModified() ? StateModified : StateUnchanged);
    ShowCaretPosition();
    if (m_richEdit->isReadOnly()) {
        UpdateCommandState(StateReadOnly);
        return;
    }
    action(QStringLiteral("PopupMenu_Rueckgaengig"))->setEnabled(m_richEdit->canUndo());
    enableFrom("MainMenu_Bearbeiten_Rueckgaengig", "Button_Rueckgaengig", m_richEdit->canUndo());
    enableFrom("MainMenu_Bearbeiten_Wiederherstellen", "Button_Wiederherstellen",
               m_richEdit->canRedo());
}

void TMainChildForm::RichEdit_OnSelectionChange()
{
    const qint64 selected = m_richEdit->selLength();
    m_panels[0]->setText(QStringLiteral("%1 Char/s Selected").arg(selected));
    ShowCaretPosition();
    if (m_richEdit->isReadOnly()) {
        UpdateCommandState(StateReadOnly);
        return;
    }
    const bool any = selected > 0;
    enableFrom("MainMenu_Markierung_InGrobuchstabenUmwandeln", "Button_Grossbuchstaben", any);
    enableFrom("MainMenu_Markierung_InKleinbuchstabenUmwandeln", "Button_Kleinbuchstaben", any);
    action(QStringLiteral("PopupMenu_Ausschneiden"))->setEnabled(any);
    enableFrom("MainMenu_Bearbeiten_Ausschneiden", "Button_Ausschneiden", any);
    action(QStringLiteral("PopupMenu_Kopieren"))->setEnabled(any);
    enableFrom("MainMenu_Bearbeiten_Kopieren", "Button_Kopieren", any);
    action(QStringLiteral("PopupMenu_Loeschen"))->setEnabled(any);
    enableFrom("MainMenu_Bearbeiten_Loeschen", "Button_Loeschen", any);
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
    QAction *item = action(QStringLiteral("MainMenu_Bearbeiten_NurLesenZulassen"));
    if (m_richEdit->isReadOnly()) {
        m_richEdit->setReadOnly(false);
        item->setChecked(false);
        RichEdit_OnChange();
        RichEdit_OnSelectionChange();
        // Paste comes back whatever the clipboard holds.
        action(QStringLiteral("PopupMenu_Einfuegen"))->setEnabled(true);
        enableFrom("MainMenu_Bearbeiten_Einfuegen", "Button_Einfuegen", true);
    } else {
        m_richEdit->setReadOnly(true);
        item->setChecked(true);
        UpdateCommandState(StateReadOnly);
    }
}

void TMainChildForm::MainMenu_Bearbeiten_ZeilenUmbrechen_OnClick()
{
    // The scroll bars are set before the wrapping changes.
    const bool wrap = !m_richEdit->wordWrap();
    m_richEdit->setScrollBars(!wrap);
    m_richEdit->setWordWrap(wrap);
    action(QStringLiteral("MainMenu_Bearbeiten_ZeilenUmbrechen"))->setChecked(wrap);
    RichEdit_OnChange();
}

void TMainChildForm::convertSelection(bool upper)
{
    // In characters: the text's own size counts a character beyond the 16-bit range twice,
    // and a CR LF kept as it is as two.
    const qint64 start = m_richEdit->selStart();
    const qint64 length = m_richEdit->selLength();
    m_richEdit->setSelText(convertAsciiCase(m_richEdit->selText(), upper));
    m_richEdit->setSelStart(start);
    m_richEdit->setSelLength(length);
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
    const bool any = m_richEdit->selLength() > 0;
    action(QStringLiteral("PopupMenu_Rueckgaengig"))->setEnabled(m_richEdit->canUndo());
    action(QStringLiteral("PopupMenu_Ausschneiden"))->setEnabled(any);
    action(QStringLiteral("PopupMenu_Kopieren"))->setEnabled(any);
    action(QStringLiteral("PopupMenu_Loeschen"))->setEnabled(any);
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    action(QStringLiteral("PopupMenu_Einfuegen"))->setEnabled(clipboard && clipboard->hasText());
}

void TMainChildForm::MainMenu_Suchen_Suchen_OnClick()
{
    if (!m_findDialog) {
        m_findDialog = new FindDialog(this);
        connect(m_findDialog, &FindDialog::findNext, this,
                [this] { reportErrors([this] { MainMenu_Suchen_Weitersuchen_OnClick(); }); });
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
    // after its start, so hits may overlap. The text never holds a line break, so a hit
    // can only lie inside one line.
    qint64 from = m_richEdit->selStart() + (m_richEdit->selLength() > 0 ? 1 : 0);
    for (;;) {
        const qint64 hit = m_richEdit->findText(text, from, m_findDialog->matchCase());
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
