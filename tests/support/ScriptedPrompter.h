#pragma once

#include "platform/Prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

/// Answers the program's questions from a script and records what was asked. Installed for
/// its lifetime, in place of the prompter before it. A question nobody scripted fails the
/// test at once and is answered with Cancel (or the only button).
class ScriptedPrompter : public Prompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    /// Queues the answer to the next question.
    ScriptedPrompter &answer(PromptButton button);

    /// Queues the answer to the next file dialog (Open or Save): a path, or empty for Cancel.
    ScriptedPrompter &answerFile(const QString &path);

    /// What a user does in a print dialog before OK: picks a printer, changes its settings.
    using PrinterChoice = std::function<void(QPrinter &printer)>;

    /// Queues the answer to the next Print dialog: OK with that many copies, or Cancel for 0.
    /// `choose` runs first on the dialog's printer, as the user's doings in the dialog; with
    /// Cancel it should only look.
    ScriptedPrompter &answerPrint(int copies, const PrinterChoice &choose = {});

    /// Queues the answer to the next Print Setup dialog: OK after `choose` has made its
    /// changes, or Cancel for none.
    ScriptedPrompter &answerPrinterSetup(const PrinterChoice &choose);

    /// One call of Progress::advance.
    struct ProgressStep
    {
        qint64 done = 0;
        qint64 total = 0;
        QString text;
    };
    /// A progress the program showed, with every step it reported.
    struct ProgressRecord
    {
        ProgressPrompt prompt;
        QList<ProgressStep> steps;
        bool cancelled = false;
    };
    using CancelWhen = std::function<bool(const ProgressStep &step)>;

    /// Cancels the next progress at the first step for which `when` holds. A progress with no
    /// script runs to its end, as for a user who never cancels.
    ScriptedPrompter &cancelProgress(const CancelWhen &when);

    /// Queues the answer to the next number question: the number, or nothing for Cancel.
    ScriptedPrompter &answerNumber(std::optional<int> number);

    /// Queues the answer to the next checklist: the button's place, after the lines are
    /// ticked as `ticked` says (empty: left as shown, all ticked).
    ScriptedPrompter &answerChecklist(int button, const QList<bool> &ticked = {});
    /// Queues the answer to the next font question: the font, or nothing for Cancel.
    ScriptedPrompter &answerFont(std::optional<QFont> font);

    PromptButton message(const MessagePrompt &prompt) override;
    QString openFileName(const FileDialogPrompt &prompt) override;
    QString saveFileName(const FileDialogPrompt &prompt) override;
    bool printDialog(QPrinter &printer) override;
    bool printerSetupDialog(QPrinter &printer) override;
    std::unique_ptr<Progress> progress(const ProgressPrompt &prompt) override;
    std::optional<int> number(const NumberPrompt &prompt) override;
    ChecklistAnswer checklist(const ChecklistPrompt &prompt) override;
    std::optional<QFont> font(const FontPrompt &prompt) override;

    QList<MessagePrompt> asked;
    QList<ChecklistPrompt> checklists;
    QList<FileDialogPrompt> fileDialogs;
    QList<NumberPrompt> numberQuestions;
    QList<FontPrompt> fontQuestions;
    /// The printer each print or print setup dialog was shown on, in order.
    QList<QPrinter *> printDialogs;
    /// Every progress shown, in order.
    QList<ProgressRecord> progresses;
    int unexpected = 0;
    /// True when every scripted answer was used and nothing unexpected was asked.
    bool allAnswered() const
    {
        return m_answers.isEmpty() && m_files.isEmpty() && m_prints.isEmpty()
               && m_printerSetups.isEmpty() && m_cancels.isEmpty() && m_numbers.isEmpty()
               && m_checklists.isEmpty() && m_fonts.isEmpty() && unexpected == 0;
    }

private:
    Prompter *m_previous;
    QQueue<PromptButton> m_answers;
    QQueue<QString> m_files;
    QQueue<std::pair<int, PrinterChoice>> m_prints;
    QQueue<PrinterChoice> m_printerSetups;
    QQueue<CancelWhen> m_cancels;
    QQueue<std::optional<int>> m_numbers;
    QQueue<ChecklistAnswer> m_checklists;
    QQueue<std::optional<QFont>> m_fonts;
};
