/*
 * Walks the arguments once with two pieces of state: the fragments not yet matched to a file, and
 * a line number waiting for its file. Both public functions share that walk and differ only in
 * whether line numbers are looked for. Existence is asked solely through the isFile callback.
 */
#include "CommandLine.h"

#include <QRegularExpression>

#include <optional>

namespace {

using IsFile = std::function<bool(const QString &)>;

// Blanks and control characters count alike at the ends of a fragment.
QString trimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

std::optional<int> lineNumber(const QString &digits)
{
    bool ok = false;
    const int line = digits.toInt(&ok);
    // Zero, and digits too many for an int, give no number, so the caller goes on to treat the
    // argument as something else.
    return ok && line >= 1 ? std::optional<int>(line) : std::nullopt;
}

QList<CommandLineFile> scan(const QStringList &arguments, const IsFile &isFile, bool lines)
{
    static const QRegularExpression lineArgument(QStringLiteral("^\\+(\\d+)$"));
    static const QRegularExpression nameWithLine(QStringLiteral("^(.+):(\\d+)$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QList<CommandLineFile> files;
    QString pending;
    int nextLine = 0;
    // The name alone, then completing the fragments before it.
    const auto open = [&](const QString &name, int line) {
        if (isFile(name)) {
            // A line given with the name wins over a waiting "+N"; the waiting one is used up
            // either way, so it reaches one file at most.
            files.append({name, line ? line : nextLine});
            nextLine = 0;
            return true;
        }
        for (const QString &gap : {QString(), QStringLiteral(" "), QStringLiteral("  ")}) {
            const QString candidate = pending + gap + name;
            if (isFile(candidate)) {
                files.append({candidate, line ? line : nextLine});
                nextLine = 0;
                pending.clear();
                return true;
            }
        }
        return false;
    };
    for (const QString &argument : arguments) {
        if (open(argument, 0))
            continue;
        if (lines) {
            if (const QRegularExpressionMatch match = lineArgument.match(argument); match.hasMatch()) {
                if (const std::optional<int> line = lineNumber(match.captured(1))) {
                    nextLine = *line;
                    continue;
                }
            }
            if (const QRegularExpressionMatch match = nameWithLine.match(argument); match.hasMatch()) {
                const std::optional<int> line = lineNumber(match.captured(2));
                if (line && open(match.captured(1), *line))
                    continue;
            }
        }
        // After "My" and "Big" this holds "My Big"; "File.txt" is then tried as "My BigFile.txt"
        // and next as "My Big File.txt".
        pending = trimControls(pending + ' ' + argument);
    }
    return files;
}

} // namespace

QStringList rejoinCommandLine(const QStringList &arguments, const IsFile &isFile)
{
    QStringList names;
    // With line numbers off, "+5" or "a.txt:5" that names no file is an ordinary fragment.
    for (const CommandLineFile &file : scan(arguments, isFile, false))
        names.append(file.name);
    return names;
}

QList<CommandLineFile> commandLineFiles(const QStringList &arguments, const IsFile &isFile)
{
    return scan(arguments, isFile, true);
}
