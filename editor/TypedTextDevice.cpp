/*
 * Replays painting on the target painter, with text drawn so that no ligatures form. A QPainter
 * opened on the device sends its calls to ForwardingEngine: begin saves the target's state,
 * updateState copies over the settings that changed, the draw methods repeat each shape, and end
 * restores the target. Sizes and resolutions agree on both sides because metric asks the target's
 * own device.
 */
#include "TypedTextDevice.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// The least letter spacing Qt tells from none: 1/64 of a pixel at 96 dpi.
constexpr qreal unseenSpacing = 1.0 / 64;

// Draws on the target painter what is drawn on the device, with the device's painter's state.
class ForwardingEngine : public QPaintEngine
{
public:
    // With AllFeatures, QPainter hands gradients, transforms and the like to the engine as they
    // are instead of emulating them.
    explicit ForwardingEngine(QPainter &target) : QPaintEngine(AllFeatures), m_target(target) {}

    bool begin(QPaintDevice *) override
    {
        m_target.save();
        m_base = m_target.transform();
        return true;
    }

    bool end() override
    {
        m_target.restore();
        return true;
    }

    void updateState(const QPaintEngineState &state) override;

    void drawRects(const QRectF *rects, int count) override { m_target.drawRects(rects, count); }
    void drawLines(const QLineF *lines, int count) override { m_target.drawLines(lines, count); }
    void drawEllipse(const QRectF &rect) override { m_target.drawEllipse(rect); }
    void drawPath(const QPainterPath &path) override { m_target.drawPath(path); }
    void drawPoints(const QPointF *points, int count) override { m_target.drawPoints(points, count); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode)
            m_target.drawPolyline(points, count);
        else
            m_target.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }

    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        m_target.drawPixmap(rect, pixmap, source);
    }

    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(rect, image, source, flags);
    }

    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override
    {
        m_target.drawTiledPixmap(rect, pixmap, offset);
    }

    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        // The string is laid out afresh on the target, since the item was shaped before this
        // spacing was set and may already hold ligatures.
        QFont font = item.font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, unseenSpacing);
        m_target.setFont(font);
        m_target.drawText(position, item.text());
    }

    Type type() const override { return User; }

private:
    QPainter &m_target;
    QTransform m_base;
};

void ForwardingEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyPen)
        m_target.setPen(state.pen());
    if (dirty & DirtyBrush)
        m_target.setBrush(state.brush());
    if (dirty & DirtyBrushOrigin)
        m_target.setBrushOrigin(state.brushOrigin());
    if (dirty & DirtyBackground)
        m_target.setBackground(state.backgroundBrush());
    if (dirty & DirtyBackgroundMode)
        m_target.setBackgroundMode(state.backgroundMode());
    // The device's own transform applies first, then the base: with a shift by 10 over a base that
    // doubles, x = 1 becomes 11 and then 22.
    if (dirty & DirtyTransform)
        m_target.setTransform(state.transform() * m_base);
    // Clips are read in the painter's current coordinates, so the transform must be set before
    // them.
    if (dirty & DirtyClipRegion)
        m_target.setClipRegion(state.clipRegion(), state.clipOperation());
    if (dirty & DirtyClipPath)
        m_target.setClipPath(state.clipPath(), state.clipOperation());
    // Setting a clip turns clipping on, so the state's own switch has to come after both.
    if (dirty & DirtyClipEnabled)
        m_target.setClipping(state.isClipEnabled());
    if (dirty & DirtyHints) {
        // setRenderHints adds to the hints already on; clearing them first lets go of one that the
        // state has dropped.
        m_target.setRenderHints(m_target.renderHints(), false);
        m_target.setRenderHints(state.renderHints());
    }
    if (dirty & DirtyCompositionMode)
        m_target.setCompositionMode(state.compositionMode());
    if (dirty & DirtyOpacity)
        m_target.setOpacity(state.opacity());
}

} // namespace

TypedTextDevice::TypedTextDevice(QPainter &target)
    : m_target(target), m_engine(std::make_unique<ForwardingEngine>(target))
{
}

// Defined here because the header only declares QPaintEngine, and unique_ptr needs the whole type
// to delete it.
TypedTextDevice::~TypedTextDevice() = default;

QPaintEngine *TypedTextDevice::paintEngine() const { return m_engine.get(); }

int TypedTextDevice::metric(PaintDeviceMetric metric) const
{
    // The target must already be painting on a device, or there is nothing to measure.
    const QPaintDevice &device = *m_target.device();
    switch (metric) {
    case PdmWidth: return device.width();
    case PdmHeight: return device.height();
    case PdmWidthMM: return device.widthMM();
    case PdmHeightMM: return device.heightMM();
    case PdmNumColors: return device.colorCount();
    case PdmDepth: return device.depth();
    case PdmDpiX: return device.logicalDpiX();
    case PdmDpiY: return device.logicalDpiY();
    case PdmPhysicalDpiX: return device.physicalDpiX();
    case PdmPhysicalDpiY: return device.physicalDpiY();
    case PdmDevicePixelRatio: return int(device.devicePixelRatio());
    // The scaled form keeps the fraction that the plain ratio loses: 1.5 gives 1 above and 98304
    // here.
    case PdmDevicePixelRatioScaled:
        return int(device.devicePixelRatio() * devicePixelRatioFScale());
    }
    return 0;
}
