/*
 * Shows the preferences on three tabs and stores them only on Ok. The constructor builds the
 * controls without values, the first activation fills them from appSettings() and viewSettings(),
 * and after that a change signal enables Ok. Ok runs store(), which passes the first two pages to
 * writePreferences() and the Editor page to viewSettings(), with a signal for the open documents
 * after each group.
 */
#include "PreferencesForm.h"

#include "dialogs/EditorPage.h"
#include "platform/ErrorReport.h"
#include "platform/Settings.h"
#include "platform/ViewSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QSize ClientSize(362, 297);

// Tabs of one width, however long their captions.
class FixedTabBar : public QTabBar
{
public:
    FixedTabBar()
    {
        setAttribute(Qt::WA_Hover);
        // Expanding tabs would be stretched to fill the bar, and the width from tabSizeHint()
        // would be lost.
        setExpanding(false);
    }

protected:
    // Sets a least size: a hint of 80 by 20 becomes 100 by 22, while one of 130 by 24 stays as it
    // is.
    QSize tabSizeHint(int index) const override
    {
        return QTabBar::tabSizeHint(index).expandedTo(QSize(100, 22));
    }
};

// A class of its own because QTabWidget::setTabBar() is protected; the bar has to be in place
// before the first tab is added.
class PageControl : public QTabWidget
{
public:
    PageControl() { setTabBar(new FixedTabBar); }
};

// The memo is returned without a parent; the page whose layout it is added to becomes its owner.
QPlainTextEdit *filterMemo(const char *name)
{
    auto *memo = new QPlainTextEdit;
    memo->setObjectName(QLatin1String(name));
    memo->setFixedSize(330, 80);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A filter has few blanks; it must still wrap at the memo's edge.
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A filter holds no TAB: Tab and Shift+Tab move on, as in every other box.
    memo->setTabChangesFocus(true);
    return memo;
}

QCheckBox *checkBox(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The settings file holds a value on one line; memory must hold what the file holds.
QString filterText(const QPlainTextEdit *memo)
{
    // Each line break becomes one blank, so "a", a break and "b" are stored as "a b".
    QString text = memo->toPlainText();
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

} // namespace

// Sets m_filterOpen and m_filterSave as well as building the page, so it has to run before the
// constructor connects the memos.
QWidget *TPreferencesForm::createAssociationsPage()
{
    m_filterOpen = filterMemo("Memo_FilterOpen");
    m_filterSave = filterMemo("Memo_FilterSave");
    auto *associations = new QWidget;
    associations->setObjectName(QStringLiteral("TabAllgemein"));
    auto *associationsLayout = new QVBoxLayout(associations);
    auto *openLabel = new QLabel(QStringLiteral("File \"Open\" Filter:"));
    openLabel->setBuddy(m_filterOpen);
    auto *saveLabel = new QLabel(QStringLiteral("File \"Save As...\" Filter:"));
    saveLabel->setBuddy(m_filterSave);
    associationsLayout->addWidget(openLabel);
    associationsLayout->addWidget(m_filterOpen);
    associationsLayout->addWidget(saveLabel);
    associationsLayout->addWidget(m_filterSave);
    associationsLayout->addStretch();
    return associations;
}

QWidget *TPreferencesForm::createGeneralPage()
{
    m_startWithNew =
        checkBox("CheckBox_StartWithNew", QStringLiteral("Start with a new document;"));
    m_readOnly = checkBox("CheckBox_ReadOnlyFilesNurLesen",
                          QStringLiteral("Open as 'Read Only' if the file is 'Read Only';"));
    // Object names and captions do not match here: this box is captioned Active Links, and the
    // page named TabDarstellung is the one captioned General. Go by the members when tying a box
    // to its setting.
    m_activeLinks = checkBox("CheckBox_ShowMarkleiste", QStringLiteral("Active Links;"));
    m_autoUrl = checkBox("CheckBox_AutoUrl", QStringLiteral("Auto Detection;"));
    m_autoSave = checkBox("CheckBox_AutoSaveSettings", QStringLiteral("Save settings on exit;"));
    auto *url = new QGroupBox(QStringLiteral("Url "));
    auto *urlLayout = new QVBoxLayout(url);
    urlLayout->addWidget(m_activeLinks);
    urlLayout->addWidget(m_autoUrl);
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("TabDarstellung"));
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(m_startWithNew);
    generalLayout->addWidget(m_readOnly);
    generalLayout->addWidget(url);
    generalLayout->addWidget(m_autoSave);
    generalLayout->addStretch();
    return general;
}

TPreferencesForm::TPreferencesForm(QWidget *parent) : QDialog(parent)
{
    // Held until OnActivate() has filled the controls, so it spans building and showing the dialog
    // too.
    m_busy.emplace();
    setObjectName(QStringLiteral("TPreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));

    m_pages = new PageControl;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(createAssociationsPage(), QStringLiteral("Associations"));
    m_pages->addTab(createGeneralPage(), QStringLiteral("General"));
    m_editorPage = new EditorPage;
    m_pages->addTab(m_editorPage, QStringLiteral("Editor"));
    m_pages->setCurrentIndex(0);

    m_ok = new QPushButton(QStringLiteral("&Ok"));
    m_ok->setObjectName(QStringLiteral("Button_Ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("Button_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    // ClientSize is the least size: a hint of 340 by 320 gives a dialog of 362 by 320.
    setFixedSize(sizeHint().expandedTo(ClientSize));
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Needs the final size, since rect().center() is half of it. On an available area of 1920 by
    // 1040 at the origin, a dialog of 362 by 297 goes to (959 - 180, 519 - 148), that is (779,
    // 371).
    move(screen->availableGeometry().center() - rect().center());

    for (QPlainTextEdit *memo : {m_filterOpen, m_filterSave})
        connect(memo, &QPlainTextEdit::textChanged, this, &TPreferencesForm::OnChange);
    for (QCheckBox *box : {m_activeLinks, m_autoUrl, m_startWithNew, m_readOnly, m_autoSave})
        // Toggled, not clicked: a screen reader changes a box without a click.
        connect(box, &QCheckBox::toggled, this, &TPreferencesForm::OnChange);
    connect(m_editorPage, &EditorPage::changed, this, &TPreferencesForm::OnChange);
    connect(m_ok, &QPushButton::clicked, this, &TPreferencesForm::Button_Ok_OnClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The controls hold no settings yet; Ok pressed before the fill would store empty filters.
    m_ok->setEnabled(false);
    m_cancel->setFocus();
}

bool TPreferencesForm::event(QEvent *event)
{
    // Comes each time the dialog gets the activation back; m_filled makes OnActivate() ignore all
    // but the first.
    if (event->type() == QEvent::WindowActivate)
        OnActivate();
    return QDialog::event(event);
}

// Should the window system never activate the dialog, it is filled all the same.
void TPreferencesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs from the event loop after the dialog is shown. Whichever comes first, this call or
    // WindowActivate, does the fill, and the other finds m_filled set.
    QTimer::singleShot(0, this, &TPreferencesForm::OnActivate);
}

void TPreferencesForm::OnActivate()
{
    if (m_filled)
        return;
    // Set before the controls are touched, so an activation that arrives during the fill cannot
    // start a second one.
    m_filled = true;
    const Settings &settings = appSettings();
    m_filterOpen->setPlainText(settings.OpenFilter);
    m_filterSave->setPlainText(settings.SaveFilter);
    m_activeLinks->setChecked(settings.ActiveUrlLinks);
    m_autoUrl->setChecked(settings.AutoUrlDetection);
    m_startWithNew->setChecked(settings.StartWithNewDoc);
    m_readOnly->setChecked(settings.OpenAsReadOnlyIfIsReadOnly);
    m_autoSave->setChecked(settings.AutoSaveSettings);
    m_editorPage->fill(viewSettings());
    // Filling raises the same signals as a user's edit, so OnChange() may have enabled Ok by now.
    // This has to stay after the last control is set.
    m_ok->setEnabled(false);
    m_busy.reset();
}

// Nothing is compared with the stored values: a character typed and deleted again leaves Ok
// enabled.
void TPreferencesForm::OnChange()
{
    if (!m_ok->isEnabled())
        m_ok->setEnabled(true);
}

void TPreferencesForm::Button_Ok_OnClick()
{
    reportErrors([this] { store(); });
    accept();
}

void TPreferencesForm::store()
{
    // The values go in by position, and five of them are bools: two swapped would still compile,
    // and each would be stored as the other.
    const Preferences preferences{filterText(m_filterOpen),       filterText(m_filterSave),
                                  m_activeLinks->isChecked(),     m_autoUrl->isChecked(),
                                  m_startWithNew->isChecked(),    m_readOnly->isChecked(),
                                  m_autoSave->isChecked()};
    writePreferences(appSettings(), preferences, [this](const Settings &settings) {
        emit urlSettingsStored(settings.ActiveUrlLinks, settings.AutoUrlDetection);
    });
    // After the keys of the other pages, in one write. The documents take the values first:
    // a refused write leaves them as memory holds them.
    m_editorPage->storeInto(viewSettings());
    emit editorSettingsStored();
    // The entries are built from viewSettings(), not from the controls, so storeInto() has to run
    // first.
    Profile::writeStrings(appSettings().SettingsFileName, editorEntries(viewSettings()));
}
