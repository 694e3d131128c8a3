#pragma once

#include "platform/Printing.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPrinter;

/// Records print jobs instead of sending them: the title, the printer and its settings at the
/// time, and the text painted on each page. Installed for its lifetime.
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

    void printJob(QPrinter &printer, const QString &title, const PagePainter &paintPages) override;

    QList<Job> jobs;
    /// A message for the job that fails, as the print system's would be; empty: none fails.
    QString failure;
    QStringList titles() const;
};
