#pragma once

#include "Figures.h"
#include "ProcessIdle.h"
#include "TestFiles.h"

#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

class QWidget;
class TMainForm;
class TRichEdit98;

// The in-process figures share one frame of the program, shown on the platform of the run,
// and a private home; this is what they drive it with.
namespace bench {

struct Setup
{
    QString root;
    QString home;
    QString work;
    TestFiles files;
    // The platform everything runs on: "offscreen", or "xcb" on a private X server.
    QString platform = QStringLiteral("offscreen");
    QString display;
    // The X server's process on a real X server, for its CPU time.
    qint64 xServerPid = 0;
    // The program the whole-process figures start.
    QString program = QString::fromUtf8(QUILLNOTE_BINARY);
};

extern Setup *setup;
extern TMainForm *frame;

// A question during a measurement would wait for an answer forever on the offscreen
// platform; each one is recorded instead, and spoils the measurement it happened in.
class RecordingPrompter : public Prompter
{
public:
    PromptButton message(const MessagePrompt &prompt) override;
    QString openFileName(const FileDialogPrompt &prompt) override;
    QString saveFileName(const FileDialogPrompt &prompt) override;
    bool printDialog(QPrinter &) override;
    bool printerSetupDialog(QPrinter &) override;
    std::unique_ptr<Progress> progress(const ProgressPrompt &prompt) override;
    std::optional<int> number(const NumberPrompt &prompt) override;
    ChecklistAnswer checklist(const ChecklistPrompt &prompt) override;
    std::optional<QFont> font(const FontPrompt &prompt) override;

    QString takeQuestion();

private:
    void record(const QString &question);

    QString m_question;
};

extern RecordingPrompter *recordingPrompter;

// Counts the events the application delivers, to tell when it has nothing left to do.
class ActivityWatch : public QObject
{
public:
    quint64 events = 0;
    quint64 paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override;
};

extern ActivityWatch *activity;

/// Delivers events until none has come for a while; returns the moment the last one was
/// handled.
Clock::time_point settle();

/// Delivers events until the condition holds; false after two seconds without.
template <typename Condition>
bool processEventsUntil(Condition &&condition)
{
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (Clock::now() > giveUp)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

/// Every document window goes, without the questions closing one might ask.
void closeDocuments();

/// The note that opening a file with NUL characters brings, answered as it comes.
extern const QString BinaryNote;

/// Opens the file in a new document window and waits until the window is painted and the
/// program idle; returns the seconds that took, or throws with the reason it failed. A
/// question is a failure, but for the one expected (a caption and the start of the text).
double openAndSettle(const QString &path, const QString &expected = QString());

/// Every document window closed, then the file opened alone in a new one, painted, the
/// program idle; false, the benchmark spoilt with the reason, when that failed.
bool openAlone(benchmark::State &state, const QString &path);

/// Where the key events go: the control's focus widget, when the focus is in the control.
QWidget *keyTarget(TRichEdit98 *edit);

/// One "x" pressed and released.
void typeKey(QWidget *target);

/// How the whole-process figures start the real program: in the private home, on the
/// platform of the run, with the file (if any) as its argument. A file that may be refused
/// before it is read is `refusable`: the program need not read it first.
ProgramStart programStart(const QString &path, int giveUpSeconds, bool refusable);

} // namespace bench
