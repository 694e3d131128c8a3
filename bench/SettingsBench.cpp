// The frame's close storing its keys into a large settings file.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"

#include <QFile>

namespace bench {

namespace {

// A settings file of about `size` bytes: the program's own keys first, then sections of
// another program sharing the file, as a settings file kept for years may hold.
QByteArray largeSettings(qsizetype size)
{
    QByteArray bytes = "[General]\nStartWithNewDoc=0\n";
    bytes.reserve(size + 1024);
    for (int section = 0; bytes.size() < size; ++section) {
        bytes += "\n[Other program " + QByteArray::number(section) + "]\n";
        for (int key = 0; key < 20; ++key)
            bytes += "Key" + QByteArray::number(key) + "=" + QByteArray(40, 'v') + "\n";
    }
    return bytes;
}

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

void benchStoreSettings(benchmark::State &state, qsizetype size)
{
    const QString path = setup->work + QStringLiteral("/Quillnote.ini");
    const QByteArray small = fileBytes(path);
    const QByteArray large = largeSettings(size);
    std::vector<double> writes;
    double total = 0;
    for (auto _ : state) {
        writes.push_back(writeAndSync(path, large));
        if (writes.back() < 0 || !putFile(path, large)) {
            state.SkipWithError("the large settings file could not be written");
            break;
        }
        const Clock::time_point start = Clock::now();
        frame->OnClose();
        const double seconds = secondsBetween(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
        // A close that wrote nothing would be quick for nothing.
        if (QFile(path).size() <= large.size()) {
            state.SkipWithError("the close stored no keys");
            break;
        }
    }
    if (!putFile(path, small))
        state.SkipWithError("the small settings file could not be put back");
    if (state.iterations() > 0 && !writes.empty()) {
        state.counters["write_ms"] = median(writes) * 1e3;
        state.counters["x_write"] = total / state.iterations() / median(writes);
    }
}

} // namespace bench
