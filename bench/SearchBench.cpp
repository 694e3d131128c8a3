// Passes over the whole 100 MB text: a search for a missing text, and the counts of the
// Properties dialog.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "dialogs/FindDialog.h"
#include "dialogs/StatisticsForm.h"
#include "text/TextStatistics.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

namespace bench {

// Search Again for a text that is not there: one whole pass to the end-of-document box,
// which the recording prompter answers with Cancel.
void benchSearchMissing(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    document->MainMenu_Suchen_Suchen_OnClick();
    document->findDialog()->setFindText(QStringLiteral("no such words here"));
    double total = 0;
    for (auto _ : state) {
        document->richEdit()->setSelStart(0);
        const Clock::time_point start = Clock::now();
        document->MainMenu_Suchen_Weitersuchen_OnClick();
        const double seconds = secondsBetween(start, Clock::now());
        if (!recordingPrompter->takeQuestion().startsWith(QStringLiteral("Typed text not found."))) {
            state.SkipWithError("the end-of-document box was not reached");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (state.iterations() > 0)
        setBaselineCounters(state, path, total / state.iterations());
    closeDocuments();
}

// The counts of the Properties dialog over the whole text.
void benchCountText(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TRichEdit98 *edit = frame->activeDocument()->richEdit();
    timeEachIteration(state, path, [edit] {
        const Clock::time_point start = Clock::now();
        const TextCounts counts = countText(edit->buffer().textView(), edit->buffer().literalBreaks());
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(edit->lineCount());
        return secondsBetween(start, Clock::now());
    });
    closeDocuments();
}

// The Properties dialog of the document filled, the counts included, as the user opens it.
void benchProperties(benchmark::State &state, const QString &path)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    timeEachIteration(state, path, [document] {
        TStatisticsForm dialog(document, document->properties());
        dialog.show();
        const Clock::time_point start = Clock::now();
        dialog.OnActivate();
        return secondsBetween(start, Clock::now());
    });
    closeDocuments();
}

} // namespace bench
