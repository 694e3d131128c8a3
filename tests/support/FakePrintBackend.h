#pragma once

#include "platform/Printing.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPrinter;

/// Records print jobs instead of sending them: the title, the printer and its settings at the
/// time, and the text painted on each page. A job whose painting stopped early is dropped, as
/// the print system's backend drops it, and only its title is kept. Installed for its
/// lifetime.
class FakePrintBackend : public PrintBackend
{
public:
    struct Job
    {
        QString title;
        QPrinter *printer = nullptr;
        QString printerName;
        QString outputFileName;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        int copyCount = 0;
        /// Per page, the text of each row painted, rows in painting order.
        QList<QStringList> pages;
        /// All rows of all pages.
        QStringList rows() const;
    };

    FakePrintBackend() { setPrintBackend(this); }
    ~FakePrintBackend() override { setPrintBackend(nullptr); }

    bool printJob(QPrinter &printer, const QString &title, const PagePainter &paintPages) override;
    bool printsToFile(const QPrinter &) const override { return toFile; }

    /// Whether the printer counts as a file, whatever it is set to: a print queue by default.
    bool toFile = false;
    QList<Job> jobs;
    /// The titles of the jobs dropped because their painting stopped.
    QStringList dropped;
    /// A message for the job that fails, as the print system's would be; empty: none fails.
    QString failure;
    QStringList titles() const;
};
