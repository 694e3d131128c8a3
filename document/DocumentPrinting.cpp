/*
 * Runs the printer setup and the printing of a document on the shared QPrinter that
 * currentPrinter() returns. Both functions change that object in place, so what the setup dialog
 * leaves there applies to the next print. printDocument offers its dialog, turns the answer into a
 * page selection and a list of jobs, and hands both to the editing control, which calls back with
 * its progress.
 */
#include "DocumentPrinting.h"

#include "document/LongOperation.h"
#include "document/MainChildForm.h"
#include "document/TextDocument.h"
#include "editor/TRichEdit98.h"
#include "platform/Errors.h"
#include "platform/PrintMargins.h"
#include "platform/Printing.h"
#include "platform/Prompt.h"
#include "platform/Settings.h"

#include <QLocale>
#include <QPrinter>

void setUpPrinter()
{
    QPrinter &printer = currentPrinter();
    if (prompter().printerSetupDialog(printer))
        writePrintMargins(appSettings().SettingsFileName, printMarginsOf(printer.pageLayout()));
}

void printDocument(TMainChildForm &window, TRichEdit98 &edit, int &copies)
{
    QPrinter &printer = currentPrinter();
    printer.setCopyCount(copies);
    // The dialog offers the whole document again, whatever was printed last time.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    // Cancel leaves the caller's copies as it was.
    if (!prompter().printDialog(printer, proposedPdfFile(window.document()->path())))
        return;
    // Read before the printer's count is set back to 1: with 3 chosen, copies becomes 3 and
    // planPrintJobs receives 3, while the printer itself is told to make one.
    copies = qMax(1, printer.copyCount());
    // The copies are made by the program, as jobs of their own or pages of one file.
    printer.setCopyCount(1);
    PageSelection pages;
    if (printer.printRange() == QPrinter::PageRange) {
        pages.first = printer.fromPage();
        pages.last = printer.toPage();
    }
    pages.collate = printer.collateCopies();
    pages.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    const QList<PlannedJob> jobs =
        planPrintJobs(printBackend().printsToFile(printer), copies, window.caption());

    PrintOutcome outcome;
    {
        // The enclosing block ends the operation before the outcome is judged, so the error below
        // is thrown with the operation already over.
        LongOperation operation(window, QStringLiteral("Printing"),
                                QStringLiteral("Printing \"%1\"...").arg(window.caption()));
        const QLocale locale = QLocale::system();
        outcome = edit.print(printer, jobs, pages, [&](const PrintProgress &step) {
            QString text = QStringLiteral("Laying out the pages of \"%1\"...").arg(window.caption());
            // With sheets at 0 there is no total to name: sheet 3 reads "Printing page 3", and
            // with sheets at 12 "Printing page 3 of 12".
            if (!step.layingOut && step.sheets > 0)
                text = QStringLiteral("Printing page %1 of %2")
                           .arg(locale.toString(step.sheet), locale.toString(step.sheets));
            else if (!step.layingOut)
                text = QStringLiteral("Printing page %1").arg(locale.toString(step.sheet));
            return operation.proceed(step.done, step.total, text);
        });
    }
    if (outcome.result == PrintOutcome::NoPagesInRange) {
        const QString count = outcome.pageCount == 1
                                  ? QStringLiteral("1 page")
                                  : QStringLiteral("%1 pages").arg(outcome.pageCount);
        throw QuillnoteError(QStringLiteral("Nothing was printed: \"%1\" has %2, and the pages "
                                            "chosen begin at page %3.")
                                 .arg(window.caption(), count)
                                 .arg(pages.first));
    }
}
