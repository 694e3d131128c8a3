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
