#include "Printing.h"

#include "Errors.h"

#include <QPainter>
#include <QPrinter>

#include <dlfcn.h>

#include <memory>
#include <optional>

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

// CUPS's answer to the last request this thread made, when it failed: Qt hands a finished job
// to CUPS without looking at the answer. Qt's print support loads the CUPS library itself;
// the program does not link it, so that a start without printing never loads it.
std::optional<QString> cupsRefusal()
{
    void *cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return std::nullopt;
    const auto lastError = reinterpret_cast<int (*)()>(dlsym(cups, "cupsLastError"));
    const auto lastErrorString =
        reinterpret_cast<const char *(*)()>(dlsym(cups, "cupsLastErrorString"));
    std::optional<QString> refusal;
    // IPP status codes above 0x00ff are not successful ones.
    if (lastError && lastErrorString && lastError() > 0x00ff)
        refusal = QString::fromLocal8Bit(lastErrorString());
    dlclose(cups);
    return refusal;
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
        if (toFile)
            return;
        if (const std::optional<QString> refusal = cupsRefusal())
            throw QuillnoteError(jobFailure(printer, title, *refusal));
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
