/*
 * Draws each glyph straight onto a caller's painter from points given as fractions of a box, so
 * one set of numbers serves any button size. The helper at() turns those fractions into painter
 * coordinates, and paintHead() adds the open arrow tip shared by the arrow tool and undo. Line
 * widths and gaps are absolute, so they stay the same while the shapes scale. Each paint function
 * saves the painter first and restores it last, leaving the caller's pen, brush, font and
 * transform as they were.
 */
#include "views/markup/MarkupGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace MarkupGlyphs {

namespace {

constexpr qreal strokeWidth = 1.6;

// Fractions run from the top left corner: in a box starting at x 10 and 20 wide, 0.25 gives 15.
// The axes scale separately, so a box that isn't square stretches the shape.
QPointF at(const QRectF& box, qreal x, qreal y) {
    return {box.left() + box.width() * x, box.top() + box.height() * y};
}

// The line starts at the tip because setLength and setAngle hold the first point and move the
// second, which swings both barbs around the tip. Only the direction of the tail matters, not its
// distance. For a tip pointing left the shaft's angle is 0°, and the barbs lie at 28° and -28°, to
// the right of the tip.
void paintHead(QPainter& painter, QPointF tail, QPointF tip, qreal length) {
    const QLineF shaft(tip, tail);
    QLineF side = shaft;
    side.setLength(length);
    side.setAngle(shaft.angle() + 28);
    QLineF other = shaft;
    other.setLength(length);
    other.setAngle(shaft.angle() - 28);
    QPainterPath head;
    head.moveTo(side.p2());
    head.lineTo(tip);
    head.lineTo(other.p2());
    painter.drawPath(head);
}

}  // namespace

void paintTool(QPainter& painter, MarkupTool tool, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Kept by name because the highlighter swaps it out for its wash and then needs it back.
    const QPen pen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (tool) {
        case MarkupTool::select: {
            QPainterPath pointer;
            pointer.moveTo(at(box, 0.28, 0.12));
            pointer.lineTo(at(box, 0.28, 0.84));
            pointer.lineTo(at(box, 0.45, 0.66));
            pointer.lineTo(at(box, 0.58, 0.92));
            pointer.lineTo(at(box, 0.68, 0.87));
            pointer.lineTo(at(box, 0.56, 0.62));
            pointer.lineTo(at(box, 0.80, 0.60));
            pointer.closeSubpath();
            painter.drawPath(pointer);
            break;
        }
        case MarkupTool::arrow:
            painter.drawLine(at(box, 0.18, 0.82), at(box, 0.82, 0.18));
            paintHead(painter, at(box, 0.18, 0.82), at(box, 0.82, 0.18), box.width() * 0.36);
            break;
        case MarkupTool::line:
            painter.drawLine(at(box, 0.18, 0.82), at(box, 0.82, 0.18));
            break;
        case MarkupTool::rectangle:
            painter.drawRoundedRect(QRectF(at(box, 0.14, 0.24), at(box, 0.86, 0.76)), 1.5, 1.5);
            break;
        case MarkupTool::ellipse:
            painter.drawEllipse(QRectF(at(box, 0.12, 0.22), at(box, 0.88, 0.78)));
            break;
        case MarkupTool::pen: {
            QPainterPath squiggle;
            squiggle.moveTo(at(box, 0.12, 0.70));
            squiggle.cubicTo(at(box, 0.30, 0.20), at(box, 0.42, 0.22), at(box, 0.48, 0.52));
            squiggle.cubicTo(at(box, 0.54, 0.82), at(box, 0.70, 0.80), at(box, 0.88, 0.30));
            painter.drawPath(squiggle);
            break;
        }
        case MarkupTool::highlighter: {
            QColor wash = colour;
            // Scaling the colour's own alpha keeps a faded colour faded: 0.5 becomes 0.175.
            wash.setAlphaF(colour.alphaF() * 0.35);
            painter.setPen(QPen(wash, box.height() * 0.28, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(at(box, 0.10, 0.72), at(box, 0.90, 0.72));
            painter.setPen(pen);
            QPainterPath marker;
            marker.moveTo(at(box, 0.42, 0.62));
            marker.lineTo(at(box, 0.70, 0.14));
            marker.lineTo(at(box, 0.86, 0.24));
            marker.lineTo(at(box, 0.58, 0.72));
            marker.closeSubpath();
            painter.drawPath(marker);
            break;
        }
        case MarkupTool::text: {
            QFont font = painter.font();
            // The letter follows the box, not the painter's font size: a box 20 high gives 18
            // pixels.
            font.setPixelSize(qRound(box.height() * 0.9));
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("T"));
            break;
        }
        case MarkupTool::step: {
            const QRectF badge(at(box, 0.12, 0.12), at(box, 0.88, 0.88));
            painter.drawEllipse(badge);
            QFont font = painter.font();
            font.setPixelSize(qRound(box.height() * 0.5));
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            painter.drawText(badge, Qt::AlignCenter, QStringLiteral("1"));
            break;
        }
        case MarkupTool::pixelate: {
            painter.setPen(Qt::NoPen);
            // Three cells of 0.24 from 0.14 end at 0.86, which leaves equal margins left and
            // right. The width sets both sides of a cell, so cells stay square.
            const qreal cell = box.width() * 0.24;
            const QPointF origin = at(box, 0.14, 0.14);
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    QColor shade = colour;
                    // Even sums are the strong cells: the four corners and the centre.
                    shade.setAlphaF(colour.alphaF() * ((row + column) % 2 == 0 ? 0.95 : 0.4));
                    painter.setBrush(shade);
                    painter.drawRect(QRectF(origin + QPointF(column * cell, row * cell),
                                            QSizeF(cell - 0.6, cell - 0.6)));
                }
            }
            break;
        }
        case MarkupTool::crop: {
            // The second moveTo starts a separate stroke, so the two angles cross at 0.30 and 0.70
            // without a line joining them.
            QPainterPath corners;
            corners.moveTo(at(box, 0.30, 0.08));
            corners.lineTo(at(box, 0.30, 0.70));
            corners.lineTo(at(box, 0.92, 0.70));
            corners.moveTo(at(box, 0.08, 0.30));
            corners.lineTo(at(box, 0.70, 0.30));
            corners.lineTo(at(box, 0.70, 0.92));
            painter.drawPath(corners);
            break;
        }
    }
    painter.restore();
}

void paintUndo(QPainter& painter, const QRectF& box, const QColor& colour, bool forward) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (forward) {
        // Redo is undo mirrored.
        painter.translate(box.center().x() * 2, 0);
        // The flip applies to the coordinates before the shift, so x becomes twice the centre
        // minus x: in a box from 10 to 30, 14 lands on 26. In the other order the glyph would land
        // outside the box.
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath curve;
    curve.moveTo(at(box, 0.22, 0.42));
    curve.lineTo(at(box, 0.62, 0.42));
    curve.cubicTo(at(box, 0.92, 0.42), at(box, 0.92, 0.84), at(box, 0.62, 0.84));
    curve.lineTo(at(box, 0.40, 0.84));
    painter.drawPath(curve);
    paintHead(painter, at(box, 0.5, 0.42), at(box, 0.20, 0.42), box.width() * 0.26);
    painter.restore();
}

void paintStrokeSize(QPainter& painter, const QRectF& box, const QColor& colour, qreal diameter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The box gives only the centre; the diameter is taken as it is, so a large one reaches past
    // the box.
    painter.drawEllipse(box.center(), diameter / 2, diameter / 2);
    painter.restore();
}

}  // namespace MarkupGlyphs
