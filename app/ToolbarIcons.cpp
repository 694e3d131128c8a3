#include "ToolbarIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

// Every picture is drawn on a 16 by 16 grid and scaled, so the 32 pixel version is the same
// drawing with finer edges. Letters are drawn as strokes rather than text: a machine without
// fonts must still show them.

namespace {

const QColor Outline(0x40, 0x40, 0x40);
const QColor Paper(Qt::white);
const QColor Blue(0x34, 0x65, 0xa4);
const QColor LightBlue(0xa8, 0xc8, 0xec);
const QColor Yellow(0xed, 0xd4, 0x00);
const QColor DarkYellow(0xc4, 0xa0, 0x00);
const QColor Red(0xcc, 0x00, 0x00);
const QColor Green(0x4e, 0x9a, 0x06);
const QColor Gray(0xba, 0xbd, 0xb6);
const QColor Brown(0x8f, 0x59, 0x02);

using Drawing = std::function<void(QPainter &)>;

QPen outlinePen(const QColor &color = Outline, qreal width = 1.0)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void setFill(QPainter &p, const QColor &line, const QColor &fill, qreal width = 1.0)
{
    p.setPen(outlinePen(line, width));
    p.setBrush(fill);
}

// A sheet with its top right corner folded over, inside the given rectangle.
void page(QPainter &p, const QRectF &r, bool lines = false)
{
    const qreal fold = qMin(r.width(), r.height()) * 0.35;
    setFill(p, Outline, Paper);
    p.drawPolygon(QPolygonF{r.topLeft(), QPointF(r.right() - fold, r.top()),
                            QPointF(r.right(), r.top() + fold), r.bottomRight(),
                            r.bottomLeft()});
    setFill(p, Outline, Gray);
    p.drawPolygon(QPolygonF{QPointF(r.right() - fold, r.top()),
                            QPointF(r.right() - fold, r.top() + fold),
                            QPointF(r.right(), r.top() + fold)});
    if (!lines)
        return;
    p.setPen(outlinePen(Gray));
    for (qreal y = r.top() + fold + 2; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void magnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(outlinePen(Brown, 2.5));
    const QPointF handle = centre + QPointF(radius * 0.7, radius * 0.7);
    p.drawLine(handle, handle + QPointF(radius * 0.85, radius * 0.85));
    setFill(p, Outline, LightBlue, 1.5);
    p.drawEllipse(centre, radius, radius);
}

// An arrow bending from the lower right over to the left, its head pointing left.
void curvedArrow(QPainter &p)
{
    QPainterPath shaft;
    shaft.moveTo(13, 13);
    shaft.cubicTo(14, 6, 10, 4, 5, 6);
    p.setPen(outlinePen(Blue, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shaft);
    setFill(p, Blue, Blue);
    p.drawPolygon(QPolygonF{QPointF(1.5, 6.5), QPointF(6.5, 2.5), QPointF(6.5, 10)});
}

void window(QPainter &p, const QRectF &r)
{
    setFill(p, Outline, Paper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2));
}

void selection(QPainter &p, bool filled)
{
    p.setBrush(filled ? QBrush(LightBlue) : Qt::NoBrush);
    QPen dotted(Outline, 1.0, Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    if (filled) {
        p.setPen(outlinePen(Blue, 1.5));
        for (qreal y = 6; y <= 10; y += 2)
            p.drawLine(QPointF(4, y), QPointF(12, y));
    }
}

void gear(QPainter &p)
{
    p.save();
    p.translate(8, 8);
    setFill(p, Outline, Gray);
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRect(QRectF(-1.5, -7.5, 3, 4));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5, 5);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(0, 0), 2, 2);
    p.restore();
}

const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> table{
        {"document-new",
         [](QPainter &p) {
             page(p, QRectF(2.5, 0.5, 11, 15));
             p.setPen(outlinePen(DarkYellow, 1.5));
             p.drawLine(QPointF(5, 10), QPointF(11, 10));
             p.drawLine(QPointF(8, 7), QPointF(8, 13));
         }},
        {"document-open",
         [](QPainter &p) {
             setFill(p, Outline, DarkYellow);
             p.drawPolygon(QPolygonF{QPointF(0.5, 2.5), QPointF(5.5, 2.5), QPointF(7, 4.5),
                                     QPointF(14.5, 4.5), QPointF(14.5, 13.5),
                                     QPointF(0.5, 13.5)});
             setFill(p, Outline, Yellow);
             p.drawPolygon(QPolygonF{QPointF(0.5, 13.5), QPointF(3, 7.5), QPointF(15.5, 7.5),
                                     QPointF(14.5, 13.5)});
         }},
        {"document-save",
         [](QPainter &p) {
             setFill(p, Outline, Blue);
             p.drawPolygon(QPolygonF{QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5),
                                     QPointF(14.5, 14.5), QPointF(1.5, 14.5)});
             setFill(p, Outline, Gray);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(Outline);
             p.drawRect(QRectF(8.5, 2.5, 1.5, 3));
             setFill(p, Outline, Paper);
             p.drawRect(QRectF(3.5, 9.5, 9, 5));
         }},
        {"document-print",
         [](QPainter &p) {
             setFill(p, Outline, Paper);
             p.drawRect(QRectF(4.5, 0.5, 7, 6));
             setFill(p, Outline, Gray);
             p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
             p.setBrush(Green);
             p.drawEllipse(QPointF(13, 8), 0.8, 0.8);
             setFill(p, Outline, Paper);
             p.drawRect(QRectF(3.5, 9.5, 9, 6));
             p.setPen(outlinePen(Gray));
             p.drawLine(QPointF(5, 12), QPointF(11, 12));
             p.drawLine(QPointF(5, 14), QPointF(9, 14));
         }},
        {"application-exit",
         [](QPainter &p) {
             setFill(p, Outline, Brown);
             p.drawRect(QRectF(1.5, 0.5, 8, 15));
             p.setBrush(Yellow);
             p.drawEllipse(QPointF(7.5, 8.5), 0.8, 0.8);
             p.setPen(outlinePen(Red, 2.0));
             p.drawLine(QPointF(6, 8), QPointF(12, 8));
             setFill(p, Red, Red);
             p.drawPolygon(QPolygonF{QPointF(15.5, 8), QPointF(11.5, 4.5), QPointF(11.5, 11.5)});
         }},
        {"edit-undo", curvedArrow},
        {"edit-redo",
         [](QPainter &p) {
             p.translate(16, 0);
             p.scale(-1, 1);
             curvedArrow(p);
         }},
        {"edit-cut",
         [](QPainter &p) {
             p.setPen(outlinePen(Gray, 1.5));
             p.drawLine(QPointF(5.5, 9.5), QPointF(11, 0.5));
             p.drawLine(QPointF(10.5, 9.5), QPointF(5, 0.5));
             setFill(p, Red, Paper, 1.5);
             p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
             p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
         }},
        {"edit-copy",
         [](QPainter &p) {
             page(p, QRectF(0.5, 0.5, 9, 11), true);
             page(p, QRectF(6.5, 4.5, 9, 11), true);
         }},
        {"edit-paste",
         [](QPainter &p) {
             setFill(p, Outline, Brown);
             p.drawRoundedRect(QRectF(1.5, 1.5, 12, 14), 1, 1);
             setFill(p, Outline, Paper);
             p.drawRect(QRectF(3.5, 4.5, 8, 9.5));
             setFill(p, Outline, Gray);
             p.drawRoundedRect(QRectF(4.5, 0.5, 6, 3), 1, 1);
             p.setPen(outlinePen(Gray));
             for (qreal y = 7; y <= 12; y += 2)
                 p.drawLine(QPointF(5, y), QPointF(10, y));
         }},
        {"edit-delete",
         [](QPainter &p) {
             p.setPen(outlinePen(Red, 3.0));
             p.drawLine(QPointF(3, 3), QPointF(13, 13));
             p.drawLine(QPointF(13, 3), QPointF(3, 13));
         }},
        {"format-text-uppercase",
         [](QPainter &p) {
             p.setPen(outlinePen(Outline, 2.0));
             p.setBrush(Qt::NoBrush);
             p.drawPolyline(QPolygonF{QPointF(2.5, 14.5), QPointF(8, 1.5), QPointF(13.5, 14.5)});
             p.drawLine(QPointF(4.8, 10), QPointF(11.2, 10));
         }},
        {"format-text-lowercase",
         [](QPainter &p) {
             p.setPen(outlinePen(Outline, 2.0));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(7, 10.5), 3.5, 3.5);
             p.drawLine(QPointF(10.5, 7), QPointF(10.5, 14.5));
         }},
        {"edit-select-none", [](QPainter &p) { selection(p, false); }},
        {"edit-select-all", [](QPainter &p) { selection(p, true); }},
        {"edit-find", [](QPainter &p) { magnifier(p, QPointF(6.5, 6.5), 4.5); }},
        {"go-down-search",
         [](QPainter &p) {
             magnifier(p, QPointF(5, 5), 3.5);
             p.setPen(outlinePen(Green, 2.0));
             p.drawLine(QPointF(12.5, 4), QPointF(12.5, 11));
             setFill(p, Green, Green);
             p.drawPolygon(QPolygonF{QPointF(12.5, 15.5), QPointF(9, 11), QPointF(16, 11)});
         }},
        {"preferences-system", gear},
        {"help-about",
         [](QPainter &p) {
             setFill(p, Outline, Blue);
             p.drawEllipse(QPointF(8, 8), 7.5, 7.5);
             p.setPen(Qt::NoPen);
             p.setBrush(Paper);
             p.drawEllipse(QPointF(8, 4.5), 1.3, 1.3);
             p.drawRect(QRectF(6.8, 7, 2.4, 6));
         }},
        {"view-split-top-bottom",
         [](QPainter &p) {
             window(p, QRectF(0.5, 0.5, 15, 7));
             window(p, QRectF(0.5, 8.5, 15, 7));
         }},
        {"view-split-left-right",
         [](QPainter &p) {
             window(p, QRectF(0.5, 0.5, 7, 15));
             window(p, QRectF(8.5, 0.5, 7, 15));
         }},
        {"window-duplicate",
         [](QPainter &p) {
             window(p, QRectF(0.5, 0.5, 10, 9));
             window(p, QRectF(5.5, 6.5, 10, 9));
         }},
        {"accessories-text-editor",
         [](QPainter &p) {
             page(p, QRectF(0.5, 0.5, 12, 15), true);
             p.save();
             p.translate(11, 10);
             p.rotate(45);
             setFill(p, Outline, Yellow);
             p.drawRect(QRectF(-1.5, -7, 3, 10));
             setFill(p, Outline, Paper);
             p.drawPolygon(QPolygonF{QPointF(-1.5, 3), QPointF(1.5, 3), QPointF(0, 6)});
             setFill(p, Outline, Red);
             p.drawRect(QRectF(-1.5, -8.5, 3, 1.5));
             p.restore();
         }},
    };
    return table;
}

void neutralSquare(QPainter &p)
{
    setFill(p, Outline, Gray);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

QPixmap drawn(const Drawing &drawing, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    drawing(painter);
    return pixmap;
}

} // namespace

QIcon toolbarIcon(const QString &themeName)
{
    const Drawing drawing = drawings().value(themeName, neutralSquare);
    QIcon fallback;
    for (int size : {16, 32})
        fallback.addPixmap(drawn(drawing, size));
    return QIcon::fromTheme(themeName, fallback);
}
