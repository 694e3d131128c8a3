#include "Browser.h"

#include "platform/Globals.h"
#include "platform/Associations.h"
#include "platform/Prompt.h"
#include "platform/ShellLaunch.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <array>
#include <optional>

namespace {

constexpr std::array<const char *, 4> htmlExtensions = {".HTM", ".HTML", ".SHTML", ".SHTM"};
constexpr std::array<const char *, 3> programExtensions = {".EXE", ".BAT", ".COM"};

// The longest value read; a longer one counts as unreadable rather than being cut.
constexpr qsizetype maxValueLength = 1024;

constexpr int pathNotFound = 3;
constexpr int fileNotFound = 2;
constexpr int accessDenied = 5;
constexpr int noAssociation = 31;

std::optional<QString> readable(const std::optional<QString> &value)
{
    if (!value || value->size() > maxValueLength)
        return std::nullopt;
    // A value ends at its first zero, as the registry's strings do.
    const qsizetype zero = value->indexOf(QChar());
    return zero < 0 ? *value : value->left(zero);
}

OpenCommand nonEmptyCommand(const QString &key)
{
    OpenCommand found = associationStore().openCommand(key);
    found.command = readable(found.command).value_or(QString());
    return found;
}

QString asciiUpper(QStringView text)
{
    QString out;
    for (const QChar c : text)
        out += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
    return out;
}

// Where the program's extension ends in the command (one past it), or -1.
qsizetype programEnd(const QString &command)
{
    for (qsizetype end = command.size(); end >= 4; --end) {
        const QString tail = asciiUpper(QStringView(command).mid(end - 4, 4));
        for (const char *extension : programExtensions) {
            if (tail == QLatin1String(extension))
                return end;
        }
    }
    return -1;
}

// A link beginning with "-" would be taken for an option by the program that gets it.
// Only a link without a scheme can begin so, and for such a relative reference "./" is
// the dot segment that changes nothing of what it refers to (RFC 3986, 4.2 and 5.2.4),
// so the link keeps its meaning and cannot be read as an option.
QString linkArgument(const QString &link)
{
    return link.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + link : link;
}

void reportFailure(int code)
{
    showMessage(QStringLiteral("Execute file..."), executeErrorText(code), PromptIcon::Error,
                PromptButton::Ok);
}

// The field codes of an Exec key that name what is opened: each stands for the link.
bool isLinkCode(QChar code)
{
    return code == QLatin1Char('u') || code == QLatin1Char('U') || code == QLatin1Char('f')
        || code == QLatin1Char('F');
}

bool holdsFieldCode(const QString &word)
{
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        if (word.at(i) == QLatin1Char('%')) {
            if (word.at(i + 1) != QLatin1Char('%'))
                return true;
            ++i;
        }
    }
    return false;
}

// Text a shell reads back as exactly that text, quoted as GLib quotes it.
QString shellQuoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''"))
        + QLatin1Char('\'');
}

// One word of an Exec key with its field codes expanded: none when the word was made of
// codes that stand for nothing here; two where %i stands outside quotes. A code inside a
// quoted part puts in what it stands for quoted for a shell, as GLib does, since such a part
// is most often a script that "sh -c" runs: the link stays data there too.
QStringList expandWord(const CommandWord &word, const OpenCommand &browser, const QString &link,
                       bool *linkPlaced)
{
    QStringList out{QString()};
    bool onlyCodes = true;
    const auto put = [&](const QString &value, bool quoted) {
        out.last() += quoted ? shellQuoted(value) : value;
        onlyCodes = false;
    };
    const QString &text = word.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 == text.size()) {
            put(c, false);
            continue;
        }
        const bool quoted = word.quoted.at(i);
        const QChar code = text.at(++i);
        if (code == QLatin1Char('%')) {
            put(c, false);
        } else if (isLinkCode(code) && !*linkPlaced) {
            put(link, quoted);
            *linkPlaced = true;
        } else if (code == QLatin1Char('c') && !browser.name.isEmpty()) {
            put(browser.name, quoted);
        } else if (code == QLatin1Char('i') && !browser.icon.isEmpty()) {
            if (quoted) {
                put(QStringLiteral("--icon ") + shellQuoted(browser.icon), false);
            } else {
                put(QStringLiteral("--icon"), false);
                out.append(browser.icon);
            }
        }
    }
    if (onlyCodes && !text.isEmpty())
        return {};
    return out;
}

CommandLine execCommandLine(const OpenCommand &browser, const QString &link)
{
    QList<CommandWord> words = splitCommand(browser.command);
    words.removeIf([](const CommandWord &word) {
        return word.text == QLatin1String("@@u") || word.text == QLatin1String("@@");
    });
    // What the link takes the place of is never the program.
    if (words.isEmpty() || holdsFieldCode(words.first().text))
        return {};
    CommandLine line{words.takeFirst().text, {}};
    bool linkPlaced = false;
    for (const CommandWord &word : std::as_const(words))
        line.arguments.append(expandWord(word, browser, link, &linkPlaced));
    if (!linkPlaced)
        line.arguments.append(link);
    return line;
}

// Started like ExecuteFile starts a program (its folder as working folder), except that a
// bare name is looked for on PATH only, never in the current folder.
int startBrowser(const CommandLine &browser)
{
    const QString folder = folderPart(browser.program);
    QString program;
    if (folder.isEmpty()) {
        program = QStandardPaths::findExecutable(browser.program);
        if (program.isEmpty())
            return fileNotFound;
    } else {
        if (!QFileInfo(folder).isDir())
            return pathNotFound;
        program = QFileInfo(browser.program).absoluteFilePath();
    }
    const QFileInfo info(program);
    if (!info.exists())
        return fileNotFound;
    if (!info.isFile() || !info.isExecutable())
        return accessDenied;
    return shellLauncher().startDetached(program, browser.arguments, folder) ? 0 : accessDenied;
}

} // namespace

OpenCommand FindBrowserCommand()
{
    AssociationStore &store = associationStore();
    for (const char *name : htmlExtensions) {
        const QString extension = QLatin1String(name);
        const std::optional<QString> type = readable(store.fileType(extension));
        if (!type)
            continue;
        if (!type->isEmpty()) {
            const OpenCommand found = nonEmptyCommand(*type);
            if (!found.command.isEmpty())
                return found;
        }
        const OpenCommand own = nonEmptyCommand(extension);
        if (!own.command.isEmpty())
            return own;
    }
    return OpenCommand();
}

CommandLine browserCommandLine(const OpenCommand &browser, const QString &link)
{
    const QString &command = browser.command;
    const QString program = commandWords(command).value(0);
    if (programEnd(program) != program.size())
        return execCommandLine(browser, link);
    // A program of those kinds keeps the cut of the registry's commands: up to the last
    // such extension in the command, and nothing after it (its arguments, "%1").
    const QString path = command.left(programEnd(command));
    return {path.startsWith(QLatin1Char('"')) ? path.mid(1) : path, {link}};
}

void openLink(const QString &link)
{
    const QString argument = linkArgument(link);
    const CommandLine browser = browserCommandLine(FindBrowserCommand(), argument);
    if (!browser.program.isEmpty()) {
        if (const int failure = startBrowser(browser))
            reportFailure(failure);
        return;
    }
    if (showMessage(QStringLiteral("Error!"),
                    QStringLiteral("In System, Web-Browser not found.\rProceed?"),
                    PromptIcon::Question, PromptButton::Ok | PromptButton::Cancel)
        != PromptButton::Ok)
        return;
    // Never run as a program, whatever it names: the desktop's opener decides what opens it.
    if (!shellLauncher().openUrl(QUrl(argument)))
        reportFailure(noAssociation);
}
