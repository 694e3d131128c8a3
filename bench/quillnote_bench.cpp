// Performance of opening, holding and editing large files, each figure beside a baseline
// measured in the same run: reading the same file and finding its line breaks. See
// README.md beside this file for what the figures mean and the budgets they answer to.
// This file holds the run: its options, the private home, and the benchmarks in order.

#include "Benchmarks.h"
#include "Session.h"
#include "Summary.h"
#include "TestFiles.h"
#include "XServer.h"

#include "app/MainForm.h"
#include "app/QuillnoteApplication.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>

using namespace bench;

namespace {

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

// Google Benchmark opens its output file once the run has moved into its private working
// folder, which goes at the end of the run: a relative name is made absolute first.
void makeOutputFileAbsolute(int argc, char **argv)
{
    static std::deque<std::string> arguments;
    const std::string option = "--benchmark_out=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option.c_str(), option.size()) != 0)
            continue;
        const QString file = QFileInfo(QString::fromLocal8Bit(argv[i] + option.size())).absoluteFilePath();
        argv[i] = arguments.emplace_back(option + file.toLocal8Bit().toStdString()).data();
    }
}

struct Options
{
    QString filesFolder;
    bool longRuns = false;
    bool realX = false;
    bool large = false;
    QString program;
};

// Our own options, taken out of the command line before Google Benchmark reads it; the
// names of files in it made absolute before the run changes its working folder.
Options takeOptions(int &argc, char **argv)
{
    Options options;
    const QString filesFolder = optionValue(argc, argv, "--files=");
    if (!filesFolder.isEmpty())
        options.filesFolder = QFileInfo(filesFolder).absoluteFilePath();
    options.longRuns = optionFlag(argc, argv, "--long");
    options.realX = optionFlag(argc, argv, "--x11");
    options.large = optionFlag(argc, argv, "--large");
    if (const QString program = optionValue(argc, argv, "--program="); !program.isEmpty())
        options.program = QFileInfo(program).absoluteFilePath();
    makeOutputFileAbsolute(argc, argv);
    return options;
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

// The X server and window manager of a run with --x11, and the environment that sends this
// process and the programs it starts there; nullptr (and a message) when they do not start.
std::unique_ptr<XServer> startXServer(Setup &s)
{
    std::unique_ptr<XServer> xServer;
    try {
        xServer = std::make_unique<XServer>(s.root);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return nullptr;
    }
    s.platform = QStringLiteral("xcb");
    s.display = xServer->display();
    s.xServerPid = xServer->pid();
    qputenv("DISPLAY", s.display.toLocal8Bit());
    // Nothing answers on a session bus here; Qt would wait for one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return xServer;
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

std::string name(const char *group, const char *file) { return std::string(group) + '/' + file; }

// Opening, typing, selecting, converting and pasting, in process.
void registerEditing(const TestFiles &files)
{
    const struct
    {
        const char *name;
        QString path;
        QString note;
    } opened[] = {{"text-100MB", files.text, QString()},
                  {"text-utf8-100MB", files.nonAsciiText, QString()},
                  {"single-line-10MB", files.singleLine, QString()},
                  {"binary-10MB", files.binary, BinaryNote}};
    const QString &text = files.text;
    for (const auto &file : opened)
        measure(name("Baseline", file.name), 7, benchBaseline, file.path);
    // Memory first, while the heap is fresh.
    measure("ResidentMemory/text-100MB", 1, benchResidentMemory, text);
    for (const auto &file : opened)
        measure(name("Open", file.name), 3, benchOpen, file.path, file.note);
    measure("Keystroke/text-100MB", 50, benchKeystroke, text);
    measure("KeystrokeWithoutJournal/text-100MB", 50, benchKeystrokeWithoutJournal, text);
    measure("KeystrokeStatus/text-100MB", 30, benchKeystrokeStatus, text);
    measure("SelectAll/text-100MB", 10, benchSelectAll, text);
    measure("SelectAllCopy/text-100MB", 5, benchSelectAllCopy, text);
    measure("UpperCase/text-100MB", 2, benchCaseConversion, text, true);
    measure("LowerCase/text-100MB", 2, benchCaseConversion, text, false);
    measure("Paste/text-100MB", 5, benchPaste, text);
    for (const auto &[file, path] : {std::pair{"single-line-1MB", files.singleLine1MB},
                                     std::pair{"single-line-10MB", files.singleLine}}) {
        measure(name("LongLineKeystroke", file), 5, benchLongLineKeystroke, path);
        measure(name("LongLineScroll", file), 10, benchLongLineScroll, path);
    }
}

// Searching, counting, links, printing and saving, in process.
void registerWholeText(const TestFiles &files, bool longRuns)
{
    const QString &text = files.text;
    measure("SearchMissing/text-100MB", 5, benchSearchMissing, text);
    measure("RegexMissing/text-100MB", 5, benchRegexMissing, text);
    measure("FindPreviousMissing/text-100MB", 5, benchFindPreviousMissing, text);
    measure("ReplaceAll/text-100MB", 3, benchReplaceAll, text);
    measure("CountText/text-100MB", 5, benchCountText, text);
    // The control line first: the other is measured against it.
    measure("LinkKeystroke/links-control", 20, benchLinkKeystroke, files.linkControl, true);
    measure("LinkKeystroke/links-parentheses", 20, benchLinkKeystroke, files.linkParentheses,
            false);
    const QByteArray parentheses = "http://x" + QByteArray(80'000, ')');
    QByteArray control = "http://x";
    while (control.size() < parentheses.size())
        control += " (word) and";
    control.truncate(parentheses.size());
    measure("FindLinks/control-80k", 20, benchFindLinks, control, true);
    measure("FindLinks/parentheses-80k", 20, benchFindLinks, parentheses, false);
    measure("Properties/text-100MB", 5, benchProperties, text);
    measure("PrintCancel/text-100MB", 1, benchPrint, text, 3.0);
    measure("Print/text-13MB", 1, benchPrint, files.shortText, 0.0);
    // Minutes: only when asked for.
    if (longRuns)
        measure("Print/text-100MB", 1, benchPrint, text, 0.0);
    measure("WriteBaseline/text-100MB", 5, benchWriteBaseline, text);
    measure("Save/text-100MB", 5, benchSave, text);
    measure("TouchCheck/text-100MB", 5, benchTouchCheck, text);
    measure("StoreSettings/settings-100MB", 3, benchStoreSettings, qsizetype(100'000'000));
}

// The real program, started on its own; then keys typed into it on a real X server.
void registerProcesses(const TestFiles &files, bool large)
{
    measure("Process/no-file", 3, benchProcess, QString(), 60, false);
    measure("Process/text-100MB", 3, benchProcess, files.text, 60, false);
    measure("Process/text-utf8-100MB", 3, benchProcess, files.nonAsciiText, 60, false);
    measure("Process/single-line-1MB", 1, benchProcess, files.singleLine1MB, 300, true);
    measure("Process/single-line-10MB", 1, benchProcess, files.singleLine, 300, true);
    if (large) {
        measure("Process/text-1GB", 1, benchProcess, files.text1GB, 300, false);
        measure("Process/single-line-256MB", 1, benchProcess, files.singleLine256MB, 300, true);
        measure("Process/zeros-1GiB", 1, benchProcess, files.zeros1GiB, 300, true);
    }
    for (const auto &[file, path] : {std::pair{"short-lines", files.shortLines},
                                     std::pair{"wide-lines", files.wideLines},
                                     std::pair{"text-100MB", files.text},
                                     std::pair{"single-line-10MB", files.singleLine},
                                     std::pair{"single-line-100MB", files.singleLine100MB}})
        measure(name("KeyToRepaint", file), 30, benchKeyToRepaint, path);
}

// The frame the in-process figures drive, with every question recorded instead of asked.
int runBenchmarks(int argc, char **argv, const Options &options)
{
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

    registerEditing(setup->files);
    registerWholeText(setup->files, options.longRuns);
    registerProcesses(setup->files, options.large);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(options.realX ? QStringLiteral("xcb, Xvfb with openbox")
                                        : QStringLiteral("offscreen"));
    benchmark::Shutdown();

    setPrompter(nullptr);
    mainForm.reset();
    application.reset();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = takeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir temporary;
    Setup s;
    s.root = temporary.path();
    if (!options.program.isEmpty())
        s.program = options.program;
    makePrivateHome(s);
    const QString folder = options.filesFolder.isEmpty() ? s.root + QStringLiteral("/files")
                                                         : options.filesFolder;
    std::fprintf(stderr, "generating test files in %s\n", qPrintable(folder));
    s.files = generateTestFiles(folder, options.large);
    setup = &s;

    std::unique_ptr<XServer> xServer;
    if (options.realX && !(xServer = startXServer(s)))
        return 1;
    qputenv("QT_QPA_PLATFORM", s.platform.toLocal8Bit());
    return runBenchmarks(argc, argv, options);
}
