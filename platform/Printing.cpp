#include "Printing.h"

#include "AtomicFile.h"
#include "Errors.h"
#include "PrintMargins.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QScopeGuard>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

bool writesPdfFile(const QPrinter &printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

QString printerDescription(const QPrinter &printer)
{
    return writesPdfFile(printer)
               ? QStringLiteral("the file \"%1\"").arg(printer.outputFileName())
               : QStringLiteral("the printer \"%1\"").arg(printer.printerName());
}

QString jobFailure(const QString &printer, const QString &title, QString reason)
{
    if (reason.endsWith('.'))
        reason.chop(1);
    return QStringLiteral("The print job \"%1\" could not be sent to %2: %3.")
        .arg(title, printer, reason);
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The file a job is painted into before anything is done with it: one of the temporaries of
// safe saving, so a job cut short by a crash or a kill leaves nothing behind.
class JobFile
{
public:
    JobFile(const QString &beside, mode_t mode)
        : m_temporary(AtomicFile::createTemporary(beside, mode)) {}
    ~JobFile() { AtomicFile::discardTemporary(m_temporary); }
    JobFile(const JobFile &) = delete;
    JobFile &operator=(const JobFile &) = delete;

    bool isOpen() const { return m_temporary.fd >= 0; }
    int descriptor() const { return m_temporary.fd; }
    /// The name the job is written to and read from; a file without a name of its own is
    /// reached through the process's descriptors.
    QString path() const
    {
        return m_temporary.name.isEmpty()
                   ? QStringLiteral("/proc/self/fd/%1").arg(m_temporary.fd)
                   : QFile::decodeName(m_temporary.name);
    }
    /// Puts the finished file in place of `target`; the reason when it cannot be.
    QString replace(const QString &target)
    {
        if (::fsync(m_temporary.fd) != 0)
            return systemError(errno);
        const std::optional<AtomicFile::Failure> failure =
            AtomicFile::putInPlace(m_temporary, target);
        return failure ? systemError(failure->error) : QString();
    }

private:
    AtomicFile::Temporary m_temporary;
};

// The print system's own interface, looked up in the library Qt's print support has loaded:
// the program does not link it, so that a start without printing never loads it.
class Cups
{
public:
    struct Option
    {
        char *name;
        char *value;
    };

    Cups()
    {
        m_library = dlopen("libcups.so.2", RTLD_LAZY);
        if (!m_library)
            return;
        m_printFile = reinterpret_cast<decltype(m_printFile)>(dlsym(m_library, "cupsPrintFile"));
        m_lastErrorString =
            reinterpret_cast<decltype(m_lastErrorString)>(dlsym(m_library, "cupsLastErrorString"));
    }

    ~Cups()
    {
        if (m_library)
            dlclose(m_library);
    }

    Cups(const Cups &) = delete;
    Cups &operator=(const Cups &) = delete;

    /// Sends the file as one job; an empty text when the print system took it, else its reason.
    QString printFile(const QString &queue, const QString &file, const QString &title,
                      const QList<std::pair<QByteArray, QByteArray>> &options) const
    {
        if (!m_printFile || !m_lastErrorString)
            return QStringLiteral("the print system cannot be reached");
        std::vector<Option> list;
        list.reserve(size_t(options.size()));
        for (const auto &[name, value] : options)
            list.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
        const int job = m_printFile(queue.toLocal8Bit().constData(),
                                    QFile::encodeName(file).constData(),
                                    title.toLocal8Bit().constData(), int(list.size()),
                                    list.empty() ? nullptr : list.data());
        return job > 0 ? QString() : QString::fromLocal8Bit(m_lastErrorString());
    }

private:
    void *m_library = nullptr;
    int (*m_printFile)(const char *, const char *, const char *, int, Option *) = nullptr;
    const char *(*m_lastErrorString)() = nullptr;
};

// Where Qt's print dialog leaves the options of the print system it does not apply itself
// (pages per sheet, odd or even pages, a page list): name, value, name, value...
const auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The options Qt would send with a job of its own on this printer, copies aside: every
// job here holds one.
QList<std::pair<QByteArray, QByteArray>> queueOptions(QPrinter &printer)
{
    QList<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer.pageLayout();
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    options.emplaceBack("media", layout.pageSize().key().toLocal8Bit());
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplaceBack("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplaceBack("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplaceBack("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplaceBack("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait)
        options.emplaceBack("landscape", "");
    const QStringList more = printer.printEngine()->property(CupsOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < more.size(); i += 2)
        options.emplaceBack(more.at(i).toLocal8Bit(), more.at(i + 1).toLocal8Bit());
    return options;
}

class SystemPrintBackend : public PrintBackend
{
public:
    bool printJob(QPrinter &printer, const QString &title, const PagePainter &paintPages) override
    {
        const bool toFile = writesPdfFile(printer);
        if (toFile ? printer.outputFileName().isEmpty() : printer.printerName().isEmpty())
            throw QuillnoteError(QStringLiteral("The print job \"%1\" could not be printed: "
                                                "there is no printer. Choose one in the Print "
                                                "dialog.")
                                     .arg(title));
        printer.setDocName(title);
        return toFile ? printToFile(printer, title, paintPages)
                      : printToQueue(printer, title, paintPages);
    }

    bool printsToFile(const QPrinter &printer) const override { return writesPdfFile(printer); }

private:
    // A job cut short leaves an existing file as it was and no new one.
    static bool printToFile(QPrinter &printer, const QString &title, const PagePainter &paintPages)
    {
        const QString chosen = printer.outputFileName();
        const QString where = printerDescription(printer);
        const QString target = AtomicFile::finalTarget(chosen);
        struct stat existing {};
        const bool exists = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
        // Left-overs of prints killed midway go, as saving clears its own.
        AtomicFile::removeStaleTemporaries(QFileInfo(target).absolutePath());
        JobFile file(target, 0666);
        if (!file.isOpen()
            || (exists && ::fchmod(file.descriptor(), existing.st_mode & 07777) != 0))
            throw QuillnoteError(
                jobFailure(where, title, QStringLiteral("the file cannot be written")));
        const auto restore = qScopeGuard([&] { printer.setOutputFileName(chosen); });
        printer.setOutputFileName(file.path());
        if (!paint(printer, where, title, paintPages))
            return false;
        if (const QString failure = file.replace(target); !failure.isEmpty())
            throw QuillnoteError(jobFailure(where, title, failure));
        return true;
    }

    // The job is painted into a file of its own and handed to the print system only when it
    // is complete, so that Cancel sends nothing at all.
    static bool printToQueue(QPrinter &printer, const QString &title, const PagePainter &paintPages)
    {
        const QString where = printerDescription(printer);
        JobFile file(QDir::tempPath() + QStringLiteral("/quillnote-print"), 0600);
        if (!file.isOpen())
            throw QuillnoteError(jobFailure(where, title, systemError(errno)));
        const auto restore = qScopeGuard([&] { printer.setOutputFileName(QString()); });
        // A name without ".pdf" keeps the printer's own engine, page sizes and margins, which
        // then writes to the file instead of sending the job.
        printer.setOutputFileName(file.path());
        if (!paint(printer, where, title, paintPages))
            return false;
        // Qt sends the printer's name with its instance; the print system wants the queue.
        const QString queue = printer.printerName().section('/', 0, 0);
        const QString refusal = Cups().printFile(queue, file.path(), title, queueOptions(printer));
        if (!refusal.isEmpty())
            throw QuillnoteError(jobFailure(where, title, refusal));
        return true;
    }

    static bool paint(QPrinter &printer, const QString &where, const QString &title,
                      const PagePainter &paintPages)
    {
        QPainter painter;
        if (!painter.begin(&printer)) {
            const QString reason = writesPdfFile(printer)
                                       ? QStringLiteral("the file cannot be written")
                                       : QStringLiteral("the printer is not available");
            throw QuillnoteError(jobFailure(where, title, reason));
        }
        const bool complete = paintPages(painter, QRect(0, 0, printer.width(), printer.height()),
                                         [&printer] { return printer.newPage(); });
        const bool ended = painter.end();
        if (!ended || printer.printerState() == QPrinter::Error)
            throw QuillnoteError(jobFailure(where, title, QStringLiteral("printing failed")));
        return complete;
    }
};

SystemPrintBackend systemBackend;
PrintBackend *installed = nullptr;

} // namespace

QPrinter &currentPrinter()
{
    // Made on first use: a QPrinter asks the print system for its printers.
    static const std::unique_ptr<QPrinter> printer = [] {
        auto made = std::make_unique<QPrinter>(QPrinter::HighResolution);
        applyPrintMargins(*made, readPrintMargins(appSettings().SettingsFileName));
        return made;
    }();
    return *printer;
}

QList<PlannedJob> planPrintJobs(bool toFile, int copies, const QString &caption)
{
    const auto title = [&caption](int copy) {
        return QString::number(copy) + QStringLiteral(" - ") + caption;
    };
    if (toFile)
        return {{title(1), copies}};
    QList<PlannedJob> jobs;
    for (int copy = 1; copy <= copies; ++copy)
        jobs.append({title(copy), 1});
    return jobs;
}

QString proposedPdfFile(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return QDir::homePath() + QStringLiteral("/Untitled.pdf");
    const QFileInfo document(documentPath);
    // A name that is all suffix (".profile") keeps it.
    const QString base = document.completeBaseName().isEmpty() ? document.fileName()
                                                               : document.completeBaseName();
    QString proposed = document.path() + QLatin1Char('/') + base + QStringLiteral(".pdf");
    if (proposed == documentPath)
        proposed += QStringLiteral(".pdf");
    return proposed;
}

QList<int> printSequence(int pageCount, const PageSelection &pages, int copies)
{
    const int first = qMax(pages.first, 1) - 1;
    const int last = (pages.last > 0 ? qMin(pages.last, pageCount) : pageCount) - 1;
    QList<int> selected;
    for (int page = first; page <= last; ++page)
        selected.append(page);
    if (pages.lastPageFirst)
        std::reverse(selected.begin(), selected.end());
    QList<int> sequence;
    if (pages.collate) {
        for (int copy = 0; copy < copies; ++copy)
            sequence += selected;
    } else {
        for (int page : std::as_const(selected))
            sequence += QList<int>(copies, page);
    }
    return sequence;
}

PrintBackend &printBackend() { return installed ? *installed : systemBackend; }

void setPrintBackend(PrintBackend *replacement) { installed = replacement; }
