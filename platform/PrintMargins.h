#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>

class QPrinter;

/// The margins of every printed page: whole millimetres from the paper's edges, as Print
/// Setup shows them and the settings file keeps them in [Print].
struct PrintMargins
{
    int left = 20;
    int top = 20;
    int right = 20;
    int bottom = 20;
    bool operator==(const PrintMargins &) const = default;
};

/// [Print] LeftMargin, TopMargin, RightMargin and BottomMargin of the settings file; a value
/// that is missing, not a number or negative is the default.
PrintMargins readPrintMargins(const QString &settingsFile);
/// Writes the four keys in one replace of the file; a refused write throws as Profile's do.
void writePrintMargins(const QString &settingsFile, const PrintMargins &margins);

/// The layout with these margins, each at least what the printer cannot print on (the
/// layout's minimum margins) and at most what leaves room for the text.
QPageLayout withPrintMargins(QPageLayout layout, const PrintMargins &margins);
/// The layout's margins, rounded to whole millimetres.
PrintMargins printMarginsOf(const QPageLayout &layout);
/// Puts the margins on the printer's page as withPrintMargins does.
void applyPrintMargins(QPrinter &printer, const PrintMargins &margins);
