/*
 * Holds the window's operation pointer from construction to destruction, and turns the first
 * refused progress step into a lasting cancel.
 */
#include "LongOperation.h"

#include "document/MainChildForm.h"
#include "platform/Prompt.h"

LongOperation::LongOperation(TMainChildForm &window, const QString &caption, const QString &text)
    : m_window(window), m_progress(prompter().progress({caption, text}))
{
    // One operation per window at a time: the destructor resets the pointer to null, so a nested
    // one would unregister the outer.
    Q_ASSERT(!window.m_operation);
    window.m_operation = this;
}

LongOperation::~LongOperation() { m_window.m_operation = nullptr; }

bool LongOperation::proceed(qint64 done, qint64 total, const QString &text)
{
    // Once cancelled, the window stays as the user left it.
    if (!m_cancelled && !m_progress->advance(done, total, text))
        m_cancelled = true;
    return !m_cancelled;
}
