#include "CommandLine.h"

namespace {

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

} // namespace

QStringList rejoinCommandLine(const QStringList &arguments,
                              const std::function<bool(const QString &)> &isFile)
{
    QStringList names;
    QString pending;
    for (const QString &argument : arguments) {
        if (isFile(argument)) {
            names.append(argument);
            continue;
        }
        bool joined = false;
        for (const QString &gap : {QString(), QStringLiteral(" "), QStringLiteral("  ")}) {
            const QString candidate = pending + gap + argument;
            if (isFile(candidate)) {
                names.append(candidate);
                pending.clear();
                joined = true;
                break;
            }
        }
        if (!joined)
            pending = trimControls(pending + ' ' + argument);
    }
    return names;
}
