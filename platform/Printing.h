#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

/// The printer every document prints on. There is one for the whole program, so a printer
/// chosen or set up in any window is the one every later job uses.
QPrinter &currentPrinter();

/// Paints the pages of one job onto painter within pageArea (device pixels): the first page
/// at once, and each further one after newPage() has returned true.
using PagePainter = std::function<void(QPainter &painter, const QRect &pageArea,
                                       const std::function<bool()> &newPage)>;

/// Sends print jobs to the print system; tests install one that records them.
class PrintBackend
{
public:
    virtual ~PrintBackend() = default;
    /// Prints one job titled title on printer, its pages painted by paintPages. Throws
    /// QuillnoteError, naming the job and the printer, when the print system cannot take it.
    virtual void printJob(QPrinter &printer, const QString &title,
                          const PagePainter &paintPages) = 0;
};

/// The backend in use: the one installed by setPrintBackend, else the print system's.
PrintBackend &printBackend();
/// Installs a backend (not owned); nullptr goes back to the print system.
void setPrintBackend(PrintBackend *replacement);
