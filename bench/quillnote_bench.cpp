// Performance of opening, holding and editing large files, each figure beside a baseline
// measured in the same run: reading the same file and finding its line breaks. See
// README.md beside this file for what the figures mean and the budgets they answer to.

#include "ProcessIdle.h"
#include "TestFiles.h"
#include "XServer.h"

#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"
#include "dialogs/FindDialog.h"
#include "dialogs/StatisticsForm.h"
#include "text/LinkDetector.h"
#include "document/DocumentStatusBar.h"
#include "document/DocumentJournal.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"
#include "text/TextStatistics.h"
#include "platform/Prompt.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct Setup
{
    QString root;
    QString home;
    QString work;
    TestFiles files;
    // The platform everything runs on: "offscreen", or "xcb" on a private X server.
    QString platform = QStringLiteral("offscreen");
    QString display;
    // The program the whole-process figures start.
    QString program = QString::fromUtf8(QUILLNOTE_BINARY);
};

Setup *setup = nullptr;
TMainForm *frame = nullptr;

// A question during a measurement would wait for an answer forever on the offscreen
// platform; each one is recorded instead, and spoils the measurement it happened in.
class RecordingPrompter : public Prompter
{
public:
    PromptButton message(const MessagePrompt &prompt) override
    {
        record(prompt.caption + QStringLiteral(": ") + prompt.text);
        return prompt.buttons.testFlag(PromptButton::Cancel) ? PromptButton::Cancel
               : prompt.buttons.testFlag(PromptButton::No)   ? PromptButton::No
                                                             : PromptButton::Ok;
    }
    QString openFileName(const FileDialogPrompt &prompt) override
    {
        record(prompt.title);
        return {};
    }
    QString saveFileName(const FileDialogPrompt &prompt) override { return openFileName(prompt); }
    bool printDialog(QPrinter &) override
    {
        record(QStringLiteral("Print"));
        return false;
    }
    bool printerSetupDialog(QPrinter &) override
    {
        record(QStringLiteral("Page Setup"));
        return false;
    }
    // Progress asks nothing: the real window, so that its cost is measured with the work.
    std::unique_ptr<Progress> progress(const ProgressPrompt &prompt) override
    {
        Prompter *const self = setPrompter(nullptr);
        std::unique_ptr<Progress> real = prompter().progress(prompt);
        setPrompter(self);
        return real;
    }

    std::optional<int> number(const NumberPrompt &prompt) override
    {
        record(prompt.caption);
        return std::nullopt;
    }

    QString takeQuestion() { return std::exchange(m_question, QString()); }

private:
    void record(const QString &question)
    {
        std::fprintf(stderr, "question asked: %s\n", qPrintable(question));
        if (m_question.isEmpty())
            m_question = question;
    }

    QString m_question;
};

RecordingPrompter *recordingPrompter = nullptr;

// Counts the events the application delivers, to tell when it has nothing left to do.
class ActivityWatch : public QObject
{
public:
    quint64 events = 0;
    quint64 paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        ++events;
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

ActivityWatch *activity = nullptr;

// Delivers events until none has come for a while; returns the moment the last one was
// handled. Work the program puts off (posted events, zero-time timers, the paint of a
// shown window) is done by then. A caret blink that falls into the quiet time after the
// real work adds at most that quiet time.
Clock::time_point settle()
{
    constexpr auto Quiet = std::chrono::milliseconds(30);
    Clock::time_point last = Clock::now();
    for (;;) {
        const quint64 before = activity->events;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const Clock::time_point now = Clock::now();
        if (activity->events != before)
            last = now;
        else if (now - last >= Quiet)
            return last;
        else
            QThread::usleep(500);
    }
}

qint64 selfStatusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

qint64 selfResidentBytes() { return selfStatusBytes("VmRSS:"); }

// The peak resident set (VmHWM) starts again from the resident set of now.
void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        clearRefs.write("5");
}

qint64 selfPeakBytes() { return selfStatusBytes("VmHWM:"); }

// How much an operation adds to the resident set: at its peak, and once it is over.
class MemoryWatch
{
public:
    MemoryWatch()
    {
        resetPeakResident();
        m_before = selfResidentBytes();
    }
    double peakGrowthMB() const { return (selfPeakBytes() - m_before) / 1e6; }
    double growthMB() const { return (selfResidentBytes() - m_before) / 1e6; }

private:
    qint64 m_before = 0;
};

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

// The baseline: the whole file read into memory, then its line breaks found with memchr.
// The memory is fresh from the system each time, as the program's is: how much malloc
// keeps for reuse depends on the size, and would make small files look faster than
// large ones. Returns the number of line breaks.
qint64 readAndCountLines(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    const size_t size = size_t(fileSize(path));
    void *memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return -1;
    }
    char *buffer = static_cast<char *>(memory);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    qint64 lines = 0;
    const char *end = buffer + got;
    for (const char *p = buffer; (p = static_cast<const char *>(std::memchr(p, '\n', end - p)));
         ++p)
        ++lines;
    ::munmap(memory, size);
    return lines;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The baseline of each file in seconds: the median of the Baseline benchmark's runs, or of
// a few runs made when another figure needs it first (or the Baseline ones are filtered out).
std::map<QString, double> baselines;

double baselineSeconds(const QString &path)
{
    if (const auto found = baselines.find(path); found != baselines.end())
        return found->second;
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(readAndCountLines(path));
        runs.push_back(secondsBetween(start, Clock::now()));
    }
    return baselines[path] = median(runs);
}

void setBaselineCounters(benchmark::State &state, const QString &path, double seconds)
{
    const double baseline = baselineSeconds(path);
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["x_baseline"] = seconds / baseline;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The baseline of saving: the bytes written to a new file in the same folder and synced to
// the disk, the least a save that keeps the old content safe must do. Returns the seconds.
double writeAndSync(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".baseline"));
    const Clock::time_point start = Clock::now();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return -1;
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    const double seconds = secondsBetween(start, Clock::now());
    ::unlink(name.constData());
    return written == bytes.size() && synced ? seconds : -1;
}

std::map<QString, double> writeBaselines;

double writeBaselineSeconds(const QString &path)
{
    if (const auto found = writeBaselines.find(path); found != writeBaselines.end())
        return found->second;
    const QByteArray bytes = fileBytes(path);
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(writeAndSync(path, bytes));
    return writeBaselines[path] = median(runs);
}

// Every document window goes, without the questions closing one might ask.
void closeDocuments()
{
    for (QMdiSubWindow *window : frame->mdiArea()->subWindowList())
        delete window;
    settle();
    malloc_trim(0);
}

// The note that opening a file with NUL characters brings, answered as it comes.
const QString BinaryNote = QStringLiteral("Warning:: The file");

// Opens the file in a new document window and waits until the window is painted and the
// program idle; returns the seconds that took, or throws with the reason it failed. A
// question is a failure, but for the one expected (a caption and the start of the text).
double openAndSettle(const QString &path, const QString &expected = QString())
{
    recordingPrompter->takeQuestion();
    const quint64 paintsBefore = activity->paints;
    const Clock::time_point start = Clock::now();
    frame->OpenDocumentFile(path);
    const Clock::time_point idle = settle();
    const QString question = recordingPrompter->takeQuestion();
    if (expected.isEmpty() ? !question.isEmpty() : !question.startsWith(expected))
        throw std::runtime_error("the program asked: " + question.toStdString());
    if (frame->documents().isEmpty())
        throw std::runtime_error("no document window was opened");
    if (activity->paints == paintsBefore)
        throw std::runtime_error("the document window was never painted");
    return secondsBetween(start, idle);
}

template <typename Work>
bool reportFailure(benchmark::State &state, Work &&work)
{
    try {
        work();
        return false;
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return true;
    }
}

void benchBaseline(benchmark::State &state, const QString &path)
{
    qint64 lines = 0;
    std::vector<double> runs;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(lines = readAndCountLines(path));
        runs.push_back(secondsBetween(start, Clock::now()));
        state.SetIterationTime(runs.back());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["lines"] = double(lines);
    baselines[path] = median(runs);
    state.counters["baseline_ms"] = baselines[path] * 1e3;
}

void benchOpen(benchmark::State &state, const QString &path, const QString &note)
{
    closeDocuments();
    double total = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (reportFailure(state, [&] { seconds = openAndSettle(path, note); }))
            break;
        state.SetIterationTime(seconds);
        total += seconds;
        closeDocuments();
    }
    closeDocuments();
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
}

void benchResidentMemory(benchmark::State &state, const QString &path)
{
    closeDocuments();
    for (auto _ : state) {
        const qint64 before = selfResidentBytes();
        double seconds = 0;
        if (reportFailure(state, [&] { seconds = openAndSettle(path); }))
            break;
        const qint64 grown = selfResidentBytes() - before;
        state.SetIterationTime(seconds);
        state.counters["rss_MB"] = grown / 1e6;
        state.counters["x_file"] = double(grown) / fileSize(path);
        closeDocuments();
    }
}

// Where the key events go: the control's focus widget, when the focus is in the control.
QWidget *keyTarget(TRichEdit98 *edit)
{
    edit->takeFocus();
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == edit || edit->isAncestorOf(focus)))
        return focus;
    return edit->focusProxy() ? edit->focusProxy() : edit;
}

void typeKey(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(target, &release);
}

// One "x" typed at the end of the document per iteration, status bar and paint included.
// The key goes in as a key event to the control's focus widget; should that not reach the
// text on this platform, the text is inserted with setSelText instead, and the label says so.
void benchKeystroke(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    edit->setSelStart(edit->buffer().length());
    QWidget *target = keyTarget(edit);
    settle();

    bool keyEvents = true;
    {
        const int before = edit->buffer().length();
        typeKey(target);
        settle();
        keyEvents = edit->buffer().length() == before + 1;
    }
    state.SetLabel(keyEvents ? "key event" : "setSelText");
    const int expected = edit->buffer().length() + int(state.max_iterations);
    const quint64 paintsBefore = activity->paints;
    double slowest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (keyEvents)
            typeKey(target);
        else
            edit->setSelText(QStringLiteral("x"));
        const double seconds = secondsBetween(start, settle());
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    // One slow keystroke among fast ones is a hitch the user feels; the mean hides it.
    state.counters["max_ms"] = slowest * 1e3;
    state.counters["paints"] = benchmark::Counter(double(activity->paints - paintsBefore),
                                                  benchmark::Counter::kAvgIterations);
    // The recovery journal of what was typed, as it is when the typing ends.
    edit->buffer().flushEdits();
    const QString journal = frame->activeDocument()->journal().fileName();
    state.counters["journal_bytes"] = journal.isEmpty() ? 0.0 : double(QFileInfo(journal).size());
    if (edit->buffer().length() != expected)
        state.SkipWithError("the typed characters did not all arrive");
    closeDocuments();
}

// The same keystrokes with no recovery journal (its folder cannot be made): the difference
// to Keystroke is what journaling costs.
void benchKeystrokeWithoutJournal(benchmark::State &state, const QString &path)
{
    const QString blocked = setup->root + QStringLiteral("/no-journal");
    QFile file(blocked);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(blocked));
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocked + QStringLiteral("/state")));
    benchKeystroke(state, path);
    qunsetenv("XDG_STATE_HOME");
}

// Delivers events until the condition holds; false after two seconds without.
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

// One "x" typed at the end of the document, timed until the status bar shows the caret's new
// column: what the user sees of a keystroke. The program settles between keystrokes.
void benchKeystrokeStatus(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    edit->setSelStart(edit->buffer().length());
    QWidget *target = keyTarget(edit);
    settle();
    QLabel *caretPanel = document->statusBar()->panel(3);
    double total = 0;
    double slowest = 0;
    for (auto _ : state) {
        const QString shown = QStringLiteral("%1:%2").arg(edit->caretColumn() + 2)
                                  .arg(edit->caretLine() + 1);
        const Clock::time_point start = Clock::now();
        typeKey(target);
        if (!processEventsUntil([&] { return caretPanel->text() == shown; })) {
            state.SkipWithError(qPrintable(QStringLiteral("the status bar shows %1, not %2")
                                               .arg(caretPanel->text(), shown)));
            break;
        }
        const double seconds = secondsBetween(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
        slowest = std::max(slowest, seconds);
        settle();
    }
    state.counters["max_ms"] = slowest * 1e3;
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
    closeDocuments();
}

// Select All with the status bar updated, as the document window does it; the paint of the
// selection that follows (and, on a real X server, claiming the primary selection) is in
// `idle_ms`, up to the moment the program is idle again. `rss_MB` is what the resident set
// grew by then, `peak_MB` the most it grew meanwhile.
void benchSelectAll(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    double total = 0;
    double idle = 0;
    double grown = 0;
    double peak = 0;
    for (auto _ : state) {
        edit->setSelStart(0);
        settle();
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        document->MainMenu_Markierung_AllesMarkieren_OnClick();
        document->RichEdit_OnSelectionChange();
        const double seconds = secondsBetween(start, Clock::now());
        idle += secondsBetween(start, settle());
        grown = std::max(grown, memory.growthMB());
        peak = std::max(peak, memory.peakGrowthMB());
        if (edit->selLength() != edit->buffer().length()) {
            state.SkipWithError("the whole text was not selected");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0) {
        state.counters["idle_ms"] = idle / state.iterations() * 1e3;
        state.counters["rss_MB"] = grown;
        state.counters["peak_MB"] = peak;
        setBaselineCounters(state, path, total / state.iterations());
    }
    closeDocuments();
}

// Upper Case (or Lower Case) on the whole text, from the command to the idle program, the
// busy pointer and the repaint included; then Undo, which must bring the text and the
// memory back. `peak_MB`: the most the resident set grew during the conversion; `undo_ms`
// and `undo_rss_MB`: the undo, and the resident set after it against before the conversion.
void benchCaseConversion(benchmark::State &state, const QString &path, bool upper)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    const int length = edit->buffer().length();
    double total = 0;
    double undo = 0;
    double peak = 0;
    double afterUndo = 0;
    bool undoable = true;
    for (auto _ : state) {
        document->MainMenu_Markierung_AllesMarkieren_OnClick();
        settle();
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        if (upper)
            document->MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick();
        else
            document->MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick();
        const double seconds = secondsBetween(start, settle());
        peak = std::max(peak, memory.peakGrowthMB());
        if (edit->selLength() != length) {
            state.SkipWithError("the converted text is not all selected");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        // A conversion that cannot be undone is still timed.
        if (!edit->canUndo()) {
            undoable = false;
            state.SetLabel("no undo step");
            continue;
        }
        const Clock::time_point undoStart = Clock::now();
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        undo += secondsBetween(undoStart, settle());
        afterUndo = std::max(afterUndo, memory.growthMB());
        if (edit->isModified() || edit->buffer().length() != length) {
            state.SkipWithError("Undo did not bring the text back");
            break;
        }
    }
    if (state.iterations() > 0) {
        state.counters["peak_MB"] = peak;
        // Without an undo step there is nothing to measure after: no figure, no budget met.
        state.counters["undo_ms"] = undoable ? undo / state.iterations() * 1e3 : NAN;
        state.counters["undo_rss_MB"] = undoable ? afterUndo : NAN;
        setBaselineCounters(state, path, total / state.iterations());
    }
    closeDocuments();
}

// Paste of about 1 MB of lines from the clipboard at the end of the document, to the idle
// program; each paste is undone (unmeasured) before the next.
void benchPaste(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    QString text;
    for (int line = 0; text.size() < 1'000'000; ++line)
        text += QStringLiteral("pasted line %1 of words from the clipboard\n").arg(line);
    QGuiApplication::clipboard()->setText(text);
    settle();
    const int length = edit->buffer().length();
    double total = 0;
    double peak = 0;
    for (auto _ : state) {
        edit->setSelStart(length);
        settle();
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        document->MainMenu_Bearbeiten_Einfuegen_OnClick();
        const double seconds = secondsBetween(start, settle());
        peak = std::max(peak, memory.peakGrowthMB());
        if (edit->buffer().length() != length + text.size()) {
            state.SkipWithError("the clipboard's text was not pasted");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        settle();
    }
    if (state.iterations() > 0) {
        state.counters["peak_MB"] = peak;
        setBaselineCounters(state, path, total / state.iterations());
    }
    closeDocuments();
}

// The view moved along the file's one long line a page at a time, as the horizontal scroll
// bar does it, to the idle program (the new part painted, its links marked).
void benchLongLineScroll(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    QScrollBar *bar = nullptr;
    for (QScrollBar *candidate : edit->findChildren<QScrollBar *>()) {
        if (candidate->orientation() == Qt::Horizontal)
            bar = candidate;
    }
    if (!bar) {
        state.SkipWithError("no horizontal scroll bar");
        return;
    }
    settle();
    double total = 0;
    double slowest = 0;
    for (auto _ : state) {
        const int before = bar->value();
        const Clock::time_point start = Clock::now();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        const double seconds = secondsBetween(start, settle());
        if (bar->value() == before) {
            state.SkipWithError("the view did not move");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        slowest = std::max(slowest, seconds);
    }
    state.counters["max_ms"] = slowest * 1e3;
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
    closeDocuments();
}

// Search Again for a text that is not there: one whole pass to the end-of-document box,
// which the recording prompter answers with Cancel.
void benchSearchMissing(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    document->MainMenu_Suchen_Suchen_OnClick();
    document->findDialog()->setFindText(QStringLiteral("no such words here"));
    double total = 0;
    for (auto _ : state) {
        document->richEdit()->setSelStart(0);
        const Clock::time_point start = Clock::now();
        document->MainMenu_Suchen_Weitersuchen_OnClick();
        const double seconds = secondsBetween(start, Clock::now());
        if (!recordingPrompter->takeQuestion().startsWith(QStringLiteral("Typed text not found."))) {
            state.SkipWithError("the end-of-document box was not reached");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
    closeDocuments();
}

// Runs `measure` once per iteration; it returns the seconds its work took. The mean goes
// beside the file's baseline.
template <typename Measure>
void timeEachIteration(benchmark::State &state, const QString &path, Measure &&measure)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = measure();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
}

// The counts of the Properties dialog over the whole text.
void benchCountText(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    timeEachIteration(state, path, [edit] {
        const Clock::time_point start = Clock::now();
        const TextCounts counts = countText(edit->buffer().textView(), edit->buffer().literalBreaks());
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(edit->lineCount());
        return secondsBetween(start, Clock::now());
    });
    closeDocuments();
}

// Seconds per keystroke of the last LinkKeystroke and FindLinks runs on the control line,
// which the runs on the line of parentheses are measured against.
std::map<std::string, double> controlSeconds;

void setControlCounter(benchmark::State &state, const std::string &group, bool control,
                       double seconds)
{
    if (control) {
        controlSeconds[group] = seconds;
    } else if (const auto found = controlSeconds.find(group); found != controlSeconds.end()) {
        state.counters["control_ms"] = found->second * 1e3;
        state.counters["x_control"] = seconds / found->second;
    }
}

struct TypedAtLineEnd
{
    double mean = -1; // seconds; -1 when nothing was measured
    double slowest = 0;
};

// One "x" typed at the end of the file's first line per iteration, as key events, until the
// program is idle: the line laid out anew, its links found anew.
TypedAtLineEnd typeAtLineEnd(benchmark::State &state, const QString &path)
{
    TypedAtLineEnd typed;
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return typed;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    const qint64 secondLine = edit->lineStart(1);
    edit->setSelStart(secondLine >= 0 ? secondLine - 1 : edit->buffer().length());
    QWidget *target = keyTarget(edit);
    settle();
    const int expected = edit->buffer().length() + int(state.max_iterations);
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        typeKey(target);
        const double seconds = secondsBetween(start, settle());
        state.SetIterationTime(seconds);
        total += seconds;
        typed.slowest = std::max(typed.slowest, seconds);
    }
    if (edit->buffer().length() != expected)
        state.SkipWithError("the typed characters did not all arrive");
    else if (state.iterations() > 0)
        typed.mean = total / state.iterations();
    closeDocuments();
    return typed;
}

void benchLinkKeystroke(benchmark::State &state, const QString &path, bool control)
{
    const TypedAtLineEnd typed = typeAtLineEnd(state, path);
    if (typed.mean >= 0)
        setControlCounter(state, "LinkKeystroke", control, typed.mean);
}

// One "x" typed at the end of a file's one long line, to the idle program.
void benchLongLineKeystroke(benchmark::State &state, const QString &path)
{
    const TypedAtLineEnd typed = typeAtLineEnd(state, path);
    state.counters["max_ms"] = typed.slowest * 1e3;
    if (typed.mean >= 0)
        setBaselineCounters(state, path, typed.mean);
}

// Link detection alone over a line of 80,000 bytes.
void benchFindLinks(benchmark::State &state, const QByteArray &line, bool control)
{
    double total = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(findLinks(line));
        const double seconds = secondsBetween(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        setControlCounter(state, "FindLinks", control, total / state.iterations());
}

// The Properties dialog of the document filled, the counts included, as the user opens it.
void benchProperties(benchmark::State &state, const QString &path)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TMainChildForm *document = frame->activeDocument();
    timeEachIteration(state, path, [document] {
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        const Clock::time_point start = Clock::now();
        dialog.OnActivate();
        return secondsBetween(start, Clock::now());
    });
    closeDocuments();
}

bool progressWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return qobject_cast<const QProgressDialog *>(window) && window->isVisible();
    });
}

// Prints the text to a new PDF file with the progress the Print command shows, and when
// `cancelAfter` seconds have passed, cancels between two pages. The time is until the
// program is idle again. first_page_ms: until the first page is printed; progress_ms: until
// the progress window is up; cancel_to_idle_ms: from Cancel to idle; pages: pages printed.
void benchPrint(benchmark::State &state, const QString &path, double cancelAfter)
{
    closeDocuments();
    if (reportFailure(state, [&] { openAndSettle(path); }))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    const QString pdf = setup->root + QStringLiteral("/printed.pdf");
    double firstPage = -1, progressShown = -1, cancelToIdle = -1, total = 0;
    qint64 pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        std::unique_ptr<Progress> progress = prompter().progress({"Printing", "Printing..."});
        const Clock::time_point start = Clock::now();
        Clock::time_point cancelled{};
        edit->print(printer, {{QStringLiteral("1 - bench"), 1}}, {},
                    [&](const PrintProgress &step) {
                        const double now = secondsBetween(start, Clock::now());
                        if (step.sheet == 2 && firstPage < 0)
                            firstPage = now;
                        if (progressShown < 0 && progressWindowShown())
                            progressShown = now;
                        pages = step.sheet - 1;
                        if (cancelAfter > 0 && now >= cancelAfter) {
                            cancelled = Clock::now();
                            return false;
                        }
                        return progress->advance(step.done, step.total,
                                                 QStringLiteral("Printing page %1").arg(step.sheet));
                    });
        progress.reset();
        const Clock::time_point idle = settle();
        total = secondsBetween(start, idle);
        state.SetIterationTime(total);
        if (cancelled != Clock::time_point{})
            cancelToIdle = secondsBetween(cancelled, idle);
        else
            pages += 1;
        QFile::remove(pdf);
    }
    state.counters["first_page_ms"] = firstPage * 1e3;
    state.counters["progress_ms"] = progressShown * 1e3;
    state.counters["pages"] = double(pages);
    if (cancelAfter > 0)
        state.counters["cancel_to_idle_ms"] = cancelToIdle * 1e3;
    else
        setBaselineCounters(state, path, total);
    closeDocuments();
}

void benchWriteBaseline(benchmark::State &state, const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    std::vector<double> runs;
    for (auto _ : state) {
        runs.push_back(writeAndSync(path, bytes));
        if (runs.back() < 0) {
            state.SkipWithError("the bytes could not be written");
            return;
        }
        state.SetIterationTime(runs.back());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    writeBaselines[path] = median(runs);
    state.counters["baseline_ms"] = writeBaselines[path] * 1e3;
}

// File Save of the opened, unchanged file over itself, against writing the same bytes to a
// new file. The prompter answers no question; one asked spoils the figure.
void benchSave(benchmark::State &state, const QString &path)
{
    closeDocuments();
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/saved-")
                         + QFileInfo(path).fileName();
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) {
        state.SkipWithError("cannot copy the file to save");
        return;
    }
    if (reportFailure(state, [&] { openAndSettle(copy); })) {
        QFile::remove(copy);
        return;
    }
    TMainChildForm *document = frame->activeDocument();
    double total = 0;
    double first = -1;
    for (auto _ : state) {
        recordingPrompter->takeQuestion();
        const Clock::time_point start = Clock::now();
        const bool saved = document->SaveDocument(copy);
        const double seconds = secondsBetween(start, Clock::now());
        if (const QString question = recordingPrompter->takeQuestion(); !question.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the program asked: ") + question));
            break;
        }
        if (!saved) {
            state.SkipWithError("the document was not saved");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        if (first < 0)
            first = seconds;
        settle();
    }
    closeDocuments();
    // The first save of a run also pays for memory and file pages fresh from the system.
    if (first >= 0)
        state.counters["first_ms"] = first * 1e3;
    if (fileSize(copy) != fileSize(path))
        state.SkipWithError("the saved file differs in size from the opened one");
    QFile::remove(copy);
    if (state.iterations() > 0) {
        const double baseline = writeBaselineSeconds(path);
        state.counters["baseline_ms"] = baseline * 1e3;
        state.counters["x_baseline"] = total / state.iterations() / baseline;
    }
}

// The real program, started as a user would start it; see ProcessIdle.cpp for how its
// idle moment is found from outside. `rss_MB` is its resident set when idle, `peak_MB` the
// most it held up to then. A file that may be refused before it is read sets `refusable`:
// the program need not read it first.
void benchProcess(benchmark::State &state, const QString &path, int giveUpSeconds,
                  bool refusable)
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
        start.mustRead = refusable ? 0 : fileSize(path);
    }
    double total = 0;
    qint64 resident = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        const IdleResult result = runUntilIdle(start);
        if (!result.error.isEmpty()) {
            state.SkipWithError(qPrintable(result.error + QStringLiteral(" (see ") + start.logFile + ')'));
            break;
        }
        state.SetIterationTime(result.secondsToIdle);
        total += result.secondsToIdle;
        resident = std::max(resident, result.residentBytes);
        peak = std::max(peak, result.peakBytes);
    }
    state.counters["rss_MB"] = resident / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    if (!path.isEmpty() && state.iterations() > 0) {
        state.counters["rss_x_file"] = double(resident) / fileSize(path);
        state.counters["peak_x_file"] = double(peak) / fileSize(path);
        setBaselineCounters(state, path, total / state.iterations());
    } else if (state.iterations() > 0) {
        setBaselineCounters(state, setup->files.text, total / state.iterations());
    }
}

// ---- the summary table printed after the usual output ----

struct Budget
{
    const char *benchmark;
    const char *counter; // nullptr: the time in ms
    double limit;
    const char *text;
};

const Budget Budgets[] = {
    {"Process/text-100MB", nullptr, 300, "open to idle window < 300 ms"},
    {"Process/text-100MB", "rss_x_file", 1.4, "resident < 1.4 x file"},
    {"Process/text-100MB", "peak_x_file", 1.5, "peak < 1.5 x file"},
    {"Process/no-file", nullptr, 400, "start to idle window < 400 ms"},
    {"Process/single-line-1MB", nullptr, 3000, "open to idle < 3 s"},
    {"Process/single-line-10MB", nullptr, 3000, "open to idle < 3 s"},
    {"Process/single-line-10MB", "peak_x_file", 3, "peak < 3 x file"},
    {"Process/text-1GB", nullptr, 3000, "open to idle < 3 s"},
    {"Process/text-1GB", "rss_x_file", 1.2, "resident < 1.2 x file"},
    {"Process/text-1GB", "peak_x_file", 1.5, "peak < 1.5 x file"},
    {"Process/single-line-256MB", "peak_x_file", 3, "peak < 3 x file"},
    {"Process/zeros-1GiB", "peak_x_file", 3, "peak < 3 x file"},
    {"ResidentMemory/text-100MB", "x_file", 1.4, "resident growth < 1.4 x file"},
    {"Keystroke/text-100MB", nullptr, 5, "one keystroke < 5 ms"},
    {"Keystroke/text-100MB", "max_ms", 5, "slowest keystroke < 5 ms"},
    {"KeystrokeStatus/text-100MB", nullptr, 5, "keystroke to status bar < 5 ms"},
    {"KeystrokeStatus/text-100MB", "max_ms", 5, "slowest < 5 ms"},
    {"SelectAll/text-100MB", nullptr, 20, "select all, status bar < 20 ms"},
    {"SelectAll/text-100MB", "idle_ms", 20, "to idle < 20 ms"},
    {"SelectAll/text-100MB", "rss_MB", 5, "growth < 5 MB"},
    {"UpperCase/text-100MB", nullptr, 1000, "to idle < 1 s"},
    {"UpperCase/text-100MB", "undo_rss_MB", 5, "after Undo < 5 MB"},
    {"LowerCase/text-100MB", nullptr, 1000, "to idle < 1 s"},
    {"LongLineKeystroke/single-line-1MB", nullptr, 50, "keystroke < 50 ms"},
    {"LongLineKeystroke/single-line-10MB", nullptr, 50, "keystroke < 50 ms"},
    {"LongLineScroll/single-line-1MB", nullptr, 50, "scroll step < 50 ms"},
    {"LongLineScroll/single-line-10MB", nullptr, 50, "scroll step < 50 ms"},
    {"Save/text-100MB", "x_baseline", 2, "save < 2 x writing the bytes"},
    {"SearchMissing/text-100MB", nullptr, 500, "search for a missing text < 500 ms"},
    {"CountText/text-100MB", nullptr, 500, "properties counts < 500 ms"},
    {"Properties/text-100MB", nullptr, 500, "properties dialog filled < 500 ms"},
    {"PrintCancel/text-100MB", "progress_ms", 600, "progress shown < 600 ms"},
    {"PrintCancel/text-100MB", "cancel_to_idle_ms", 100, "Cancel to idle < 100 ms"},
    {"LinkKeystroke/links-parentheses", "x_control", 2, "keystroke < 2 x control line"},
    {"FindLinks/parentheses-80k", "x_control", 2, "link detection < 2 x control line"},
};

class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, as Google Benchmark's own console output does.
    SummaryReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_runs.push_back(run);
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary(const QString &platform) const
    {
        std::printf("\nPlatform: %s\n", qPrintable(platform));
        std::printf("%-34s %10s %12s %10s  %s\n", "Summary", "ms", "baseline ms", "x baseline",
                    "budget");
        for (const Run &run : m_runs) {
            // The name as registered, without the run options Google Benchmark appends.
            const std::string name = run.benchmark_name();
            const std::string shortName =
                name.substr(0, name.find("/iterations"));
            if (run.error_occurred) {
                std::printf("%-34s failed: %s\n", shortName.c_str(), run.error_message.c_str());
                continue;
            }
            const double ms = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            const auto counter = [&](const char *key) {
                const auto found = run.counters.find(key);
                return found == run.counters.end() ? -1.0 : found->second.value;
            };
            std::printf("%-34s %10.1f", shortName.c_str(), ms);
            if (counter("x_baseline") >= 0)
                std::printf(" %12.1f %10.2f", counter("baseline_ms"), counter("x_baseline"));
            else if (counter("baseline_ms") >= 0)
                std::printf(" %12.1f %10s", counter("baseline_ms"), "");
            else
                std::printf(" %12s %10s", "", "");
            for (const Budget &budget : Budgets) {
                if (shortName != budget.benchmark)
                    continue;
                const double value = budget.counter ? counter(budget.counter) : ms;
                std::printf("  %s: %.2f %s", budget.text, value,
                            value < budget.limit ? "ok" : "EXCEEDED");
            }
            // What the figure stands for, where the benchmark says ("no undo step").
            if (!run.report_label.empty())
                std::printf("  [%s]", run.report_label.c_str());
            std::printf("\n");
        }
    }

private:
    std::vector<Run> m_runs;
};

QString optionValue(int &argc, char **argv, const char *option)
{
    const size_t length = std::strlen(option);
    QString value;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, length) != 0)
            continue;
        value = QString::fromLocal8Bit(argv[i] + length);
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        --i;
    }
    return value;
}

bool optionFlag(int &argc, char **argv, const char *option)
{
    bool found = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) != 0)
            continue;
        found = true;
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        --i;
    }
    return found;
}

// A private home and working folder with a settings file, so that the program asks
// nothing at start and touches nobody's own settings.
void makePrivateHome(Setup &s)
{
    s.home = s.root + QStringLiteral("/home");
    s.work = s.root + QStringLiteral("/work");
    QDir().mkpath(s.home + QStringLiteral("/.config"));
    QDir().mkpath(s.work);
    QFile settings(s.work + QStringLiteral("/Quillnote.ini"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[General]\n") < 0)
        qFatal("cannot write %s", qPrintable(settings.fileName()));
    qputenv("HOME", QFile::encodeName(s.home));
    qunsetenv("XDG_CONFIG_HOME");
    // Recovery journals, too, stay in the private home.
    qunsetenv("XDG_STATE_HOME");
    QDir::setCurrent(s.work);
}

// The frame on the screen and active, so that the keyboard goes to it; on a real X server
// that takes the window manager's word.
void showFrame()
{
    frame->show();
    frame->activateWindow();
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    while (!frame->isActiveWindow() && Clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    frame->OnActivate();
    settle();
}

template <typename Function, typename... Arguments>
benchmark::internal::Benchmark *measure(const std::string &name, int iterations,
                                        Function function, Arguments... arguments)
{
    return benchmark::RegisterBenchmark(name.c_str(), function, arguments...)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations);
}

} // namespace

int main(int argc, char **argv)
{
    const QString filesFolder = optionValue(argc, argv, "--files=");
    const bool longRuns = optionFlag(argc, argv, "--long");
    const bool realX = optionFlag(argc, argv, "--x11");
    const bool large = optionFlag(argc, argv, "--large");
    const QString program = optionValue(argc, argv, "--program=");
    benchmark::Initialize(&argc, argv);

    QTemporaryDir temporary;
    Setup s;
    s.root = temporary.path();
    if (!program.isEmpty())
        s.program = QFileInfo(program).absoluteFilePath();
    makePrivateHome(s);
    const QString folder = filesFolder.isEmpty() ? s.root + QStringLiteral("/files")
                                                 : QFileInfo(filesFolder).absoluteFilePath();
    std::fprintf(stderr, "generating test files in %s\n", qPrintable(folder));
    s.files = generateTestFiles(folder, large);
    setup = &s;

    std::unique_ptr<XServer> xServer;
    if (realX) {
        try {
            xServer = std::make_unique<XServer>(s.root);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        s.platform = QStringLiteral("xcb");
        s.display = xServer->display();
        qputenv("DISPLAY", s.display.toLocal8Bit());
        // Nothing answers on a session bus here; Qt would wait for one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    qputenv("QT_QPA_PLATFORM", s.platform.toLocal8Bit());
    std::unique_ptr<QuillnoteApplication> application =
        std::make_unique<QuillnoteApplication>(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingPrompter prompts;
    recordingPrompter = &prompts;
    setPrompter(&prompts);
    ActivityWatch watch;
    activity = &watch;
    application->installEventFilter(&watch);

    auto mainForm = std::make_unique<TMainForm>();
    frame = mainForm.get();
    if (!frame->OnCreate())
        qFatal("the frame did not start");
    showFrame();

    const struct
    {
        const char *name;
        QString path;
        QString note;
    } files[] = {{"text-100MB", s.files.text, QString()},
                 {"single-line-10MB", s.files.singleLine, QString()},
                 {"binary-10MB", s.files.binary, BinaryNote}};
    const auto name = [](const char *group, const char *file) {
        return std::string(group) + '/' + file;
    };
    const QString &text = s.files.text;

    for (const auto &file : files)
        measure(name("Baseline", file.name), 7, benchBaseline, file.path);
    // Memory first, while the heap is fresh.
    measure(name("ResidentMemory", files[0].name), 1, benchResidentMemory, text);
    for (const auto &file : files)
        measure(name("Open", file.name), 3, benchOpen, file.path, file.note);
    measure(name("Keystroke", files[0].name), 50, benchKeystroke, text);
    measure(name("KeystrokeWithoutJournal", files[0].name), 50, benchKeystrokeWithoutJournal,
            text);
    measure(name("KeystrokeStatus", files[0].name), 30, benchKeystrokeStatus, text);
    measure(name("SelectAll", files[0].name), 10, benchSelectAll, text);
    measure(name("UpperCase", files[0].name), 2, benchCaseConversion, text, true);
    measure(name("LowerCase", files[0].name), 2, benchCaseConversion, text, false);
    measure(name("Paste", files[0].name), 5, benchPaste, text);
    for (const auto &[file, path] : {std::pair{"single-line-1MB", s.files.singleLine1MB},
                                     std::pair{"single-line-10MB", s.files.singleLine}}) {
        measure(name("LongLineKeystroke", file), 5, benchLongLineKeystroke, path);
        measure(name("LongLineScroll", file), 10, benchLongLineScroll, path);
    }
    measure(name("SearchMissing", files[0].name), 5, benchSearchMissing, text);
    measure(name("CountText", files[0].name), 5, benchCountText, text);
    // The control line first: the other is measured against it.
    for (const bool control : {true, false}) {
        measure(control ? "LinkKeystroke/links-control" : "LinkKeystroke/links-parentheses", 20,
                benchLinkKeystroke, control ? s.files.linkControl : s.files.linkParentheses,
                control);
    }
    const QByteArray parentheses = "http://x" + QByteArray(80'000, ')');
    QByteArray control = "http://x";
    while (control.size() < parentheses.size())
        control += " (word) and";
    control.truncate(parentheses.size());
    for (const bool isControl : {true, false}) {
        measure(isControl ? "FindLinks/control-80k" : "FindLinks/parentheses-80k", 20,
                benchFindLinks, isControl ? control : parentheses, isControl);
    }
    measure(name("Properties", files[0].name), 5, benchProperties, text);
    measure(name("PrintCancel", files[0].name), 1, benchPrint, text, 3.0);
    measure("Print/text-13MB", 1, benchPrint, s.files.shortText, 0.0);
    // Minutes: only when asked for.
    if (longRuns)
        measure(name("Print", files[0].name), 1, benchPrint, text, 0.0);
    measure(name("WriteBaseline", files[0].name), 5, benchWriteBaseline, text);
    measure(name("Save", files[0].name), 5, benchSave, text);
    measure("Process/no-file", 3, benchProcess, QString(), 60, false);
    measure(name("Process", files[0].name), 3, benchProcess, text, 60, false);
    measure(name("Process", "single-line-1MB"), 1, benchProcess, s.files.singleLine1MB, 300, true);
    measure(name("Process", "single-line-10MB"), 1, benchProcess, s.files.singleLine, 300, true);
    if (large) {
        measure(name("Process", "text-1GB"), 1, benchProcess, s.files.text1GB, 300, false);
        measure(name("Process", "single-line-256MB"), 1, benchProcess, s.files.singleLine256MB,
                300, true);
        measure(name("Process", "zeros-1GiB"), 1, benchProcess, s.files.zeros1GiB, 300, true);
    }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(realX ? QStringLiteral("xcb, Xvfb with openbox")
                                : QStringLiteral("offscreen"));
    benchmark::Shutdown();

    setPrompter(nullptr);
    mainForm.reset();
    application.reset();
    return 0;
}
