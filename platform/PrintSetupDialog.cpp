/*
 * Lets the user pick printer, paper, orientation and margins, and puts them on the caller's
 * printer only at OK. Until then paper and orientation are pending in m_layout, which the widgets'
 * handlers keep current, while the printer's name and the margins live only in their widgets.
 * showLayout carries m_layout into the widgets, and applyTo carries everything to a printer: the
 * caller's at OK, or a temporary one for the properties dialog.
 */
#include "PrintSetupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iterator>

namespace {

// A PDF file takes any paper; these are the ones people print on.
const QPageSize::PageSizeId PdfPapers[] = {
    QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3,
    QPageSize::A5, QPageSize::B5,     QPageSize::Executive, QPageSize::Tabloid,
};

// The margin fields, in the order they are shown.
const struct
{
    const char *name;
    const char *caption;
    int PrintMargins::*margin;
} MarginFields[] = {
    {"LeftMargin", "Le&ft:", &PrintMargins::left},
    {"TopMargin", "&Top:", &PrintMargins::top},
    {"RightMargin", "&Right:", &PrintMargins::right},
    {"BottomMargin", "&Bottom:", &PrintMargins::bottom},
};

} // namespace

// The printer is kept by reference and written in accept, so it must outlive the dialog.
PrintSetupDialog::PrintSetupDialog(QPrinter &printer, QWidget *parent)
    : QDialog(parent), m_printer(printer), m_layout(printer.pageLayout())
{
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(QStringLiteral("Print Setup"));

    m_printers = new QComboBox;
    m_printers->setObjectName(QStringLiteral("PrinterName"));
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    // Has to stay the last entry, because pdfChosen knows it by its position.
    m_printers->addItem(PdfFileEntry);
    // findText gives -1 for a name not in the list, which becomes the first entry; with no
    // printers installed, that is the PDF entry.
    m_printers->setCurrentIndex(printer.outputFormat() == QPrinter::PdfFormat
                                    ? m_printers->count() - 1
                                    : qMax(0, m_printers->findText(printer.printerName())));
    auto *printerRows = new QFormLayout;
    printerRows->addRow(QStringLiteral("&Name:"), m_printers);
    auto *printerBox = new QGroupBox(QStringLiteral("Printer"));
    printerBox->setLayout(printerRows);

    m_papers = new QComboBox;
    m_papers->setObjectName(QStringLiteral("PaperSize"));
    auto *paperRows = new QFormLayout;
    paperRows->addRow(QStringLiteral("Si&ze:"), m_papers);
    auto *paperBox = new QGroupBox(QStringLiteral("Paper"));
    paperBox->setLayout(paperRows);

    m_portrait = new QRadioButton(QStringLiteral("P&ortrait"));
    m_portrait->setObjectName(QStringLiteral("Portrait"));
    m_landscape = new QRadioButton(QStringLiteral("&Landscape"));
    m_landscape->setObjectName(QStringLiteral("Landscape"));
    auto *orientationRows = new QVBoxLayout;
    orientationRows->addWidget(m_portrait);
    orientationRows->addWidget(m_landscape);
    auto *orientationBox = new QGroupBox(QStringLiteral("Orientation"));
    orientationBox->setLayout(orientationRows);

    auto *paperAndOrientation = new QHBoxLayout;
    paperAndOrientation->addWidget(paperBox, 1);
    paperAndOrientation->addWidget(orientationBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton *properties =
        buttons->addButton(QStringLiteral("&Properties..."), QDialogButtonBox::ActionRole);
    properties->setObjectName(QStringLiteral("Properties"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PrintSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(properties, &QPushButton::clicked, this, &PrintSetupDialog::showPrinterProperties);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    layout->addLayout(paperAndOrientation);
    layout->addWidget(makeMarginsBox());
    layout->addWidget(buttons);

    // Fills the widgets before their handlers are connected, so the first filling does not write
    // back into m_layout.
    showLayout();
    connect(m_printers, &QComboBox::currentIndexChanged, this, &PrintSetupDialog::showPapers);
    connect(m_papers, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_layout.setPageSize(m_papers->itemData(index).value<QPageSize>());
    });
    // One connection covers both buttons: they exclude each other within their box, so choosing
    // Landscape toggles Portrait off.
    connect(m_portrait, &QRadioButton::toggled, this, [this](bool portrait) {
        m_layout.setOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    });
}

bool PrintSetupDialog::pdfChosen() const
{
    return m_printers->currentIndex() == m_printers->count() - 1;
}

// The papers of the chosen printer; the pending one stays where that printer has it.
void PrintSetupDialog::showPapers()
{
    QList<QPageSize> papers;
    if (pdfChosen()) {
        for (QPageSize::PageSizeId id : PdfPapers)
            papers.append(QPageSize(id));
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_printers->currentText());
        papers = info.supportedPageSizes();
        // A printer that reports no sizes still offers its default, so the list is not empty when
        // an entry is chosen below.
        if (papers.isEmpty())
            papers.append(info.defaultPageSize());
    }
    const QPageSize pending = m_layout.pageSize();
    int chosen = -1;
    // Without this, clearing the list and adding the first paper would signal a changed index, and
    // the handler would write that passing choice into m_layout.
    const QSignalBlocker quiet(m_papers);
    m_papers->clear();
    for (const QPageSize &paper : std::as_const(papers)) {
        // Compares the sizes rather than the names, so a printer's own name for the same paper
        // still matches. If several match, the last one is chosen.
        if (paper.isEquivalentTo(pending))
            chosen = m_papers->count();
        m_papers->addItem(paper.name(), QVariant::fromValue(paper));
    }
    // With no valid pending paper there is nothing to preserve, so the first of the list is taken.
    if (chosen < 0 && !pending.isValid())
        chosen = 0;
    if (chosen < 0) {
        // A paper this printer does not list stays offered, so that nothing changes unasked.
        chosen = m_papers->count();
        m_papers->addItem(pending.name(), QVariant::fromValue(pending));
    }
    m_papers->setCurrentIndex(chosen);
    // Signals are blocked here, so the handler did not run; the printer's own entry for the paper
    // has to be stored by hand.
    m_layout.setPageSize(m_papers->currentData().value<QPageSize>());
}

QGroupBox *PrintSetupDialog::makeMarginsBox()
{
    auto *rows = new QFormLayout;
    for (std::size_t i = 0; i < std::size(MarginFields); ++i) {
        // The index ties a box to its row in MarginFields; chosenMargins and showLayout rely on
        // the same order.
        m_margins[i] = new QSpinBox;
        m_margins[i]->setObjectName(QString::fromLatin1(MarginFields[i].name));
        // The range knows nothing of the printer: a 0 may be entered here and is raised to the
        // printer's minimum in applyTo.
        m_margins[i]->setRange(0, 999);
        m_margins[i]->setSuffix(QStringLiteral(" mm"));
        rows->addRow(QString::fromLatin1(MarginFields[i].caption), m_margins[i]);
    }
    auto *box = new QGroupBox(QStringLiteral("Margins"));
    box->setLayout(rows);
    return box;
}

PrintMargins PrintSetupDialog::chosenMargins() const
{
    PrintMargins chosen;
    for (std::size_t i = 0; i < std::size(MarginFields); ++i)
        chosen.*MarginFields[i].margin = m_margins[i]->value();
    return chosen;
}

void PrintSetupDialog::showLayout()
{
    showPapers();
    (m_layout.orientation() == QPageLayout::Portrait ? m_portrait : m_landscape)->setChecked(true);
    // The boxes hold whole millimetres, so a layout margin of 12.7 shows as 13, and 13 is what
    // applyTo later uses.
    const PrintMargins shown = printMarginsOf(m_layout);
    for (std::size_t i = 0; i < std::size(MarginFields); ++i)
        m_margins[i]->setValue(shown.*MarginFields[i].margin);
}

void PrintSetupDialog::applyTo(QPrinter &printer) const
{
    // The printer comes first and the margins last, because they are bounded by the minimum
    // margins of the layout then on the printer. Naming a valid printer also takes a QPrinter set
    // to PDF back to native output.
    if (pdfChosen())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(m_printers->currentText());
    printer.setPageLayout(m_layout);
    // No nearer the edge than the printer chosen can print.
    applyPrintMargins(printer, chosenMargins());
}

// The printer's own page settings (margins and the like), on a copy until OK here.
void PrintSetupDialog::showPrinterProperties()
{
    QPrinter chosen(QPrinter::HighResolution);
    // Starts the properties from what is chosen so far, not from the caller's printer, which stays
    // untouched.
    applyTo(chosen);
    QPageSetupDialog properties(&chosen, this);
    if (properties.exec() != QDialog::Accepted)
        return;
    // Only the page layout is taken over, and showLayout then refreshes papers, orientation and
    // margins from it. After a cancel, neither m_layout nor the widgets change.
    m_layout = chosen.pageLayout();
    showLayout();
}

void PrintSetupDialog::accept()
{
    // Applied before the dialog closes, so the printer is ready when the caller sees the accepted
    // result. Cancel goes straight to reject and leaves it as it was.
    applyTo(m_printer);
    QDialog::accept();
}
