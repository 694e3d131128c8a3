#pragma once

#include <QPaintDevice>

#include <memory>

class QPainter;
class QPaintEngine;

/// A paint device that hands everything painted on it to another painter, its text drawn
/// as it was typed: without the ligatures the font would put in ("fi" as one glyph reads
/// back from a PDF as U+FB01, and reaches some printers as a control byte). Qt 6.4 has no
/// font feature to ask for that; letter spacing turns ligatures off, and this one is far too
/// small to see. Measures as the other painter's device does.
class TypedTextDevice : public QPaintDevice
{
public:
    explicit TypedTextDevice(QPainter &target);
    ~TypedTextDevice() override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QPainter &m_target;
    std::unique_ptr<QPaintEngine> m_engine;
};
