#pragma once

#include "platform/PrintMargins.h"

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QGroupBox;
class QPrinter;
class QRadioButton;
class QSpinBox;

/// Print Setup: the printer every document prints on, its paper, orientation and margins, and
/// the printer's own page settings behind Properties. Works on a copy; OK makes the choices
/// the printer's, Cancel leaves it as it was.
class PrintSetupDialog : public QDialog
{
    Q_OBJECT

public:
    /// The entry for printing to a PDF file, after the print system's printers.
    static inline const QString PdfFileEntry = QStringLiteral("Print to File (PDF)");

    PrintSetupDialog(QPrinter &printer, QWidget *parent = nullptr);

    void accept() override;

private:
    void showPapers();
    /// The pending paper, orientation and margins.
    void showLayout();
    QGroupBox *makeMarginsBox();
    PrintMargins chosenMargins() const;
    void showPrinterProperties();
    bool pdfChosen() const;
    /// Makes `printer` the chosen printer with the pending page layout.
    void applyTo(QPrinter &printer) const;

    QPrinter &m_printer;
    QPageLayout m_layout;
    QComboBox *m_printers;
    QComboBox *m_papers;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    // Left, top, right, bottom.
    QSpinBox *m_margins[4] = {};
};
