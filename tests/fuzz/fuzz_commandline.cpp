// Putting file names back together from a command line: the input's lines up to a NUL name
// the files that exist, the lines after it are the arguments. Only existing files come out,
// each ending in the argument that completed it; an argument that names a file comes out as
// it is, in order; no more names than arguments.

#include "Check.h"

#include "app/CommandLine.h"

#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QStringList files =
        QString::fromUtf8(split < 0 ? bytes : bytes.left(split)).split(u'\n');
    const QStringList arguments =
        split < 0 ? QStringList() : QString::fromUtf8(bytes.mid(split + 1)).split(u'\n');
    const QSet<QString> existing(files.begin(), files.end());
    const auto isFile = [&existing](const QString &name) { return existing.contains(name); };

    const QStringList names = rejoinCommandLine(arguments, isFile);
    FUZZ_CHECK(names.size() <= arguments.size());
    qsizetype next = 0;
    for (const QString &name : names) {
        FUZZ_CHECK(existing.contains(name));
        bool completed = false;
        for (const QString &argument : arguments)
            completed = completed || name.endsWith(argument);
        FUZZ_CHECK(completed);
    }
    for (const QString &argument : arguments) {
        if (!isFile(argument))
            continue;
        const qsizetype at = names.indexOf(argument, next);
        FUZZ_CHECK(at >= 0);
        next = at + 1;
    }
    FUZZ_CHECK(rejoinCommandLine(arguments, isFile) == names);
    return 0;
}
