#pragma once

#include "platform/WaitCursor.h"

#include <QDialog>

#include <optional>

class EditorPage;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

/// The Preferences dialog: the two file-dialog filters, the five on/off preferences and the
/// Editor page's tab width, Tab's blanks and auto-indent. OK writes all of them to the
/// settings file and takes them into memory, announcing the link settings and then the
/// Editor page's for the open documents on the way; Cancel leaves everything as it was.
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
    /// The Editor page's values are in viewSettings(): the open documents take them now.
    void editorSettingsStored();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createAssociationsPage();
    QWidget *createGeneralPage();
    void store();

    QTabWidget *m_pages;
    QPlainTextEdit *m_filterOpen;
    QPlainTextEdit *m_filterSave;
    QCheckBox *m_activeLinks;
    QCheckBox *m_autoUrl;
    QCheckBox *m_startWithNew;
    QCheckBox *m_readOnly;
    QCheckBox *m_autoSave;
    EditorPage *m_editorPage;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::optional<WaitCursor> m_busy;
    bool m_filled = false;
};
