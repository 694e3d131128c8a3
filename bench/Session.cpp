/*
 * Drives the program's frame inside the benchmark process: it opens a document, waits until the
 * event loop has gone quiet and answers questions without a user. openAlone clears the frame and
 * goes through openAndSettle, which times the opening with settle; settle in turn sees work only
 * as a change in the event count of `activity`. The recording prompter holds the first question
 * asked, so that openAndSettle can fail on it. The globals start out null and must be set before
 * these functions run.
 */
#include "Session.h"

#include "app/MainForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

#include <cstdio>
#include <malloc.h>
#include <stdexcept>
#include <utility>

namespace bench {

Setup *setup = nullptr;
TMainForm *frame = nullptr;
RecordingPrompter *recordingPrompter = nullptr;
ActivityWatch *activity = nullptr;

// Declines as far as the buttons allow: Cancel if offered, otherwise No, otherwise Ok. A
// Yes/No/Cancel box gets Cancel, a Yes/No box gets No.
PromptButton RecordingPrompter::message(const MessagePrompt &prompt)
{
    record(prompt.caption + QStringLiteral(": ") + prompt.text);
    return prompt.buttons.testFlag(PromptButton::Cancel) ? PromptButton::Cancel
           : prompt.buttons.testFlag(PromptButton::No)   ? PromptButton::No
                                                         : PromptButton::Ok;
}

QString RecordingPrompter::openFileName(const FileDialogPrompt &prompt)
{
    record(prompt.title);
    // An empty name is what Qt's own file dialogs return when they are cancelled.
    return {};
}

QString RecordingPrompter::saveFileName(const FileDialogPrompt &prompt)
{
    return openFileName(prompt);
}

bool RecordingPrompter::printDialog(QPrinter &)
{
    record(QStringLiteral("Print"));
    return false;
}

bool RecordingPrompter::printerSetupDialog(QPrinter &)
{
    record(QStringLiteral("Page Setup"));
    return false;
}

// Progress asks nothing: the real window, so that its cost is measured with the work.
std::unique_ptr<Progress> RecordingPrompter::progress(const ProgressPrompt &prompt)
{
    // This prompter is taken out for the call, so that prompter() does not lead back here and
    // recurse; it is put back before the window is returned, and later questions are recorded
    // again.
    Prompter *const self = setPrompter(nullptr);
    std::unique_ptr<Progress> real = prompter().progress(prompt);
    setPrompter(self);
    return real;
}

std::optional<int> RecordingPrompter::number(const NumberPrompt &prompt)
{
    record(prompt.caption);
    return std::nullopt;
}

// Left for later: nothing is recovered or removed.
ChecklistAnswer RecordingPrompter::checklist(const ChecklistPrompt &prompt)
{
    record(prompt.caption + QStringLiteral(": ") + prompt.text);
    // The answer is the index of the last button, 2 when there are three, with one unchecked entry
    // for each item.
    return {int(prompt.buttons.size()) - 1, QList<bool>(prompt.items.size(), false)};
}

std::optional<QFont> RecordingPrompter::font(const FontPrompt &prompt)
{
    record(prompt.caption);
    return std::nullopt;
}

// Reading the question also empties it, which makes room for the next one.
QString RecordingPrompter::takeQuestion() { return std::exchange(m_question, QString()); }

void RecordingPrompter::record(const QString &question)
{
    // Written to stderr, apart from the summary on stdout.
    std::fprintf(stderr, "question asked: %s\n", qPrintable(question));
    // The first question stays until it is taken; later ones are only printed.
    if (m_question.isEmpty())
        m_question = question;
}

bool ActivityWatch::eventFilter(QObject *, QEvent *event)
{
    ++events;
    if (event->type() == QEvent::Paint)
        ++paints;
    // False lets the event go on to its receiver: the watch counts and stops nothing.
    return false;
}

// Work the program puts off (posted events, zero-time timers, the paint of a shown window)
// is done by then. A caret blink that falls into the quiet time after the real work adds at
// most that quiet time.
Clock::time_point settle()
{
    constexpr auto Quiet = std::chrono::milliseconds(30);
    Clock::time_point last = Clock::now();
    for (;;) {
        const quint64 before = activity->events;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const Clock::time_point now = Clock::now();
        // The time is taken after the pass, so it marks the end of the handling. If the last event
        // is done at 12 ms, the loop goes on to about 42 ms and still returns 12: the quiet wait
        // is not part of the figure.
        if (activity->events != before)
            last = now;
        else if (now - last >= Quiet)
            return last;
        else
            QThread::usleep(500);
    }
}

void closeDocuments()
{
    // Deleting a window sends it no close event. The list is a copy, so it stays valid while the
    // windows go.
    for (QMdiSubWindow *window : frame->mdiArea()->subWindowList())
        delete window;
    settle();
    // Hands free heap pages back to the system, so that the next measurement of the resident set
    // does not start from this document's leftovers.
    malloc_trim(0);
}

const QString BinaryNote = QStringLiteral("Warning:: The file");

double openAndSettle(const QString &path, const QString &expected)
{
    // Drops a question left from earlier work, which would otherwise be blamed on this opening.
    recordingPrompter->takeQuestion();
    const quint64 paintsBefore = activity->paints;
    const Clock::time_point start = Clock::now();
    frame->OpenDocumentFile(path);
    const Clock::time_point idle = settle();
    // Taken only after settle, so that a question from posted work counts too.
    const QString question = recordingPrompter->takeQuestion();
    // With nothing expected, any question fails. With a text expected, silence fails as well,
    // since an empty question does not start with it.
    if (expected.isEmpty() ? !question.isEmpty() : !question.startsWith(expected))
        throw std::runtime_error("the program asked: " + question.toStdString());
    if (frame->documents().isEmpty())
        throw std::runtime_error("no document window was opened");
    if (activity->paints == paintsBefore)
        throw std::runtime_error("the document window was never painted");
    return secondsBetween(start, idle);
}

bool openAlone(benchmark::State &state, const QString &path)
{
    closeDocuments();
    return !reportFailure(state, [&] { openAndSettle(path); });
}

QWidget *keyTarget(TRichEdit98 *edit)
{
    edit->takeFocus();
    QWidget *focus = QApplication::focusWidget();
    // The focus may sit on a child of the control. When it is somewhere else, the focus proxy or
    // the control itself gets the keys.
    if (focus && (focus == edit || edit->isAncestorOf(focus)))
        return focus;
    return edit->focusProxy() ? edit->focusProxy() : edit;
}

void typeKey(QWidget *target)
{
    // sendEvent returns after the handlers have run; what they post is still waiting then.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &release);
}

ProgramStart programStart(const QString &path, int giveUpSeconds, bool refusable)
{
    ProgramStart start;
    start.program = setup->program;
    start.workFolder = setup->work;
    start.home = setup->home;
    start.logFile = setup->root + QStringLiteral("/program.log");
    start.platform = setup->platform;
    start.display = setup->display;
    start.giveUpSeconds = giveUpSeconds;
    if (!path.isEmpty()) {
        start.arguments = {path};
        // With 0 the program need not have read anything; otherwise the whole size of the file is
        // asked for.
        start.mustRead = refusable ? 0 : fileSize(path);
    }
    return start;
}

} // namespace bench
