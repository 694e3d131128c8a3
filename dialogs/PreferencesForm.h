#pragma once

#include "platform/WaitCursor.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

/// The Preferences dialog: the two file-dialog filters, the five on/off preferences, and
/// what new documents are saved with (their line breaks, a break at the end).
/// OK writes all of them to the settings file and takes them into memory, announcing the
/// link settings for the open documents on the way; Cancel leaves everything as it was.
class TPreferencesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPreferencesForm(QWidget *parent = nullptr);

    /// Fills the controls from the values in memory, with OK disabled until something
    /// changes. Only the first activation fills: coming back from another window keeps
    /// what the user has typed.
    void OnActivate();
    /// A filter or a check box changed.
    void OnChange();
    /// Stores and applies every value; a refused write is reported and the dialog closes
    /// with OK all the same.
    void Button_Ok_OnClick();

signals:
    /// The link settings are stored: the open documents take them now, before the
    /// remaining preferences are written.
    void urlSettingsStored(bool activeUrlLinks, bool autoUrlDetection);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createAssociationsPage();
    QWidget *createGeneralPage();
    QWidget *createNewDocumentsBox();
    void store();

    QTabWidget *m_pages;
    QPlainTextEdit *m_filterOpen;
    QPlainTextEdit *m_filterSave;
    QCheckBox *m_activeLinks;
    QCheckBox *m_autoUrl;
    QCheckBox *m_startWithNew;
    QCheckBox *m_readOnly;
    QCheckBox *m_autoSave;
    QComboBox *m_lineBreaks;
    QCheckBox *m_finalBreak;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::optional<WaitCursor> m_busy;
    bool m_filled = false;
};
