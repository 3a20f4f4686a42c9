/*
 * Paints marks with QPainter and bakes them into an image. flatten cuts out the kept part, shifts
 * the painter and calls paintMarks, which walks the layers and hands each mark with its step
 * number to paintMark; that picks the painting by kind. Coordinates are picture pixels, so a
 * caller that crops must move the painter, not the marks. The picture passed along is the unmarked
 * source that pixelated regions read from.
 */
#include "models/markup/MarkupRenderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "models/markup/MarkupDocument.h"
#include "models/markup/MarkupGeometry.h"
#include "models/markup/MarkupMark.h"

namespace MarkupRenderer {

namespace {

// Translucent enough that text under a highlighter stays easy to read.
constexpr qreal highlighterOpacity = 0.4;
constexpr qreal textShadowOpacity = 0.5;
// The number on a badge: its height against the badge, and the most of the
// badge's width it may take before it is made smaller.
constexpr qreal stepNumberSize = 0.5;
constexpr qreal stepNumberMaximumWidth = 0.8;

// Undoes the sRGB transfer curve, since the luminance weights apply to linear light: a channel of
// 0.5 becomes about 0.21.
qreal linearChannel(qreal channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Whether black reads better than white on the colour (yellow, white).
bool isLight(const QColor& color) {
    const QColor rgb = color.toRgb();
    const qreal luminance = 0.2126 * linearChannel(rgb.redF()) +
                            0.7152 * linearChannel(rgb.greenF()) +
                            0.0722 * linearChannel(rgb.blueF());
    // Green weighs most: pure yellow comes to about 0.93 and takes black, pure red to about 0.21
    // and takes white.
    return luminance > 0.5;
}

QPen strokePen(const QColor& color, qreal width, Qt::PenCapStyle cap) {
    return QPen(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

void paintStroke(QPainter& painter, const QList<QPointF>& points, const QPen& pen) {
    // The smoothed path of one point holds only a starting position, which strokes nothing, so the
    // point is drawn with the pen itself.
    if (points.size() == 1) {
        painter.setPen(pen);
        painter.drawPoint(points[0]);
        return;
    }
    // One path, filled once: where the stroke crosses itself a translucent
    // colour does not get darker.
    painter.strokePath(MarkupGeometry::smoothStroke(points), pen);
}

void paintArrow(QPainter& painter, const MarkupMark& mark, qreal pixelRatio) {
    if (mark.points.size() < 2) {
        return;
    }
    const qreal width = MarkupGeometry::strokeWidth(mark, pixelRatio);
    const auto arrow =
        MarkupGeometry::arrowShape(mark.points[0], mark.points[1], width, pixelRatio);
    // A zero-length arrow has no head; going on would leave a round dot where its shaft is.
    if (arrow.head.isEmpty()) {
        return;
    }
    painter.setPen(strokePen(mark.style.color, width, Qt::RoundCap));
    painter.drawLine(arrow.shaft);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark.style.color);
    painter.drawPolygon(arrow.head);
}

void paintText(QPainter& painter, const MarkupMark& mark, qreal pixelRatio) {
    if (mark.text.isEmpty()) {
        return;
    }
    const QRectF rect = MarkupGeometry::textRect(mark, pixelRatio);
    const qreal offset = MarkupGeometry::textShadowOffset(pixelRatio);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
    painter.setFont(MarkupGeometry::textFont(mark.style, pixelRatio));
    // A faint shadow of the opposite lightness keeps the text readable on a
    // background of its own colour.
    QColor shadow = isLight(mark.style.color) ? Qt::black : Qt::white;
    shadow.setAlphaF(textShadowOpacity);
    painter.setPen(shadow);
    painter.drawText(rect.translated(offset, offset), flags, mark.text);
    painter.setPen(mark.style.color);
    painter.drawText(rect, flags, mark.text);
}

void paintStep(QPainter& painter, const MarkupMark& mark, qreal pixelRatio, int number) {
    const QRectF circle = MarkupGeometry::stepCircle(mark, pixelRatio);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark.style.color);
    painter.drawEllipse(circle);

    const QString label = QString::number(number);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Bold);
    // The number starts at half the badge's height and shrinks in proportion if it is too wide: on
    // a badge 20 across it starts at 10 pixels and may take 16, so a label 20 wide is set at 8.
    qreal pixelSize = circle.height() * stepNumberSize;
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    const qreal advance = QFontMetricsF(font).horizontalAdvance(label);
    if (advance > circle.width() * stepNumberMaximumWidth) {
        pixelSize *= circle.width() * stepNumberMaximumWidth / advance;
        font.setPixelSize(std::max(1, qRound(pixelSize)));
    }
    // Centred on the digits' own ink, which sits higher than the line's box.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(label);
    painter.setFont(font);
    painter.setPen(isLight(mark.style.color) ? Qt::black : Qt::white);
    // drawText starts the baseline at the given point, and the ink rectangle is measured from that
    // same origin, so subtracting its centre puts the middle of the ink on the middle of the
    // badge.
    painter.drawText(circle.center() - ink.center(), label);
}

void paintPixelated(QPainter& painter, const MarkupMark& mark, qreal pixelRatio,
                    const QImage& picture) {
    const QRect region = MarkupGeometry::cornersRect(mark).toAlignedRect() & picture.rect();
    if (region.isEmpty()) {
        return;
    }
    const int blockSize = std::max(1, qRound(pixelateBlockSize * pixelRatio));
    // The blocks come from the picture, not from what is already painted, so where two regions
    // overlap each starts from the source pixels.
    painter.drawImage(region.topLeft(), pixelated(picture, region, blockSize));
}

}  // namespace

void paintMarks(QPainter& painter, const MarkupDocument& document, const QImage& picture) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int layer = 0; layer < MarkupGeometry::layerCount; ++layer) {
        // The count restarts in each layer and includes steps outside that layer, so a step's
        // number follows the document's order and matches stepNumber.
        int nextStep = document.stepStart();
        for (const MarkupMark& mark : document.marks()) {
            const int stepNumber = mark.kind == MarkupTool::step ? nextStep++ : 0;
            if (MarkupGeometry::layerOf(mark) == layer) {
                paintMark(painter, mark, document.pixelRatio(), stepNumber, picture);
            }
        }
    }
    painter.restore();
}

void paintMark(QPainter& painter, const MarkupMark& mark, qreal pixelRatio, int stepNumber,
               const QImage& picture) {
    if (mark.points.isEmpty()) {
        return;
    }
    // The pen, brush and font set for one mark are undone at the end, so they do not carry over to
    // the next. The early return comes before this, which keeps save and restore paired.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setBrush(Qt::NoBrush);
    const qreal width = MarkupGeometry::strokeWidth(mark, pixelRatio);
    switch (mark.kind) {
        case MarkupTool::arrow:
            paintArrow(painter, mark, pixelRatio);
            break;
        case MarkupTool::line:
            if (mark.points.size() >= 2) {
                painter.setPen(strokePen(mark.style.color, width, Qt::RoundCap));
                painter.drawLine(mark.points[0], mark.points[1]);
            }
            break;
        case MarkupTool::rectangle:
            // Mitred joins keep the corners square, where strokePen would round them.
            painter.setPen(
                QPen(mark.style.color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(MarkupGeometry::cornersRect(mark));
            break;
        case MarkupTool::ellipse:
            painter.setPen(strokePen(mark.style.color, width, Qt::RoundCap));
            painter.drawEllipse(MarkupGeometry::cornersRect(mark));
            break;
        case MarkupTool::pen:
            paintStroke(painter, mark.points, strokePen(mark.style.color, width, Qt::RoundCap));
            break;
        case MarkupTool::highlighter: {
            QColor color = mark.style.color;
            // Multiplied rather than set, so a colour that is already translucent gets fainter
            // still: an alpha of 0.5 becomes 0.2.
            color.setAlphaF(color.alphaF() * highlighterOpacity);
            paintStroke(painter, mark.points, strokePen(color, width, Qt::FlatCap));
            break;
        }
        case MarkupTool::text:
            paintText(painter, mark, pixelRatio);
            break;
        case MarkupTool::step:
            paintStep(painter, mark, pixelRatio, stepNumber);
            break;
        case MarkupTool::pixelate:
            paintPixelated(painter, mark, pixelRatio, picture);
            break;
        case MarkupTool::select:
        case MarkupTool::crop:
            break;
    }
    painter.restore();
}

// Works on a copy of the region, so the grid of blocks starts at the region's own corner. Blocks
// at the right and bottom may be cut short: an area 10 wide with blocks of 4 has columns of 4, 4
// and 2, each averaged over its own pixels. A region outside the picture gives a null image.
QImage pixelated(const QImage& picture, const QRect& region, int blockSize) {
    const QRect area = region.normalized() & picture.rect();
    if (area.isEmpty()) {
        return {};
    }
    // Both formats hold 32 bits a pixel, which reading rows as QRgb relies on.
    const QImage::Format format = picture.format() == QImage::Format_RGB32
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    QImage blocks = picture.copy(area).convertToFormat(format);
    // One unit must be one pixel when the blocks are drawn, whatever ratio the picture carried.
    blocks.setDevicePixelRatio(1);
    // A block size of zero would never advance the loops.
    blockSize = std::max(1, blockSize);
    // Premultiplied channels average correctly, translucent pixels included.
    for (int top = 0; top < blocks.height(); top += blockSize) {
        const int bottom = std::min(top + blockSize, blocks.height());
        for (int left = 0; left < blocks.width(); left += blockSize) {
            const int right = std::min(left + blockSize, blocks.width());
            quint64 sums[4] = {};
            for (int y = top; y < bottom; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(blocks.constScanLine(y));
                for (int x = left; x < right; ++x) {
                    sums[0] += qAlpha(row[x]);
                    sums[1] += qRed(row[x]);
                    sums[2] += qGreen(row[x]);
                    sums[3] += qBlue(row[x]);
                }
            }
            const quint64 count = quint64(bottom - top) * quint64(right - left);
            // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives
            // 3, not 2.
            auto mean = [&](int channel) { return int((sums[channel] + count / 2) / count); };
            const QRgb fill = qRgba(mean(1), mean(2), mean(3), mean(0));
            for (int y = top; y < bottom; ++y) {
                auto* row = reinterpret_cast<QRgb*>(blocks.scanLine(y));
                std::fill(row + left, row + right, fill);
            }
        }
    }
    return blocks;
}

QImage flatten(const QImage& picture, const MarkupDocument& document) {
    if (picture.isNull()) {
        return {};
    }
    QRect output = document.outputRect() & picture.rect();
    // A crop that misses this picture altogether gives the whole picture instead of an empty
    // image.
    if (output.isEmpty()) {
        output = picture.rect();
    }
    // Only the part kept is copied and painted on; marks are placed by
    // moving the painter's origin to the crop's corner.
    const QImage::Format format = picture.format() == QImage::Format_RGB32
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    QImage canvas = picture.copy(output).convertToFormat(format);
    // The painter would scale by the image's ratio, but marks are already in real pixels; the
    // ratio is put back once painting is over.
    canvas.setDevicePixelRatio(1);
    {
        // The inner scope ends the painter before the canvas is touched again.
        QPainter painter(&canvas);
        painter.translate(-output.topLeft());
        // The whole picture goes along, not the part cut out, because pixelated regions look up
        // their pixels in picture coordinates.
        paintMarks(painter, document, picture);
    }
    canvas.setDevicePixelRatio(picture.devicePixelRatio());
    return canvas;
}

}  // namespace MarkupRenderer
