#pragma once

#include <QFlags>
#include <QList>
#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;

enum class PromptIcon { None, Information, Question, Warning, Error };

enum class PromptButton { None = 0x0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
Q_DECLARE_FLAGS(PromptButtons, PromptButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(PromptButtons)

/// One message box: its caption, its text (a "\r" breaks it into lines), icon and buttons.
struct MessagePrompt
{
    QString caption;
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButton::Ok;
};

/// A file dialog: its title, its filter text ("Description|*.a;*.b|..." pairs), the folder
/// it starts in and the name in its name field.
struct FileDialogPrompt
{
    QString title;
    QString filter;
    QString folder;
    QString fileName;
};

/// A long piece of work as the user sees it: the caption of its progress window and the line
/// shown before the work says more.
struct ProgressPrompt
{
    QString caption;
    QString text;
};

/// The progress of one long piece of work, shown with a Cancel button once the work has run
/// for about half a second. Everything stays on the GUI thread: the work calls advance()
/// between its steps, which is where the program repaints and the user's Cancel is seen.
class Progress
{
public:
    virtual ~Progress() = default;
    /// Between two steps: `done` of `total` (0: not known yet) and a line saying what is being
    /// done. Returns false once the user has cancelled; the work then stops where it is.
    virtual bool advance(qint64 done, qint64 total, const QString &text) = 0;
};

/// A question for a whole number: the dialog's caption, the text beside the field, the
/// number the field starts with and the least and greatest number it takes.
struct NumberPrompt
{
    QString caption;
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

/// A list of things, each with a tick box, all ticked at first, and buttons that act on the
/// ones ticked: the question's caption, the text above the list, the list's lines and the
/// buttons' captions ("&" before a button's access key). The first button is the default;
/// closing the window, or Escape, counts as the last.
struct ChecklistPrompt
{
    QString caption;
    QString text;
    QStringList items;
    QStringList buttons;
};

/// The button chosen (its place in the prompt's list) and which lines were ticked then.
struct ChecklistAnswer
{
    int button = 0;
    QList<bool> ticked;
};

/// A question for a font: the dialog's caption and the font it starts with.
struct FontPrompt
{
    QString caption;
    QFont font;
};

/// Every question the program puts to the user goes through one Prompter, so that tests
/// can answer them from a script instead of a real dialog.
class Prompter
{
public:
    virtual ~Prompter() = default;
    /// Shows the box and returns the button chosen; closing the box counts as Cancel where
    /// there is one, else as the only button.
    virtual PromptButton message(const MessagePrompt &prompt) = 0;
    /// Asks for one existing file in an existing folder; returns its path, or an empty text
    /// when the user cancels.
    virtual QString openFileName(const FileDialogPrompt &prompt) = 0;
    /// Asks for a file name to save under, in an existing folder; the dialog itself asks
    /// before an existing file is replaced. Returns the path, or empty for Cancel.
    virtual QString saveFileName(const FileDialogPrompt &prompt) = 0;
    /// The print dialog over printer: the printer and its own settings, the number of copies
    /// and collation, and a range of pages. OK leaves the choices in printer and returns
    /// true; Cancel changes nothing and returns false.
    virtual bool printDialog(QPrinter &printer) = 0;
    /// Print Setup over printer: which printer, its paper and orientation, and its own page
    /// settings. OK leaves the choices in printer and returns true; Cancel changes nothing
    /// and returns false.
    virtual bool printerSetupDialog(QPrinter &printer) = 0;
    /// The progress of a long piece of work, until the returned object goes. While the work
    /// is young only painting and timers run; once the window is up it is modal, so that
    /// nothing else can be started meanwhile.
    virtual std::unique_ptr<Progress> progress(const ProgressPrompt &prompt) = 0;

    /// Asks for a number between the prompt's bounds; returns it, or nothing for Cancel.
    virtual std::optional<int> number(const NumberPrompt &prompt) = 0;

    /// Shows the list with its tick boxes and returns the button chosen and the lines ticked.
    virtual ChecklistAnswer checklist(const ChecklistPrompt &prompt) = 0;
    /// Asks for a font (family, style, size); returns it, or nothing for Cancel.
    virtual std::optional<QFont> font(const FontPrompt &prompt) = 0;
};

/// The prompter in use: the one installed by setPrompter, else the one with real Qt dialogs.
Prompter &prompter();
/// Installs a prompter (not owned); nullptr goes back to the real dialogs. Returns the one
/// installed before, or nullptr.
Prompter *setPrompter(Prompter *replacement);

/// The filter text of a file dialog ("Text Files|*.txt;*.me|All|*.*") as Qt writes it
/// ("Text Files (*.txt *.me);;All (*.*)").
QString qtFileFilter(const QString &filter);

/// Shorthand for prompter().message(...).
PromptButton showMessage(const QString &caption, const QString &text, PromptIcon icon,
                         PromptButtons buttons = PromptButton::Ok);
