#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

/// The printer every document prints on. There is one for the whole program, so a printer
/// chosen or set up in any window is the one every later job uses. It starts with the
/// margins of the settings file.
QPrinter &currentPrinter();

/// One print job of a Print command: its title and how many copies of the pages it holds.
struct PlannedJob
{
    QString title;
    int copies = 1;
    bool operator==(const PlannedJob &) const = default;
};

/// The jobs that print `copies` copies of the document captioned `caption`. On a printer every
/// copy is a job of its own, titled with its number ("2 - letter.txt"), so that the copies
/// come out in order. A file holds one job only (a second would replace the first), so there
/// the one job, titled as the first copy, holds all the copies.
QList<PlannedJob> planPrintJobs(bool toFile, int copies, const QString &caption);

/// The PDF file a print of the document whose file is `documentPath` proposes: its own name
/// with ".pdf" in its folder, never the document's file itself; for a document that was
/// never saved (an empty path), "Untitled.pdf" in the home folder.
QString proposedPdfFile(const QString &documentPath);

/// Which pages of a document a print job holds, in which order, and how the copies of a job
/// that holds several follow each other.
struct PageSelection
{
    /// Pages `first` to `last`, counted from 1; a `last` of 0 runs to the end.
    int first = 1;
    int last = 0;
    /// Collated: one whole copy after the other; else every page as often as there are
    /// copies before the next page.
    bool collate = true;
    bool lastPageFirst = false;
};

/// The pages a job prints, as indexes from 0 into the `pageCount` pages of a document: the
/// selected ones that exist, in their order, and `copies` times over. Empty when no selected
/// page exists.
QList<int> printSequence(int pageCount, const PageSelection &pages, int copies);

/// Paints the pages of one job onto painter within pageArea (device pixels): the first page
/// at once, and each further one after newPage() has returned true. Returns false when it
/// stopped before the end (the user cancelled): the job is then dropped.
using PagePainter = std::function<bool(QPainter &painter, const QRect &pageArea,
                                       const std::function<bool()> &newPage)>;

/// Sends print jobs to the print system; tests install one that records them.
class PrintBackend
{
public:
    virtual ~PrintBackend() = default;
    /// Prints one job titled title on printer, its pages painted by paintPages. Returns
    /// false when paintPages stopped early: nothing then reaches the printer, and a file being
    /// printed to is left as it was. Throws QuillnoteError, naming the job and the printer,
    /// when the print system cannot take the job.
    virtual bool printJob(QPrinter &printer, const QString &title,
                          const PagePainter &paintPages) = 0;
    /// True when printer writes a file rather than sending jobs to a print queue.
    virtual bool printsToFile(const QPrinter &printer) const = 0;
};

/// The backend in use: the one installed by setPrintBackend, else the print system's.
PrintBackend &printBackend();
/// Installs a backend (not owned); nullptr goes back to the print system.
void setPrintBackend(PrintBackend *replacement);
