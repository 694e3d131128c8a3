#include "StatisticsForm.h"

#include "text/TextStatistics.h"
#include "platform/Contrast.h"
#include "platform/FileName.h"
#include "platform/Globals.h"
#include "platform/Prompt.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QSize ClientSize(299, 281);
// The counting shows its progress and sees Cancel between pieces of this size.
constexpr qsizetype CountPiece = 8 * 1024 * 1024;

// A sheet with a folded corner and a few written lines, and a pencil across it.
QPixmap pageWithPencil()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half coordinates centre a pen of width 1 on whole pixels, so the straight edges stay
    // sharp under antialiasing: a line at 4.5 covers exactly 4 to 5.
    const QPolygonF sheet{{4.5, 1.5}, {19.5, 1.5}, {25.5, 7.5}, {25.5, 30.5}, {4.5, 30.5}};
    // The sheet's border stands out from the dialog's background, whatever the palette.
    const QColor background = QGuiApplication::palette().color(QPalette::Window);
    painter.setPen(QPen(readableColour(QColor(90, 90, 90), background, PictureContrast), 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.setBrush(QColor(210, 210, 210));
    painter.drawPolygon(QPolygonF{{19.5, 1.5}, {19.5, 7.5}, {25.5, 7.5}});

    painter.setPen(QPen(QColor(40, 60, 150), 1));
    const int lineEnds[] = {18, 22, 20, 22, 14, 19};
    for (int row = 0; row < 6; ++row) {
        // The six lines run from y 10.5 to 25.5, below the fold and above the sheet's lower edge
        // at 30.5.
        const qreal y = 10.5 + row * 3;
        painter.drawLine(QPointF(7.5, y), QPointF(lineEnds[row] + 0.5, y));
    }

    // The pencil lies along the diagonal, its point towards the lower left.
    painter.translate(22, 21);
    // From here on the coordinates are the pencil's own, with y running towards its point. The
    // point (0, 9) lands near (15.6, 27.4) in the picture and the far end (0, -14) near (31.9,
    // 11.1), just inside the 32 pixels.
    painter.rotate(45);
    painter.setPen(QPen(QColor(60, 50, 20), 0.8));
    painter.setBrush(QColor(245, 200, 40));
    painter.drawRect(QRectF(-2.5, -11, 5, 14));
    painter.setBrush(QColor(235, 140, 150));
    painter.drawRect(QRectF(-2.5, -14, 5, 3));
    painter.setBrush(QColor(230, 195, 150));
    QPainterPath tip;
    tip.moveTo(-2.5, 3);
    tip.lineTo(2.5, 3);
    tip.lineTo(0, 9);
    tip.closeSubpath();
    painter.drawPath(tip);
    painter.setBrush(QColor(40, 40, 40));
    // The dark point has to stay inside the tip: at y 6.8 the tip's half width is 2.5 * 2.2 / 6,
    // about 0.92, so 0.9 fits.
    painter.drawPolygon(QPolygonF{{-0.9, 6.8}, {0.9, 6.8}, {0, 9}});
    return picture;
}

QLabel *valueLabel(const char *name)
{
    // The same "?" that showFileFacts writes for an unknown value, so a field reads alike before
    // the first fill and without a file.
    auto *label = new QLabel(QStringLiteral("?"));
    label->setObjectName(QLatin1String(name));
    // A path is data: "<b>" in a file name is no markup.
    label->setTextFormat(Qt::PlainText);
    // Blue as the palette's link colour is, in a shade that stands out from its background.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText,
                     readableColour(colours.color(QPalette::Link), colours.color(QPalette::Window),
                                    TextContrast));
    label->setPalette(colours);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A page on the window's own colour, which the values' colour is chosen to stand out from;
// a style may draw the pages' frame in a shade of its own.
QWidget *tabSheet(const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    page->setBackgroundRole(QPalette::Window);
    // The background role has no effect on a plain child widget unless it also fills its
    // background.
    page->setAutoFillBackground(true);
    return page;
}

QLabel *pathLabel(const char *name, int width)
{
    QLabel *label = valueLabel(name);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    // The dialog's size is fixed while this label still holds "?", so room for a wrapped path has
    // to be reserved now; the fixed width likewise keeps a long path from asking for more space.
    label->setMinimumHeight(39);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A page: the icon with "Path:" and the path beside it, a line, then caption and value rows.
QGridLayout *pageLayout(QWidget *page, QLabel *image, QLabel *path)
{
    image->setFixedSize(32, 32);
    auto *pathBox = new QVBoxLayout;
    pathBox->addWidget(new QLabel(QStringLiteral("Path:")));
    pathBox->addWidget(path);
    auto *header = new QHBoxLayout;
    header->addWidget(image, 0, Qt::AlignTop);
    header->addSpacing(8);
    header->addLayout(pathBox);
    header->addStretch();

    auto *rows = new QGridLayout;
    rows->setColumnStretch(1, 1);
    // Passing the page installs the layout there, and the page takes over the labels and the
    // nested layouts. The grid returned is still without rows and belongs to the page, so callers
    // only add to it.
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(header);
    layout->addWidget(separator());
    layout->addLayout(rows);
    // Takes up the spare height, so that the rows stay together at the top of the page.
    layout->addStretch();
    return rows;
}

void addRow(QGridLayout *rows, const QString &caption, QLabel *value)
{
    // Read once before adding, because placing the caption in this row already raises the count.
    // Rows appear in the order of the calls.
    const int row = rows->rowCount();
    rows->addWidget(new QLabel(caption), row, 0);
    rows->addWidget(value, row, 1);
}

// The counts follow the user's locale, grouped even where the locale would leave them bare.
QString localeNumber(qint64 n)
{
    QLocale locale = QLocale::system();
    // Clears this one option and keeps the locale's others; the change is made to a local copy.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

} // namespace

FileFacts fileFacts(const QString &path)
{
    FileFacts facts;
    struct statx info {};
    // By the name's own bytes; the birth time where the file system keeps one.
    if (path.isEmpty()
        || ::statx(AT_FDCWD, fileNameBytes(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME,
                   &info)
               != 0)
        return facts;
    const auto time = [](const struct statx_timestamp &stamp) {
        return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000,
                                              Qt::UTC);
    };
    facts.exists = true;
    facts.size = qint64(info.stx_size);
    if (namePart(path).startsWith(QLatin1Char('.')))
        facts.attributes += QStringLiteral("Hidden ");
    if (!(info.stx_mode & S_IWUSR))
        facts.attributes += QStringLiteral("Read only ");
    if (info.stx_mask & STATX_BTIME)
        facts.created = time(info.stx_btime);
    facts.modified = time(info.stx_mtime);
    facts.accessed = time(info.stx_atime);
    return facts;
}

QString FormatFileTime(const QDateTime &time)
{
    if (!time.isValid())
        return QStringLiteral("?");
    // The conversion comes before the split into date and time, as it can change the day: 0:30 on
    // 1 March 2001 in a zone one hour ahead of UTC gives "28.2.2001 23:30:0".
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year())
        .arg(clock.hour())
        .arg(clock.minute())
        .arg(clock.second());
}

QString fileSizeText(qint64 size)
{
    return FormatThousands(size) + QStringLiteral(" Bytes.");
}

TStatisticsForm::TStatisticsForm(QWidget *parent, const PropertiesSource &document)
    : QDialog(parent), m_document(document)
{
    m_busy.emplace();
    setObjectName(QStringLiteral("TStatisticsForm"));
    setWindowTitle(QStringLiteral("Properties"));

    auto *pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->addTab(generalPage(), QStringLiteral("General"));
    pages->addTab(statisticsPage(), QStringLiteral("Statistics"));
    pages->setCurrentIndex(0);

    // Default and cancel button at once: Enter and Escape both close.
    auto *ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("Button_Ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(ClientSize));
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    move(screen->availableGeometry().center() - rect().center());
    ok->setFocus();
}

QWidget *TStatisticsForm::generalPage()
{
    m_image1 = new QLabel;
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setPixmap(pageWithPencil());
    m_path = pathLabel("Label_Dateiname", 223);
    m_size = valueLabel("Label_DateiGroesse");
    m_attributes = valueLabel("Label_DateiAttribute");
    m_encoding = valueLabel("Label_Zeichensatz");
    m_lineBreaks = valueLabel("Label_Zeilenumbrueche");
    m_created = valueLabel("Label_Erstellungszeit");
    m_modified = valueLabel("Label_ZuletztGespeichert");
    m_accessed = valueLabel("Label_LetzterZugriff");
    auto *general = tabSheet("TabSheet1");
    QGridLayout *generalRows = pageLayout(general, m_image1, m_path);
    addRow(generalRows, QStringLiteral("Size:"), m_size);
    addRow(generalRows, QStringLiteral("Attributes:"), m_attributes);
    addRow(generalRows, QStringLiteral("Encoding:"), m_encoding);
    addRow(generalRows, QStringLiteral("Line breaks:"), m_lineBreaks);
    generalRows->addWidget(separator(), generalRows->rowCount(), 0, 1, 2);
    addRow(generalRows, QStringLiteral("Created:"), m_created);
    addRow(generalRows, QStringLiteral("Modified:"), m_modified);
    addRow(generalRows, QStringLiteral("Accessed:"), m_accessed);
    return general;
}

QWidget *TStatisticsForm::statisticsPage()
{
    m_image2 = new QLabel;
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_statisticsPath = pathLabel("FileNameLabel", 228);
    m_lines = valueLabel("Label_Zeilenanzahl");
    m_words = valueLabel("Label_Wortanzahl");
    m_spaces = valueLabel("Label_AnzahlLeerzeichen");
    m_characters = valueLabel("Label_Zeichenanzahl");
    auto *statistics = tabSheet("TabSheet2");
    QGridLayout *statisticsRows = pageLayout(statistics, m_image2, m_statisticsPath);
    addRow(statisticsRows, QStringLiteral("Line count:"), m_lines);
    addRow(statisticsRows, QStringLiteral("Word count: (approx.)"), m_words);
    addRow(statisticsRows, QStringLiteral("Space count:"), m_spaces);
    addRow(statisticsRows, QStringLiteral("Character count: (exclud. CR/LF)"), m_characters);
    return statistics;
}

void TStatisticsForm::execute(QWidget *parent, const PropertiesSource &document)
{
    // The dialog lives on the stack and exec() returns only once it is closed, so the document
    // need only last for this call.
    TStatisticsForm dialog(parent, document);
    dialog.exec();
}

bool TStatisticsForm::event(QEvent *event)
{
    // The progress window of a long count takes the activation for a while; that is no
    // reason to count again.
    if (event->type() == QEvent::WindowActivate && !m_filling && (!m_filled || m_deactivated))
        OnActivate();
    else if (event->type() == QEvent::WindowDeactivate && m_filled && !m_filling)
        m_deactivated = true;
    return QDialog::event(event);
}

// Should the window system never activate the dialog, it is filled all the same.
void TStatisticsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs once control is back in the event loop, and m_filled is tested only then, so an
    // activation in the meantime makes it do nothing. With the dialog as context, the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_filled)
            OnActivate();
    });
}

void TStatisticsForm::OnActivate()
{
    if (m_filling)
        return;
    if (!m_busy)
        m_busy.emplace();
    m_filled = true;
    m_filling = true;
    m_deactivated = false;
    showFileFacts();
    repaint();
    showCounts();
    repaint();
    m_filling = false;
    m_busy.reset();
}

void TStatisticsForm::showFileFacts()
{
    const QString file = m_document.filePath();
    const FileFacts facts = fileFacts(file);
    const QString path = facts.exists ? shownFileName(file) : UnsavedText;
    const QString unknown = QStringLiteral("?");
    m_size->setText(facts.exists ? fileSizeText(facts.size) : unknown);
    m_attributes->setText(facts.exists ? facts.attributes : unknown);
    // What the text is saved with, a file or not yet.
    m_encoding->setText(m_document.encoding());
    m_lineBreaks->setText(m_document.lineBreaks());
    m_created->setText(facts.exists ? FormatFileTime(facts.created) : unknown);
    m_modified->setText(facts.exists ? FormatFileTime(facts.modified) : unknown);
    m_accessed->setText(facts.exists ? FormatFileTime(facts.accessed) : unknown);
    for (QLabel *label : {m_path, m_statisticsPath}) {
        label->setText(path);
        label->setToolTip(facts.exists ? path : QString());
    }
    m_image2->setPixmap(m_image1->pixmap());
}

void TStatisticsForm::showCounts()
{
    m_lines->setText(FormatThousands(m_document.lineCount()));
    const QString unknown = QStringLiteral("?");
    for (QLabel *label : {m_words, m_spaces, m_characters})
        label->setText(unknown);
    // A count cancelled leaves "?": the dialog stays, with everything else it shows.
    const QString counting = QStringLiteral("Counting words, spaces and characters...");
    const std::unique_ptr<Progress> progress = prompter().progress({windowTitle(), counting});
    const qsizetype size = m_document.text().size();
    TextCounter counter(m_document.literalBreaks());
    for (qsizetype at = 0; at < size; at += CountPiece) {
        if (!progress->advance(at, size, counting))
            return;
        // Taken afresh: the text may have moved while the program repainted.
        const QByteArrayView text = m_document.text();
        if (text.size() != size)
            return;
        counter.add(text.sliced(at, qMin(CountPiece, size - at)));
    }
    const TextCounts counts = counter.counts();
    m_words->setText(localeNumber(counts.words));
    m_spaces->setText(localeNumber(counts.spaces));
    m_characters->setText(localeNumber(counts.characters));
}
