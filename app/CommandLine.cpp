#include "CommandLine.h"

#include "platform/FileName.h"

#include <QRegularExpression>

#include <climits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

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

// A name of more bytes than this names no file.
constexpr qsizetype longestPath = PATH_MAX - 1;

qsizetype encodedSize(const QString &name)
{
    return fileNameBytes(name).size();
}

// The fragments carried since the last name they completed, joined at single blanks. Once
// they are longer than a path, no name they begin can be a file, whatever follows, so they
// are no longer kept: the work per argument stays bounded by its own length.
class Fragments
{
public:
    void add(const QString &argument)
    {
        if (m_overlong)
            return;
        const QString joined = trimControls(m_text + QLatin1Char(' ') + argument);
        m_bytes = encodedSize(joined);
        m_overlong = m_bytes > longestPath;
        m_text = m_overlong ? QString() : joined;
    }

    // The fragments, `gap` and `name` (of `nameBytes` bytes) as one name; nothing when that
    // would be longer than a path.
    std::optional<QString> joinedTo(QLatin1StringView gap, const QString &name,
                                    qsizetype nameBytes) const
    {
        if (m_overlong || m_bytes + gap.size() + nameBytes > longestPath)
            return std::nullopt;
        return m_text + gap + name;
    }

    void clear() { *this = Fragments(); }

private:
    QString m_text;
    qsizetype m_bytes = 0;
    bool m_overlong = false;
};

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
    Fragments pending;
    int nextLine = 0;
    // The name alone, then completing the fragments before it.
    const auto open = [&](const QString &name, int line) {
        if (isFile(name)) {
            files.append({name, line ? line : nextLine});
            nextLine = 0;
            return true;
        }
        const qsizetype bytes = encodedSize(name);
        for (const QLatin1StringView gap : {""_L1, " "_L1, "  "_L1}) {
            const std::optional<QString> candidate = pending.joinedTo(gap, name, bytes);
            if (candidate && isFile(*candidate)) {
                files.append({*candidate, line ? line : nextLine});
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
        pending.add(argument);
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
