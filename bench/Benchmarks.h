/*
 * Declares the benchmark bodies by area; nearly every one takes the benchmark::State and the path
 * of the file to measure. The ones for opening, saving and typing time their own work and pass it
 * to SetIterationTime, so they have to be registered with UseManualTime. Some leave results behind
 * for others: a baseline or control run that goes first supplies the number later figures are
 * divided by.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

// Every benchmark of the run, by area; README.md says what each figure means.
namespace bench {

// OpenSaveBench.cpp
void benchBaseline(benchmark::State &state, const QString &path);
void benchResidentMemory(benchmark::State &state, const QString &path);
void benchOpen(benchmark::State &state, const QString &path, const QString &note);
void benchWriteBaseline(benchmark::State &state, const QString &path);
void benchSave(benchmark::State &state, const QString &path);
// Changes the modification time of the file at `path` itself, not of a copy.
void benchTouchCheck(benchmark::State &state, const QString &path);

// SettingsBench.cpp
void benchStoreSettings(benchmark::State &state, qsizetype size);

// KeystrokeBench.cpp
void benchKeystroke(benchmark::State &state, const QString &path);
// Sets XDG_STATE_HOME for the whole process while benchKeystroke runs and unsets it afterwards.
void benchKeystrokeWithoutJournal(benchmark::State &state, const QString &path);
void benchKeystrokeStatus(benchmark::State &state, const QString &path);

// LongLineBench.cpp
void benchLongLineKeystroke(benchmark::State &state, const QString &path);
void benchLongLineScroll(benchmark::State &state, const QString &path);
// Register the `control` run first: the other run gets `control_ms` and `x_control` only when a
// control mean is already stored.
void benchLinkKeystroke(benchmark::State &state, const QString &path, bool control);
void benchFindLinks(benchmark::State &state, const QByteArray &line, bool control);

// SelectionBench.cpp
void benchSelectAll(benchmark::State &state, const QString &path);
void benchSelectAllCopy(benchmark::State &state, const QString &path);
void benchPaste(benchmark::State &state, const QString &path);

// CaseBench.cpp
void benchCaseConversion(benchmark::State &state, const QString &path, bool upper);

// SearchBench.cpp
void benchSearchMissing(benchmark::State &state, const QString &path);
void benchCountText(benchmark::State &state, const QString &path);
void benchProperties(benchmark::State &state, const QString &path);

// ReplaceBench.cpp
void benchReplaceAll(benchmark::State &state, const QString &path);
void benchRegexMissing(benchmark::State &state, const QString &path);
void benchFindPreviousMissing(benchmark::State &state, const QString &path);

// PrintBench.cpp
void benchPrint(benchmark::State &state, const QString &path, double cancelAfter);

// ProcessBench.cpp
void benchProcess(benchmark::State &state, const QString &path, int giveUpSeconds,
                  bool refusable);

// KeyToRepaintBench.cpp
void benchKeyToRepaint(benchmark::State &state, const QString &path);

} // namespace bench
