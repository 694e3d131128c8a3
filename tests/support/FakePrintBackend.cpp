/*
 * Runs the caller's page painter on a device whose engine keeps text and discards all other
 * drawing, then files the result as a job. The engine writes to the last page of the job's list,
 * which starts with one empty page and gains another at each page break the painter asks for. The
 * engine holds that list by reference, so the job has to outlive the device and the painter.
 */
#include "FakePrintBackend.h"

#include "platform/Errors.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTextItem>

namespace {

// Paints nothing; keeps the text of every text item, a new row wherever the baseline moves.
class TextRecordingEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating what an engine lacks, so text arrives as
    // text items in logical coordinates and drawTextItem has to apply the transform itself.
    explicit TextRecordingEngine(QList<QStringList> &pages)
        : QPaintEngine(AllFeatures), m_pages(pages) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    // Spaces alone are not drawn: where a text item starts beyond the end of the one before,
    // the gap is taken as the spaces that fill it.
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        const QTransform &transform = painter()->transform();
        const QPointF at = transform.map(p);
        QStringList &rows = m_pages.last();
        // A new page has no rows yet, so its first item starts one even at the baseline where the
        // previous page ended.
        if (rows.isEmpty() || at.y() != m_baseline) {
            rows.append(QString());
        } else {
            // The space is measured through the same transform as the positions, so the gap and
            // the space width are both in device units.
            const qreal space =
                transform.map(QLineF(0, 0, QFontMetricsF(textItem.font()).horizontalAdvance(' '), 0))
                    .length();
            // A gap of 15 with a space 5 wide gives 3 spaces. An item that starts before the
            // previous end gives a negative count, which adds none.
            const int spaces = space > 0 ? qRound((at.x() - m_end) / space) : 0;
            rows.last() += QString(std::max(spaces, 0), ' ');
        }
        rows.last() += textItem.text();
        m_baseline = at.y();
        m_end = transform.map(p + QPointF(textItem.width(), 0)).x();
    }
    Type type() const override { return User; }

private:
    QList<QStringList> &m_pages;
    qreal m_baseline = 0;
    qreal m_end = 0;
};

// A page of the printer's size, at its resolution.
class TextRecordingDevice : public QPaintDevice
{
public:
    TextRecordingDevice(const QPrinter &printer, QList<QStringList> &pages)
        : m_area(printer.pageLayout().paintRectPixels(printer.resolution())),
          m_resolution(printer.resolution()), m_engine(pages) {}

    QPaintEngine *paintEngine() const override { return &m_engine; }
    // Painters get the printable area moved to the origin, so margins do not show in the
    // coordinates.
    QRect area() const { return QRect(QPoint(0, 0), m_area.size()); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_area.width();
        case PdmHeight: return m_area.height();
        // Inches times 25.4, kept in integers: 6000 pixels at 600 dpi give 6000 * 254 / 6000 = 254
        // mm.
        case PdmWidthMM: return m_area.width() * 254 / (10 * m_resolution);
        case PdmHeightMM: return m_area.height() * 254 / (10 * m_resolution);
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY:
            return m_resolution;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        }
        return 0;
    }

private:
    QRect m_area;
    int m_resolution;
    mutable TextRecordingEngine m_engine;
};

} // namespace

QStringList FakePrintBackend::Job::rows() const
{
    QStringList all;
    for (const QStringList &page : pages)
        all += page;
    return all;
}

bool FakePrintBackend::printJob(QPrinter &printer, const QString &title,
                                const PagePainter &paintPages)
{
    // Thrown before a job exists, so a failing job is found neither in jobs nor in dropped.
    if (!failure.isEmpty())
        throw QuillnoteError(failure);
    // The settings are copied before painting and keep their values if the printer is changed
    // later; the pointer only tells which printer was used.
    Job job{title, &printer, printer.printerName(), printer.outputFileName(),
            printer.pageLayout().orientation(), printer.copyCount(), {QStringList()}};
    TextRecordingDevice device(printer, job.pages);
    QPainter painter(&device);
    const bool complete = paintPages(painter, device.area(), [&job] {
        job.pages.append(QStringList());
        return true;
    });
    painter.end();
    if (!complete) {
        dropped.append(title);
        return false;
    }
    jobs.append(job);
    return true;
}

QStringList FakePrintBackend::titles() const
{
    QStringList all;
    for (const Job &job : jobs)
        all.append(job.title);
    return all;
}
