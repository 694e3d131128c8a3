/*
 * Supplies toolbar icons by name, taking the desktop theme's icon first and a drawn picture
 * otherwise. toolbarIcon looks the name up in a table of drawing functions and wraps the one it
 * finds in an icon engine, which serves as the theme lookup's fallback. When Qt asks that engine
 * for a pixmap, it derives the colours from the current palette, sets up a scaled painter on an
 * empty pixmap and runs the function. The drawing functions share only that painter, which is new
 * for each picture, so what they leave set in it does not reach the next one.
 */
#include "ToolbarIcons.h"

#include "platform/Contrast.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <functional>

// Every picture is drawn on a 16 by 16 grid and scaled, so the 32 pixel version is the same
// drawing with finer edges. Letters are drawn as strokes rather than text: a machine without
// fonts must still show them. The colours come from the palette in use when a picture is
// drawn, so that a dark palette gets pictures that stand out from it as well.

namespace {

struct Colours
{
    // outline, blue, red, green and brown are adjusted to the background, so their values vary
    // with the palette; the other five are fixed and serve as fills or as marks on top of a fill.
    QColor outline, paper, blue, lightBlue, yellow, darkYellow, red, green, gray, brown;
};

// Lines and shapes that stand on the toolbar itself stand out from its background; fills
// inside an outline keep their own colours.
Colours coloursFor(const QPalette &palette)
{
    const QColor background = palette.color(QPalette::Window);
    const auto standOut = [&](const QColor &colour) {
        return readableColour(colour, background, PictureContrast);
    };
    Colours c;
    // The palette's text, softened a little towards the background.
    c.outline = standOut(blend(palette.color(QPalette::ButtonText), background, 0.25));
    // Paper stays white under a dark palette too, so the fixed gray and dark yellow marks drawn on
    // it keep the same ground.
    c.paper = Qt::white;
    c.blue = standOut(QColor(0x34, 0x65, 0xa4));
    c.lightBlue = QColor(0xa8, 0xc8, 0xec);
    c.yellow = QColor(0xed, 0xd4, 0x00);
    c.darkYellow = QColor(0xc4, 0xa0, 0x00);
    c.red = standOut(QColor(0xcc, 0x00, 0x00));
    c.green = standOut(QColor(0x4e, 0x9a, 0x06));
    c.gray = QColor(0xba, 0xbd, 0xb6);
    c.brown = standOut(QColor(0x8f, 0x59, 0x02));
    return c;
}

using Drawing = std::function<void(QPainter &, const Colours &)>;

// The width is in grid units and scales with the painter: 1.0 becomes 2 pixels in a 32 pixel
// picture.
QPen outlinePen(const QColor &color, qreal width = 1.0)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Pen and brush both stay set after the call. Several pictures rely on this and change only the
// brush for the next shape, keeping the outline.
void setFill(QPainter &p, const QColor &line, const QColor &fill, qreal width = 1.0)
{
    p.setPen(outlinePen(line, width));
    p.setBrush(fill);
}

// A sheet with its top right corner folded over, inside the given rectangle.
void page(QPainter &p, const Colours &c, const QRectF &r, bool lines = false)
{
    // The fold is 35 percent of the shorter side: 3.85 for the 11 by 15 sheet of a new document.
    const qreal fold = qMin(r.width(), r.height()) * 0.35;
    setFill(p, c.outline, c.paper);
    // Five points, with the top right corner left out; the gray triangle drawn next is the flap
    // that lies along the cut.
    p.drawPolygon(QPolygonF{r.topLeft(), QPointF(r.right() - fold, r.top()),
                            QPointF(r.right(), r.top() + fold), r.bottomRight(),
                            r.bottomLeft()});
    setFill(p, c.outline, c.gray);
    p.drawPolygon(QPolygonF{QPointF(r.right() - fold, r.top()),
                            QPointF(r.right() - fold, r.top() + fold),
                            QPointF(r.right(), r.top() + fold)});
    if (!lines)
        return;
    p.setPen(outlinePen(c.gray));
    // The lines start below the fold and stop short of the lower edge. For a 9 by 11 sheet with
    // its top at 0.5 the fold is 3.15, so they fall at 5.65, 7.65 and 9.65.
    for (qreal y = r.top() + fold + 2; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void magnifier(QPainter &p, const Colours &c, const QPointF &centre, qreal radius)
{
    p.setPen(outlinePen(c.brown, 2.5));
    // 0.7 of the radius both across and down is very nearly the point on the rim at 45 degrees.
    // The handle is drawn before the glass, so that the glass covers its inner end.
    const QPointF handle = centre + QPointF(radius * 0.7, radius * 0.7);
    p.drawLine(handle, handle + QPointF(radius * 0.85, radius * 0.85));
    setFill(p, c.outline, c.lightBlue, 1.5);
    p.drawEllipse(centre, radius, radius);
}

// An arrow bending from the lower right over to the left, its head pointing left.
void curvedArrow(QPainter &p, const Colours &c)
{
    QPainterPath shaft;
    shaft.moveTo(13, 13);
    shaft.cubicTo(14, 6, 10, 4, 5, 6);
    p.setPen(outlinePen(c.blue, 2.0));
    // The curve is an open path; with a brush set, the area between its ends would be filled as
    // well.
    p.setBrush(Qt::NoBrush);
    p.drawPath(shaft);
    setFill(p, c.blue, c.blue);
    p.drawPolygon(QPolygonF{QPointF(1.5, 6.5), QPointF(6.5, 2.5), QPointF(6.5, 10)});
}

void window(QPainter &p, const Colours &c, const QRectF &r)
{
    setFill(p, c.outline, c.paper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    // The outline is 1 wide and centred on the edge of the rectangle, so it reaches 0.5 inwards.
    // The bar starts just there: for a window at (0.5, 0.5) that is 15 wide, it begins at (1, 1)
    // and is 14 wide.
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2));
}

void selection(QPainter &p, const Colours &c, bool filled)
{
    // Selected, the area is filled and closed; unselected, only its dotted border is left.
    p.setBrush(filled ? QBrush(c.lightBlue) : Qt::NoBrush);
    p.setPen(QPen(c.outline, 1.0, filled ? Qt::SolidLine : Qt::DotLine));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    if (filled) {
        p.setPen(outlinePen(c.blue, 1.5));
        for (qreal y = 6; y <= 10; y += 2)
            p.drawLine(QPointF(4, y), QPointF(12, y));
    }
}

void gear(QPainter &p, const Colours &c)
{
    p.save();
    p.translate(8, 8);
    setFill(p, c.outline, c.gray);
    // Eight turns of 45 degrees make a full circle. Each tooth reaches from 7.5 to 3.5 off the
    // centre, so the disc of radius 5 must come after them to cover their inner ends.
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRect(QRectF(-1.5, -7.5, 3, 4));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5, 5);
    // The hub is painted in the paper colour, not cut out, so the toolbar does not show through
    // it.
    p.setBrush(c.paper);
    p.drawEllipse(QPointF(0, 0), 2, 2);
    p.restore();
}

void drawDocumentNew(QPainter &p, const Colours &c)
{
    page(p, c, QRectF(2.5, 0.5, 11, 15));
    p.setPen(outlinePen(c.darkYellow, 1.5));
    p.drawLine(QPointF(5, 10), QPointF(11, 10));
    p.drawLine(QPointF(8, 7), QPointF(8, 13));
}

void drawDocumentOpen(QPainter &p, const Colours &c)
{
    setFill(p, c.outline, c.darkYellow);
    p.drawPolygon(QPolygonF{QPointF(0.5, 2.5), QPointF(5.5, 2.5), QPointF(7, 4.5),
                            QPointF(14.5, 4.5), QPointF(14.5, 13.5),
                            QPointF(0.5, 13.5)});
    // The front is drawn over the back and shares its lower edge at 13.5, which makes the folder
    // look open.
    setFill(p, c.outline, c.yellow);
    p.drawPolygon(QPolygonF{QPointF(0.5, 13.5), QPointF(3, 7.5), QPointF(15.5, 7.5),
                            QPointF(14.5, 13.5)});
}

void drawDocumentSave(QPainter &p, const Colours &c)
{
    setFill(p, c.outline, c.blue);
    p.drawPolygon(QPolygonF{QPointF(1.5, 1.5), QPointF(12.5, 1.5), QPointF(14.5, 3.5),
                            QPointF(14.5, 14.5), QPointF(1.5, 14.5)});
    setFill(p, c.outline, c.gray);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(c.outline);
    p.drawRect(QRectF(8.5, 2.5, 1.5, 3));
    setFill(p, c.outline, c.paper);
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void drawDocumentPrint(QPainter &p, const Colours &c)
{
    // Drawn from back to front: the body covers the lower end of the sheet going in, and the sheet
    // coming out lies over the body.
    setFill(p, c.outline, c.paper);
    p.drawRect(QRectF(4.5, 0.5, 7, 6));
    setFill(p, c.outline, c.gray);
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    p.setBrush(c.green);
    p.drawEllipse(QPointF(13, 8), 0.8, 0.8);
    setFill(p, c.outline, c.paper);
    p.drawRect(QRectF(3.5, 9.5, 9, 6));
    p.setPen(outlinePen(c.gray));
    p.drawLine(QPointF(5, 12), QPointF(11, 12));
    p.drawLine(QPointF(5, 14), QPointF(9, 14));
}

void drawApplicationExit(QPainter &p, const Colours &c)
{
    setFill(p, c.outline, c.brown);
    p.drawRect(QRectF(1.5, 0.5, 8, 15));
    p.setBrush(c.yellow);
    p.drawEllipse(QPointF(7.5, 8.5), 0.8, 0.8);
    p.setPen(outlinePen(c.red, 2.0));
    p.drawLine(QPointF(6, 8), QPointF(12, 8));
    setFill(p, c.red, c.red);
    p.drawPolygon(QPolygonF{QPointF(15.5, 8), QPointF(11.5, 4.5), QPointF(11.5, 11.5)});
}

void drawEditRedo(QPainter &p, const Colours &c)
{
    // Mirrors the undo arrow: the scaling applies first and the shift second, so x becomes 16 - x
    // and the tip at 1.5 lands at 14.5.
    p.translate(16, 0);
    p.scale(-1, 1);
    curvedArrow(p, c);
}

void drawEditCut(QPainter &p, const Colours &c)
{
    p.setPen(outlinePen(c.outline, 1.5));
    p.drawLine(QPointF(5.5, 9.5), QPointF(11, 0.5));
    p.drawLine(QPointF(10.5, 9.5), QPointF(5, 0.5));
    setFill(p, c.red, c.paper, 1.5);
    // With half its pen width a ring reaches 2.5 + 0.75 = 3.25 from its centre, just enough to
    // meet the blade's end about 3.16 away.
    p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
    p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
}

void drawEditCopy(QPainter &p, const Colours &c)
{
    page(p, c, QRectF(0.5, 0.5, 9, 11), true);
    page(p, c, QRectF(6.5, 4.5, 9, 11), true);
}

void drawEditPaste(QPainter &p, const Colours &c)
{
    setFill(p, c.outline, c.brown);
    p.drawRoundedRect(QRectF(1.5, 1.5, 12, 14), 1, 1);
    setFill(p, c.outline, c.paper);
    p.drawRect(QRectF(3.5, 4.5, 8, 9.5));
    setFill(p, c.outline, c.gray);
    p.drawRoundedRect(QRectF(4.5, 0.5, 6, 3), 1, 1);
    p.setPen(outlinePen(c.gray));
    for (qreal y = 7; y <= 12; y += 2)
        p.drawLine(QPointF(5, y), QPointF(10, y));
}

void drawEditDelete(QPainter &p, const Colours &c)
{
    p.setPen(outlinePen(c.red, 3.0));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
}

void drawFormatTextUppercase(QPainter &p, const Colours &c)
{
    p.setPen(outlinePen(c.outline, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(2.5, 14.5), QPointF(8, 1.5), QPointF(13.5, 14.5)});
    // At this height the left leg's centre is at about 4.4, so a bar starting at 4.8 runs into the
    // 2 wide stroke without sticking out on the other side.
    p.drawLine(QPointF(4.8, 10), QPointF(11.2, 10));
}

void drawFormatTextLowercase(QPainter &p, const Colours &c)
{
    p.setPen(outlinePen(c.outline, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7, 10.5), 3.5, 3.5);
    // The stem stands at 10.5, the right edge of the bowl (7 + 3.5), so the two strokes join.
    p.drawLine(QPointF(10.5, 7), QPointF(10.5, 14.5));
}

void drawEditSelectNone(QPainter &p, const Colours &c)
{
    selection(p, c, false);
}

void drawEditSelectAll(QPainter &p, const Colours &c)
{
    selection(p, c, true);
}

void drawEditFind(QPainter &p, const Colours &c)
{
    magnifier(p, c, QPointF(6.5, 6.5), 4.5);
}

void drawGoDownSearch(QPainter &p, const Colours &c)
{
    // Smaller and further to the upper left than in the plain find picture, which leaves the right
    // side free for the arrow.
    magnifier(p, c, QPointF(5, 5), 3.5);
    p.setPen(outlinePen(c.green, 2.0));
    p.drawLine(QPointF(12.5, 4), QPointF(12.5, 11));
    setFill(p, c.green, c.green);
    p.drawPolygon(QPolygonF{QPointF(12.5, 15.5), QPointF(9, 11), QPointF(16, 11)});
}

void drawHelpAbout(QPainter &p, const Colours &c)
{
    setFill(p, c.outline, c.blue);
    p.drawEllipse(QPointF(8, 8), 7.5, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c.paper);
    p.drawEllipse(QPointF(8, 4.5), 1.3, 1.3);
    p.drawRect(QRectF(6.8, 7, 2.4, 6));
}

void drawViewSplitTopBottom(QPainter &p, const Colours &c)
{
    // The facing edges lie at 7.5 and 8.5, so their 1 wide outlines meet at 8 and leave no gap.
    window(p, c, QRectF(0.5, 0.5, 15, 7));
    window(p, c, QRectF(0.5, 8.5, 15, 7));
}

void drawViewSplitLeftRight(QPainter &p, const Colours &c)
{
    window(p, c, QRectF(0.5, 0.5, 7, 15));
    window(p, c, QRectF(8.5, 0.5, 7, 15));
}

void drawWindowDuplicate(QPainter &p, const Colours &c)
{
    window(p, c, QRectF(0.5, 0.5, 10, 9));
    window(p, c, QRectF(5.5, 6.5, 10, 9));
}

void drawAccessoriesTextEditor(QPainter &p, const Colours &c)
{
    page(p, c, QRectF(0.5, 0.5, 12, 15), true);
    p.save();
    // The pencil is drawn upright around the new origin and turned clockwise by the painter, which
    // brings its tip from (0, 6) to about (6.8, 14.2), at the lower left.
    p.translate(11, 10);
    p.rotate(45);
    setFill(p, c.outline, c.yellow);
    p.drawRect(QRectF(-1.5, -7, 3, 10));
    setFill(p, c.outline, c.paper);
    p.drawPolygon(QPolygonF{QPointF(-1.5, 3), QPointF(1.5, 3), QPointF(0, 6)});
    setFill(p, c.outline, c.red);
    p.drawRect(QRectF(-1.5, -8.5, 3, 1.5));
    p.restore();
}

void drawObjectLocked(QPainter &p, const Colours &c)
{
    p.setPen(outlinePen(c.outline, 2.0));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 5);
    // Starts at the arc's leftmost point, where the line before it ended, and runs clockwise over
    // the top (a negative sweep) to (11.5, 5).
    shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
    shackle.lineTo(11.5, 8);
    p.drawPath(shackle);
    // Drawn after the shackle, so that the body, starting at 7.5, covers the shackle's ends at 8.
    setFill(p, c.outline, c.darkYellow);
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1, 1);
    p.setPen(outlinePen(c.outline, 1.5));
    p.drawLine(QPointF(8, 10.5), QPointF(8, 12.5));
}

// The pictures by their icon names.
const QHash<QString, Drawing> &drawings()
{
    // Built once, at the first call. A function with the right parameters goes in directly, as the
    // undo arrow and the gear do; a new picture needs its function and an entry here.
    static const QHash<QString, Drawing> table{
        {"document-new", drawDocumentNew},
        {"document-open", drawDocumentOpen},
        {"document-save", drawDocumentSave},
        {"document-print", drawDocumentPrint},
        {"application-exit", drawApplicationExit},
        {"edit-undo", curvedArrow},
        {"edit-redo", drawEditRedo},
        {"edit-cut", drawEditCut},
        {"edit-copy", drawEditCopy},
        {"edit-paste", drawEditPaste},
        {"edit-delete", drawEditDelete},
        {"format-text-uppercase", drawFormatTextUppercase},
        {"format-text-lowercase", drawFormatTextLowercase},
        {"edit-select-none", drawEditSelectNone},
        {"edit-select-all", drawEditSelectAll},
        {"edit-find", drawEditFind},
        {"go-down-search", drawGoDownSearch},
        {"preferences-system", gear},
        {"help-about", drawHelpAbout},
        {"view-split-top-bottom", drawViewSplitTopBottom},
        {"view-split-left-right", drawViewSplitLeftRight},
        {"window-duplicate", drawWindowDuplicate},
        {"accessories-text-editor", drawAccessoriesTextEditor},
        {"object-locked", drawObjectLocked},
    };
    return table;
}

void neutralSquare(QPainter &p, const Colours &c)
{
    setFill(p, c.outline, c.gray);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

QPixmap drawn(const Drawing &drawing, const QSize &size, const Colours &colours)
{
    QPixmap pixmap(size);
    // A new pixmap's content is undefined, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each axis has its own factor: 32 by 32 gives 2 for both, while a size that is not square
    // stretches the picture.
    painter.scale(size.width() / 16.0, size.height() / 16.0);
    drawing(painter, colours);
    return pixmap;
}

// Draws its picture anew for every use, in the colours of the palette of that moment.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(Drawing drawing) : m_drawing(std::move(drawing)) {}

    // The state is ignored, so a checked button shows the same picture as an unchecked one.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QPixmap picture = drawn(m_drawing, size, coloursFor(palette));
        // Normal and active icons are the plain picture; the disabled and selected looks are left
        // to the application's style, so that they match its other icons.
        if (mode != QIcon::Disabled && mode != QIcon::Selected)
            return picture;
        QStyleOption option;
        // The style gets the same palette the picture was drawn with.
        option.palette = palette;
        return QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    // The copy belongs to the caller and needs only the drawing, as the engine keeps no pixmap.
    QIconEngine *clone() const override { return new DrawnIconEngine(m_drawing); }

private:
    Drawing m_drawing;
};

} // namespace

QIcon toolbarIcon(const QString &themeName)
{
    // The fallback engine is made at every call, even when the theme has the icon; the QIcon
    // around it owns and deletes it.
    return QIcon::fromTheme(themeName,
                            QIcon(new DrawnIconEngine(drawings().value(themeName, neutralSquare))));
}
