#pragma once

#include "platform/WaitCursor.h"

#include <QString>

#include <memory>

class Progress;
class TMainChildForm;

/// Long work of a document window (printing, a search): the busy pointer, progress with a
/// Cancel button once the work has run for a moment, and the window closed to every other
/// command, Close included, until the work ends. The work runs in steps on the GUI thread and
/// calls proceed() between them, where the program repaints; keys and clicks wait until the
/// progress window is up, which is modal, so the text cannot change under the work.
class LongOperation
{
public:
    LongOperation(TMainChildForm &window, const QString &caption, const QString &text);
    ~LongOperation();
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

    /// Between two steps: shows that `done` of `total` is done and what is being done. False
    /// once the user has cancelled; the work must then stop.
    bool proceed(qint64 done, qint64 total, const QString &text);

private:
    TMainChildForm &m_window;
    WaitCursor m_wait;
    std::unique_ptr<Progress> m_progress;
    bool m_cancelled = false;
};
