#include "ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter() { setPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { setPrompter(nullptr); }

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
    return QString();
}

QString ScriptedPrompter::saveFileName(const FileDialogPrompt &prompt)
{
    return openFileName(prompt);
}
