#include "Printing.h"

#include "Errors.h"

#include <QPainter>
#include <QPrinter>

#include <cups/cups.h>

#include <memory>

namespace {

QString printerDescription(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat
               ? QStringLiteral("the file \"%1\"").arg(printer.outputFileName())
               : QStringLiteral("the printer \"%1\"").arg(printer.printerName());
}

QString jobFailure(const QPrinter &printer, const QString &title, QString reason)
{
    if (reason.endsWith('.'))
        reason.chop(1);
    return QStringLiteral("The print job \"%1\" could not be sent to %2: %3.")
        .arg(title, printerDescription(printer), reason);
}

class SystemPrintBackend : public PrintBackend
{
public:
    void printJob(QPrinter &printer, const QString &title, const PagePainter &paintPages) override
    {
        const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
        if (toFile ? printer.outputFileName().isEmpty() : printer.printerName().isEmpty())
            throw QuillnoteError(QStringLiteral("The print job \"%1\" could not be printed: "
                                                "there is no printer. Choose one in the Print "
                                                "dialog.")
                                     .arg(title));
        printer.setDocName(title);
        QPainter painter;
        if (!painter.begin(&printer)) {
            const QString reason = toFile ? QStringLiteral("the file cannot be written")
                                          : QStringLiteral("the printer is not available");
            throw QuillnoteError(jobFailure(printer, title, reason));
        }
        paintPages(painter, QRect(0, 0, printer.width(), printer.height()),
                   [&printer] { return printer.newPage(); });
        const bool ended = painter.end();
        if (!ended || printer.printerState() == QPrinter::Error)
            throw QuillnoteError(jobFailure(printer, title, QStringLiteral("printing failed")));
        // Qt hands the finished job to CUPS without looking at the answer; the answer is
        // still the last one CUPS gave on this thread.
        if (!toFile && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
            throw QuillnoteError(jobFailure(printer, title,
                                            QString::fromLocal8Bit(cupsLastErrorString())));
    }
};

SystemPrintBackend systemBackend;
PrintBackend *installed = nullptr;

} // namespace

QPrinter &currentPrinter()
{
    // Made on first use: a QPrinter asks the print system for its printers.
    static const std::unique_ptr<QPrinter> printer =
        std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

PrintBackend &printBackend() { return installed ? *installed : systemBackend; }

void setPrintBackend(PrintBackend *replacement) { installed = replacement; }
