#include "views/common/GlassPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "views/common/Palette.h"

namespace {

// One pass of a box blur over the rows (or, with the strides swapped, the
// columns) of an 8-bit alpha image.
void boxBlurPass(uchar* bits, int length, int lines, int step, int lineStride, int radius) {
    if (radius <= 0) {
        return;
    }
    std::vector<uchar> line(static_cast<std::size_t>(length));
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        uchar* start = bits + static_cast<std::ptrdiff_t>(l) * lineStride;
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = start[static_cast<std::ptrdiff_t>(i) * step];
        }
        const auto at = [&line, length](int i) -> int {
            return (i < 0 || i >= length) ? 0 : line[static_cast<std::size_t>(i)];
        };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < length; ++i) {
            start[static_cast<std::ptrdiff_t>(i) * step] = static_cast<uchar>(sum / window);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

// Three box blurs come close to a Gaussian of the given deviation.
void gaussianBlur(QImage& alpha, qreal deviation) {
    if (deviation <= 0) {
        return;
    }
    const qreal idealWidth = std::sqrt(4 * deviation * deviation + 1);
    const int boxRadius = std::max(1, static_cast<int>(std::lround((idealWidth - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(alpha.bits(), alpha.width(), alpha.height(), 1,
                    static_cast<int>(alpha.bytesPerLine()), boxRadius);
        boxBlurPass(alpha.bits(), alpha.height(), alpha.width(),
                    static_cast<int>(alpha.bytesPerLine()), 1, boxRadius);
    }
}

QColor blend(const QColor& over, const QColor& under) {
    const qreal a = over.alphaF();
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
                            over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

}  // namespace

GlassPainter::GlassPainter(bool translucent, QList<GlassShadow> shadows)
    : translucent_(translucent), shadows_(std::move(shadows)) {}

QList<GlassShadow> GlassPainter::floatingBarShadows() {
    return {
        {QColor::fromRgbF(0, 0, 0, 0.32), 20, QPointF(0, 10)},
        {QColor::fromRgbF(0, 0, 0, 0.14), 3, QPointF(0, 1)},
    };
}

QPainterPath GlassPainter::capsule(const QRectF& rect) {
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    return roundedRect(rect, radius);
}

QPainterPath GlassPainter::roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QRegion GlassPainter::windowRegion(const QPainterPath& shape) {
    return QRegion(shape.toFillPolygon().toPolygon(), Qt::WindingFill);
}

void GlassPainter::clipWindowTo(QWidget& view, const QPainterPath& shape) {
    QWidget* window = view.window();
    window->setMask(windowRegion(shape.translated(view.mapTo(window, QPoint(0, 0)))));
}

QColor GlassPainter::fillColour(const QPalette& palette, bool translucent) {
    const bool dark = Palette::isDark(palette);
    // Without a blur behind it the glass alone keeps its labels readable: at
    // these opacities the label colour stays above 4.5:1 against the glass over
    // a white window (dark theme) and over a black one (light theme).
    const QColor glass = dark ? QColor::fromRgbF(0.07, 0.07, 0.08, glassOpacityDark)
                              : QColor::fromRgbF(1.0, 1.0, 1.0, glassOpacityLight);
    if (translucent) {
        return glass;
    }
    // Opaque glass stands for glass over an average desktop, so marks drawn
    // brighter than the glass stay visible.
    return blend(glass, palette.color(QPalette::Mid));
}

void GlassPainter::paint(QPainter& painter, const QPainterPath& shape, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (translucent_) {
        paintShadows(painter, shape);
    }
    painter.fillPath(shape, fillColour(palette, translucent_));

    // The light edge, brighter along the top as if lit from above. Strokes
    // are clipped to the shape so they lie just inside its outline.
    const bool dark = Palette::isDark(palette);
    const QRectF bounds = shape.boundingRect();
    QLinearGradient edge(bounds.topLeft(), bounds.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, dark ? 0.26 : 0.85));
    edge.setColorAt(1, QColor::fromRgbF(1, 1, 1, dark ? 0.10 : 0.45));
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.strokePath(shape, QPen(QBrush(edge), translucent_ ? 2.0 : 4.0));
    if (!translucent_) {
        // Without a shadow a faint outline keeps the glass apart from the desktop.
        painter.strokePath(shape, QPen(QColor::fromRgbF(0, 0, 0, dark ? 0.6 : 0.22), 2.0));
    }
    painter.restore();
}

void GlassPainter::paintShadows(QPainter& painter, const QPainterPath& shape) {
    if (shadows_.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (shape != cachedShape_ || ratio != cachedPixelRatio_) {
        cachedShadows_ = renderShadows(shape, ratio, cachedOrigin_);
        cachedShape_ = shape;
        cachedPixelRatio_ = ratio;
    }
    painter.drawImage(cachedOrigin_, cachedShadows_);
}

QImage GlassPainter::renderShadows(const QPainterPath& shape, qreal devicePixelRatio,
                                   QPointF& origin) const {
    qreal reach = 0;
    for (const GlassShadow& shadow : shadows_) {
        reach = std::max(reach, shadow.blurRadius + std::max(std::abs(shadow.offset.x()),
                                                             std::abs(shadow.offset.y())));
    }
    const QRectF area = shape.boundingRect().adjusted(-reach, -reach, reach, reach);
    origin = area.topLeft();
    const QSize pixels = (area.size() * devicePixelRatio).toSize();

    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter out(&result);
    for (const GlassShadow& shadow : shadows_) {
        QImage alpha(pixels, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter mask(&alpha);
            mask.setRenderHint(QPainter::Antialiasing);
            mask.scale(devicePixelRatio, devicePixelRatio);
            mask.translate(-origin + shadow.offset);
            mask.fillPath(shape, Qt::black);
        }
        gaussianBlur(alpha, shadow.blurRadius / 2 * devicePixelRatio);

        QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(shadow.colour);
        {
            QPainter tint(&tinted);
            tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            tint.drawImage(0, 0, alpha);
        }
        out.drawImage(0, 0, tinted);
    }
    // The shadow lies only outside the glass, so it does not darken the fill.
    out.setRenderHint(QPainter::Antialiasing);
    out.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    out.scale(devicePixelRatio, devicePixelRatio);
    out.translate(-origin);
    out.fillPath(shape, Qt::black);
    out.end();

    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}
