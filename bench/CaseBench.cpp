// Upper Case and Lower Case on the whole 100 MB text, and their Undo.

#include "Benchmarks.h"
#include "Session.h"

#include "app/MainForm.h"
#include "document/MainChildForm.h"
#include "editor/EditorBuffer.h"
#include "editor/TRichEdit98.h"

#include <cmath>

namespace bench {

namespace {

struct Conversions
{
    double total = 0;
    double undo = 0;
    double peak = 0;
    double afterUndo = 0;
    bool undoable = true;
};

// Undoes the conversion just timed; false when that did not bring the text back.
bool timeUndo(TMainChildForm *document, int length, const MemoryWatch &memory,
              Conversions &figures)
{
    TRichEdit98 *edit = document->richEdit();
    const Clock::time_point undoStart = Clock::now();
    document->MainMenu_Bearbeiten_Rueckgaengig_OnClick();
    figures.undo += secondsBetween(undoStart, settle());
    figures.afterUndo = std::max(figures.afterUndo, memory.growthMB());
    return !edit->isModified() && edit->buffer().length() == length;
}

} // namespace

// Upper Case (or Lower Case) on the whole text, from the command to the idle program, the
// busy pointer and the repaint included; then Undo, which must bring the text and the
// memory back. `peak_MB`: the most the resident set grew during the conversion; `undo_ms`
// and `undo_rss_MB`: the undo, and the resident set after it against before the conversion.
void benchCaseConversion(benchmark::State &state, const QString &path, bool upper)
{
    if (!openAlone(state, path))
        return;
    TMainChildForm *document = frame->activeDocument();
    TRichEdit98 *edit = document->richEdit();
    const int length = edit->buffer().length();
    Conversions figures;
    for (auto _ : state) {
        document->MainMenu_Markierung_AllesMarkieren_OnClick();
        settle();
        const MemoryWatch memory;
        const Clock::time_point start = Clock::now();
        if (upper)
            document->MainMenu_Markierung_InGrobuchstabenUmwandeln_OnClick();
        else
            document->MainMenu_Markierung_InKleinbuchstabenUmwandeln_OnClick();
        const double seconds = secondsBetween(start, settle());
        figures.peak = std::max(figures.peak, memory.peakGrowthMB());
        if (edit->selLength() != length) {
            state.SkipWithError("the converted text is not all selected");
            break;
        }
        state.SetIterationTime(seconds);
        figures.total += seconds;
        // A conversion that cannot be undone is still timed.
        if (!edit->canUndo()) {
            figures.undoable = false;
            state.SetLabel("no undo step");
            continue;
        }
        if (!timeUndo(document, length, memory, figures)) {
            state.SkipWithError("Undo did not bring the text back");
            break;
        }
    }
    if (state.iterations() > 0) {
        state.counters["peak_MB"] = figures.peak;
        // Without an undo step there is nothing to measure after: no figure, no budget met.
        state.counters["undo_ms"] = figures.undoable ? figures.undo / state.iterations() * 1e3 : NAN;
        state.counters["undo_rss_MB"] = figures.undoable ? figures.afterUndo : NAN;
        setBaselineCounters(state, path, figures.total / state.iterations());
    }
    closeDocuments();
}

} // namespace bench
