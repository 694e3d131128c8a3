#pragma once

#include <QByteArrayList>
#include <QStringList>

#include <optional>
#include <vector>

/// The command line split before Qt sees it. Qt takes its own options (-style, -reverse,
/// -platform, ...) from whatever it is given, so it gets only what stands before "--";
/// everything after "--" is a file name, whatever it looks like.
struct CommandLineParts
{
    enum class Request { Run, Help, Version };

    Request request = Request::Run;
    /// "--new-instance": a frame of its own even where one runs on the display.
    bool newInstance = false;
    /// The program's name and the arguments before "--", "--new-instance" left out.
    QByteArrayList forQt;
    /// The arguments after the first "--".
    QByteArrayList afterSeparator;
};

/// Splits `arguments` (the program's name first) at the first "--". "--help", "-h" and
/// "--version" before it ask for the usage or the version, "--new-instance" for a separate
/// instance.
CommandLineParts splitCommandLine(const QByteArrayList &arguments);

/// What `quillnote --help` prints.
QString usageText();

/// The command line of one run: answers --help and --version, hands the application object
/// only what it may see, and gives the file names: what Qt left of that, then everything
/// after "--".
class StartupOptions
{
public:
    StartupOptions(int argc, char **argv);

    /// Prints the usage or the version when asked for; then the exit code.
    std::optional<int> answerWithoutWindow() const;

    /// For the application object, which removes the options it took from them.
    int &qtArgc() { return m_qtArgc; }
    char **qtArgv() { return m_qtArgv.data(); }

    /// The file names, once the application object has taken its options.
    QStringList fileArguments() const;
    /// What Qt was given, the program's name first, before it took its options.
    const QByteArrayList &qtArguments() const { return m_parts.forQt; }
    bool newInstance() const { return m_parts.newInstance; }

private:
    CommandLineParts m_parts;
    QByteArrayList m_forQt;
    std::vector<char *> m_qtArgv;
    int m_qtArgc = 0;
};

/// While it lives, a fatal error of Qt's start (no display, a display that does not answer, a
/// platform plugin that cannot load) ends the program with one line on standard error and exit
/// code 1 instead of an abort with a core dump. Qt's other messages meanwhile are held back and
/// passed on when it ends, so that a failed start says one thing only.
class PlatformStartGuard
{
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard &) = delete;
    PlatformStartGuard &operator=(const PlatformStartGuard &) = delete;
};
