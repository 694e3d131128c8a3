// Replace All on the 100 MB text and its Undo, a regular expression that is nowhere, and
// Find Previous against Find Next.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "document/DocumentSearch.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <QCryptographicHash>

#include <cmath>

namespace bench {

namespace {

// A piece of many words of the generated text: 1.53 million hits in text-100MB.
const QString ReplacedText = QStringLiteral("re");
const QString Replacement = QStringLiteral("Re:");

QByteArray hashOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

void setSearch(TMainChildForm *document, const QString &text, bool regex)
{
    SearchRequest &search = document->search().lastSearch();
    search = SearchRequest();
    search.text = text;
    search.matchCase = true;
    search.regularExpression = regex;
    search.replacement = Replacement;
}

// One search to the box at the end (or the start) of the text, answered with Cancel.
double timeMissing(benchmark::State &state, TMainChildForm *document, bool backward)
{
    TRichEdit98 *edit = document->richEdit();
    edit->setSelStart(backward ? edit->buffer().length() : 0);
    const Clock::time_point start = Clock::now();
    if (backward)
        document->MainMenu_Suchen_Zuruecksuchen_OnClick();
    else
        document->MainMenu_Suchen_Weitersuchen_OnClick();
    const double seconds = secondsBetween(start, Clock::now());
    if (!recordingPrompter->takeQuestion().startsWith(QStringLiteral("Typed text not found.")))
        state.SkipWithError("the box at the end of the text was not reached");
    return seconds;
}

} // namespace

// Replace All of a piece of words with 1.5 million hits, from the command to the idle
// program, the count message included; `peak_MB` and `rss_MB` what the resident set grew
// by at most and after, `x_file` the peak against the file; then Undo, which must give the
// file's bytes back: `undo_ms`, `undo_rss_MB`.
void benchReplaceAll(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    setSearch(document, ReplacedText, false);
    const QByteArray original = hashOf(edit->buffer().textView());
    double total = 0, undo = 0, peak = 0, after = 0, afterUndo = 0;
    for (auto _ : state) {
        edit->setSelStart(0);
        settle();
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        document->ReplaceDialog_OnReplaceAll();
        const double seconds = secondsBetween(start, settle());
        const QString told = recordingPrompter->takeQuestion();
        peak = std::max(peak, memory.peakGrowthMB());
        after = std::max(after, memory.growthMB());
        if (!told.endsWith(QStringLiteral(" occurrences replaced.")) || !edit->canUndo()) {
            state.SkipWithError(qPrintable("no Replace All step: " + told));
            break;
        }
        state.SetLabel(told.section(QLatin1Char(':'), 1).trimmed().toStdString());
        state.SetIterationTime(seconds);
        total += seconds;
        const Clock::time_point undoStart = Clock::now();
        document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
        undo += secondsBetween(undoStart, settle());
        afterUndo = std::max(afterUndo, memory.growthMB());
        if (hashOf(edit->buffer().textView()) != original || edit->isModified()) {
            state.SkipWithError("Undo did not bring the file's bytes back");
            break;
        }
    }
    if (state.iterations() > 0) {
        state.counters["peak_MB"] = peak;
        state.counters["rss_MB"] = after;
        state.counters["x_file"] = peak * 1024 * 1024 / double(fileSize(path));
        state.counters["undo_ms"] = undo / state.iterations() * 1e3;
        state.counters["undo_rss_MB"] = afterUndo;
        setBaselineCounters(state, path, total / state.iterations());
    }
    closeDocuments();
}

// Search Again for a regular expression that is nowhere: the whole text, window after
// window, to the box at its end.
void benchRegexMissing(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    setSearch(document, QStringLiteral("\\bqq[0-9]+zz\\b"), true);
    timeEachIteration(state, path, [&] { return timeMissing(state, document, false); });
    closeDocuments();
}

// Find Previous of a text that is nowhere, from the end to the box at the start, each run
// beside a Find Next of the same text: `next_ms`, and `x_next` the one against the other.
void benchFindPreviousMissing(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    setSearch(document, QStringLiteral("no such words here"), false);
    double previous = 0, next = 0;
    for (auto _ : state) {
        next += timeMissing(state, document, false);
        const double seconds = timeMissing(state, document, true);
        state.SetIterationTime(seconds);
        previous += seconds;
    }
    if (state.iterations() > 0) {
        state.counters["next_ms"] = next / state.iterations() * 1e3;
        state.counters["x_next"] = previous / next;
        setBaselineCounters(state, path, previous / state.iterations());
    }
    closeDocuments();
}

} // namespace bench
