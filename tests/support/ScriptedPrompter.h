#pragma once

#include "platform/Prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

/// Answers the program's questions from a script and records what was asked. Installed for
/// its lifetime. A question nobody scripted is recorded as unexpected and answered with
/// Cancel (or the only button), so a test can fail on it instead of hanging.
class ScriptedPrompter : public Prompter
{
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    /// Queues the answer to the next question.
    ScriptedPrompter &answer(PromptButton button);

    /// Queues the answer to the next file dialog (Open or Save): a path, or empty for Cancel.
    ScriptedPrompter &answerFile(const QString &path);

    PromptButton message(const MessagePrompt &prompt) override;
    QString openFileName(const FileDialogPrompt &prompt) override;
    QString saveFileName(const FileDialogPrompt &prompt) override;

    QList<MessagePrompt> asked;
    QList<FileDialogPrompt> fileDialogs;
    int unexpected = 0;
    /// True when every scripted answer was used and nothing unexpected was asked.
    bool allAnswered() const
    {
        return m_answers.isEmpty() && m_files.isEmpty() && unexpected == 0;
    }

private:
    QQueue<PromptButton> m_answers;
    QQueue<QString> m_files;
};
