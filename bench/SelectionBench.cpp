// Selecting the whole 100 MB text, and pasting into it.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace bench {

// Select All with the status bar updated, as the document window does it; the paint of the
// selection that follows (and, on a real X server, claiming the primary selection) is in
// `idle_ms`, up to the moment the program is idle again. `rss_MB` is what the resident set
// grew by then, `peak_MB` the most it grew meanwhile.
void benchSelectAll(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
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

// Select All and Copy, then the clipboard's text read as a program that pastes it reads it
// (in this process Qt hands over the offer itself), until idle. `read_ms` is the reading
// alone; `peak_x_file`, the most the resident set grew meanwhile against the file's size.
void benchSelectAllCopy(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    const qint64 size = QFileInfo(path).size();
    double read = 0;
    double peak = 0;
    for (auto _ : state) {
        document->richEdit()->setSelStart(0);
        settle();
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        document->MainMenu_Markierung_AllesMarkieren_OnClick();
        document->MainMenu_Bearbeiten_Kopieren_OnClick();
        const Clock::time_point asked = Clock::now();
        const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
        const qsizetype got = offered ? offered->data("text/plain;charset=utf-8").size() : 0;
        read += secondsBetween(asked, Clock::now());
        state.SetIterationTime(secondsBetween(start, settle()));
        peak = std::max(peak, memory.peakGrowthMB());
        if (got != document->richEdit()->buffer().byteLength()) {
            state.SkipWithError("the clipboard did not give the whole text");
            break;
        }
        QGuiApplication::clipboard()->clear();
    }
    if (state.iterations() > 0) {
        state.counters["read_ms"] = read / state.iterations() * 1e3;
        state.counters["peak_x_file"] = peak * 1024 * 1024 / double(size);
    }
    closeDocuments();
}

namespace {

// About 1 MB of lines.
QString pastedText()
{
    QString text;
    for (int line = 0; text.size() < 1'000'000; ++line)
        text += QStringLiteral("pasted line %1 of words from the clipboard\n").arg(line);
    return text;
}

} // namespace

// Paste of about 1 MB of lines from the clipboard at the end of the document, to the idle
// program; each paste is undone (unmeasured) before the next.
void benchPaste(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    const QString text = pastedText();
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

} // namespace bench
