/*
 * Prepares the command line for Qt and controls what a failing platform start prints.
 * splitCommandLine() sorts the arguments into Qt's part, the names after "--" and the program's
 * own requests. StartupOptions gives the application object a changeable copy of Qt's part, and
 * fileArguments() later reads what is left of it. The guard works apart from this: while it
 * exists, its message handler collects Qt's messages in a list shared by the whole process, and
 * its destructor replays them to the earlier handler.
 */
#include "StartupOptions.h"

#include "platform/FileName.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

CommandLineParts splitCommandLine(const QByteArrayList &arguments)
{
    CommandLineParts parts;
    // The search starts at 1, so the program's own name is never taken for the separator.
    const qsizetype separator = arguments.indexOf(QByteArrayLiteral("--"), 1);
    parts.forQt = arguments.mid(0, separator < 0 ? arguments.size() : separator);
    if (separator >= 0)
        parts.afterSeparator = arguments.mid(separator + 1);
    // Runs backwards, so that removing an entry does not shift those still to be looked at.
    for (qsizetype i = parts.forQt.size() - 1; i >= 1; --i) {
        if (parts.forQt.at(i) == "--new-instance") {
            parts.forQt.removeAt(i);
            parts.newInstance = true;
        }
    }
    for (const QByteArray &argument : parts.forQt.mid(1)) {
        if (argument == "--help" || argument == "-h") {
            parts.request = CommandLineParts::Request::Help;
            // Help wins over the version in either order: "--version --help" sets Version first,
            // then Help, and stops.
            break;
        }
        if (argument == "--version")
            parts.request = CommandLineParts::Request::Version;
    }
    return parts;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: quillnote [QT-OPTION...] [+LINE] [FILE[:LINE]...] [-- FILE...]\n"
        "       quillnote --new-instance [FILE...]\n"
        "       quillnote --help | --version\n"
        "\n"
        "A plain-text editor: opens each FILE in a document window of its own. Where it\n"
        "already runs on the display, the running frame opens the files instead.\n"
        "\n"
        "  -h, --help      print this help and exit\n"
        "  --version       print the version and exit\n"
        "  --new-instance  open a frame of its own, even where one already runs\n"
        "  --              every argument after this one is a file name, even one that\n"
        "                  begins with \"-\"\n"
        "\n"
        "Qt's own options (-style, -reverse, -platform, -display, ...) count only before\n"
        "\"--\". A file name split at blanks into several arguments is joined again.\n"
        "+LINE before a file, or :LINE after its name, opens it at that line.\n"
        "The settings file Quillnote.ini is looked for in the working directory, beside\n"
        "the program, then in $XDG_CONFIG_HOME (else ~/.config). See quillnote(1).\n");
}

StartupOptions::StartupOptions(int argc, char **argv)
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    m_parts = splitCommandLine(arguments);
    // Qt takes its options out of a copy: the arguments it was given stay for qtArguments.
    m_forQt = m_parts.forQt;
    m_qtArgc = int(m_forQt.size());
    // The loop detaches the list and data() each argument from the bytes shared with m_parts, so
    // Qt's changes do not reach qtArguments(). The pointers hold only as long as m_forQt is left
    // unchanged.
    for (QByteArray &argument : m_forQt)
        m_qtArgv.push_back(argument.data());
    // An argv ends with a null pointer that argc does not count.
    m_qtArgv.push_back(nullptr);
}

std::optional<int> StartupOptions::answerWithoutWindow() const
{
    switch (m_parts.request) {
    case CommandLineParts::Request::Help:
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineParts::Request::Version:
        std::fputs("Quillnote 1.0\n", stdout);
        return 0;
    case CommandLineParts::Request::Run:
        break;
    }
    // No value means there was nothing to answer, and the start goes on.
    return std::nullopt;
}

// m_qtArgc must already have been lowered by the application object; called earlier, this would
// return "-style" and its value as file names.
QStringList StartupOptions::fileArguments() const
{
    QStringList names;
    // A name is bytes, which need not be UTF-8.
    for (int i = 1; i < m_qtArgc; ++i)
        names.append(fileNameFromBytes(m_qtArgv[i]));
    for (const QByteArray &name : m_parts.afterSeparator)
        names.append(fileNameFromBytes(name));
    return names;
}

namespace {

// Owns copies of the texts, because a message context holds bare pointers that need not outlive
// the handler's call.
struct HeldMessage
{
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// Qt may call the handler from several threads at once, so the list is touched only under this
// lock.
std::mutex heldLock;
std::vector<HeldMessage> held;
// The handler that was in place before the guard. A message handler is a plain function with no
// object of its own, so this state is global and serves one guard at a time.
QtMessageHandler passOn = nullptr;

QString displayNames()
{
    QStringList set;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            set.append(QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name)));
    }
    if (set.isEmpty())
        set.append(QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set"));
    // The platform asked for decides which of them counts.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        set.prepend(QStringLiteral("QT_QPA_PLATFORM=") + qEnvironmentVariable("QT_QPA_PLATFORM"));
    return set.join(QStringLiteral(", "));
}

void holdOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const std::lock_guard lock(heldLock);
    if (type != QtFatalMsg) {
        // Null pointers become empty strings, as a std::string cannot be made from null.
        held.push_back({type, context.file ? context.file : "",
                        context.function ? context.function : "",
                        context.category ? context.category : "", context.line, text});
        return;
    }
    // Qt's fatal text blames the installation; the first complaint before it names the cause.
    QString reason = text.section(QLatin1Char('\n'), 0, 0);
    // Debug and info messages are passed over. With no warning or critical message held, the first
    // line of the fatal text itself remains the reason.
    for (const HeldMessage &message : held) {
        if (message.type == QtWarningMsg || message.type == QtCriticalMsg) {
            reason = message.text.section(QLatin1Char('\n'), 0, 0);
            break;
        }
    }
    const QString line = QStringLiteral("quillnote: cannot open a display (%1): %2\n")
                             .arg(displayNames(), reason.trimmed());
    std::fputs(line.toLocal8Bit().constData(), stderr);
    // Flushed by hand, since _Exit() need not do it. Returning instead would let Qt abort the
    // program.
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard() { passOn = qInstallMessageHandler(holdOrFail); }

PlatformStartGuard::~PlatformStartGuard()
{
    // The earlier handler goes back first, so that messages logged during the replay reach it
    // directly instead of being held.
    qInstallMessageHandler(passOn);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(held);
    }
    for (const HeldMessage &message : messages) {
        // Points into the held strings, which live in the local list until the loop is done.
        const QMessageLogContext context(message.file.c_str(), message.line,
                                         message.function.c_str(), message.category.c_str());
        passOn(message.type, context, message.text);
    }
}
