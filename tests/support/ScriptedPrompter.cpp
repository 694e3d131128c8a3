/*
 * Plays back scripted answers from a first-in, first-out queue for each kind of prompt. The answer
 * functions fill the queues and return the prompter for chaining; a prompt function records what
 * it was asked, then takes the front of its queue. If that queue is empty, it counts the call in
 * `unexpected`, reports it through failUnscriptedQuestion() and returns a fallback. Progress
 * differs: an unscripted one is no failure, and the object handed out keeps writing into the
 * prompter's list.
 */
#include "ScriptedPrompter.h"

#include "StrictPrompts.h"

#include <QPrinter>

ScriptedPrompter::ScriptedPrompter() : m_previous(setPrompter(this)) {}

// Puts back the prompter found at construction, so nested prompters must be destroyed in reverse
// order of creation.
ScriptedPrompter::~ScriptedPrompter() { setPrompter(m_previous); }

ScriptedPrompter &ScriptedPrompter::answer(PromptButton button)
{
    m_answers.enqueue(button);
    return *this;
}

PromptButton ScriptedPrompter::message(const MessagePrompt &prompt)
{
    asked.append(prompt);
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    ++unexpected;
    failUnscriptedQuestion(
        QStringLiteral("message box \"%1\": \"%2\"").arg(prompt.caption, prompt.text));
    return prompt.buttons.testFlag(PromptButton::Cancel) ? PromptButton::Cancel
                                                          : PromptButton::Ok;
}

ScriptedPrompter &ScriptedPrompter::answerFile(const QString &path)
{
    m_files.enqueue(path);
    return *this;
}

QString ScriptedPrompter::openFileName(const FileDialogPrompt &prompt)
{
    fileDialogs.append(prompt);
    if (!m_files.isEmpty())
        return m_files.dequeue();
    ++unexpected;
    failUnscriptedQuestion(QStringLiteral("file dialog \"%1\"").arg(prompt.title));
    return QString();
}

QString ScriptedPrompter::saveFileName(const FileDialogPrompt &prompt)
{
    // Shares queue and record with Open dialogs, so scripted paths are used up in the order of
    // both kinds together.
    return openFileName(prompt);
}

ScriptedPrompter &ScriptedPrompter::answerPrint(int copies, const PrinterChoice &choose)
{
    m_prints.enqueue({copies, choose});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::answerPrinterSetup(const PrinterChoice &choose)
{
    m_printerSetups.enqueue(choose);
    return *this;
}

bool ScriptedPrompter::printDialog(QPrinter &printer)
{
    printDialogs.append(&printer);
    if (m_prints.isEmpty()) {
        ++unexpected;
        failUnscriptedQuestion(QStringLiteral("print dialog"));
        return false;
    }
    const auto [copies, choose] = m_prints.dequeue();
    if (choose)
        choose(printer);
    if (copies == 0)
        return false;
    // Comes after `choose`, so the scripted number wins: with 2 scripted and 5 set by `choose`,
    // the printer is left with 2.
    printer.setCopyCount(copies);
    return true;
}

bool ScriptedPrompter::printerSetupDialog(QPrinter &printer)
{
    printDialogs.append(&printer);
    if (m_printerSetups.isEmpty()) {
        ++unexpected;
        failUnscriptedQuestion(QStringLiteral("print setup dialog"));
        return false;
    }
    const PrinterChoice choose = m_printerSetups.dequeue();
    // An empty function is a scripted Cancel, unlike an empty queue: nothing is counted as
    // unexpected.
    if (!choose)
        return false;
    choose(printer);
    return true;
}

ScriptedPrompter &ScriptedPrompter::cancelProgress(const CancelWhen &when)
{
    m_cancels.enqueue(when);
    return *this;
}

namespace {

// Holds a reference to the prompter's list, so the prompter must outlive it.
class RecordedProgress : public Progress
{
public:
    RecordedProgress(QList<ScriptedPrompter::ProgressRecord> &records, qsizetype index,
                     ScriptedPrompter::CancelWhen cancelWhen)
        : m_records(records), m_index(index), m_cancelWhen(std::move(cancelWhen)) {}

    bool advance(qint64 done, qint64 total, const QString &text) override
    {
        // Looked up by index at each call, because a later progress() appends to the list and may
        // move its records.
        ScriptedPrompter::ProgressRecord &record = m_records[m_index];
        record.steps.append({done, total, text});
        // Once cancelled, the condition is not asked again: later calls still record their step
        // but keep returning false.
        if (!record.cancelled && m_cancelWhen && m_cancelWhen(record.steps.last()))
            record.cancelled = true;
        return !record.cancelled;
    }

private:
    QList<ScriptedPrompter::ProgressRecord> &m_records;
    qsizetype m_index;
    ScriptedPrompter::CancelWhen m_cancelWhen;
};

} // namespace

std::unique_ptr<Progress> ScriptedPrompter::progress(const ProgressPrompt &prompt)
{
    // Must be appended before the object is made: size() - 1 is then this record's index, 0 for
    // the first progress.
    progresses.append({prompt, {}, false});
    return std::make_unique<RecordedProgress>(progresses, progresses.size() - 1,
                                              m_cancels.isEmpty() ? CancelWhen()
                                                                  : m_cancels.dequeue());
}

ScriptedPrompter &ScriptedPrompter::answerNumber(std::optional<int> number)
{
    m_numbers.enqueue(number);
    return *this;
}

std::optional<int> ScriptedPrompter::number(const NumberPrompt &prompt)
{
    numberQuestions.append(prompt);
    // A queued nullopt is a scripted Cancel and is returned here, without counting as unexpected.
    if (!m_numbers.isEmpty())
        return m_numbers.dequeue();
    ++unexpected;
    failUnscriptedQuestion(QStringLiteral("number question \"%1\"").arg(prompt.caption));
    return std::nullopt;
}

ScriptedPrompter &ScriptedPrompter::answerChecklist(int button, const QList<bool> &ticked)
{
    m_checklists.enqueue({button, ticked});
    return *this;
}

ChecklistAnswer ScriptedPrompter::checklist(const ChecklistPrompt &prompt)
{
    checklists.append(prompt);
    if (m_checklists.isEmpty()) {
        ++unexpected;
        failUnscriptedQuestion(QStringLiteral("checklist \"%1\"").arg(prompt.caption));
        // Picks the last button with all items ticked: index 2 of three buttons.
        return {int(prompt.buttons.size()) - 1, QList<bool>(prompt.items.size(), true)};
    }
    ChecklistAnswer answer = m_checklists.dequeue();
    // Only an empty list is filled in, to the prompt's item count; another is passed on as
    // scripted, whatever its length.
    if (answer.ticked.isEmpty())
        answer.ticked = QList<bool>(prompt.items.size(), true);
    return answer;
}

ScriptedPrompter &ScriptedPrompter::answerFont(std::optional<QFont> font)
{
    m_fonts.enqueue(font);
    return *this;
}

std::optional<QFont> ScriptedPrompter::font(const FontPrompt &prompt)
{
    fontQuestions.append(prompt);
    if (!m_fonts.isEmpty())
        return m_fonts.dequeue();
    ++unexpected;
    failUnscriptedQuestion(QStringLiteral("font question \"%1\"").arg(prompt.caption));
    return std::nullopt;
}
