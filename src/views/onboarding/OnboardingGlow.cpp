/*
 * Draws a round glow that fades outwards, then a mark centred on it, with a blurred shadow in
 * between if one is set. The setters only store values and ask for a repaint; paintEvent builds
 * the gradient, the mark's pixmap and the shadow anew each time. The shadow is made from the
 * finished mark, so it follows the outline of a symbol or a rounded image alike. Symbol and image
 * exclude each other, and whichever was set last is shown.
 */
#include "views/onboarding/OnboardingGlow.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "views/common/GlassPainter.h"
#include "views/common/SoftRadialGradient.h"
#include "views/common/SymbolImages.h"

namespace {

// A soft copy of an image's coverage in one colour: scaling it down and back up
// smoothly spreads every edge over about the blur radius.
QImage blurredSilhouette(const QImage& source, const QColor& colour, qreal blurPixels) {
    QImage silhouette = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&silhouette);
        // SourceIn keeps the alpha of what is already there and takes the new colour, so the
        // mark's own colours vanish and only its shape stays.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(silhouette.rect(), colour);
    }
    // Padded so the blur may spread past the image's own edges.
    const int pad = static_cast<int>(std::ceil(blurPixels));
    QImage padded(silhouette.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter copy(&padded);
        copy.drawImage(pad, pad, silhouette);
    }
    // A blur of 12 pixels gives a factor of 6, so a 120 pixel image shrinks to 20 and is stretched
    // back. Blurs of 2 pixels or less give 1, which leaves the image unscaled.
    const qreal factor = std::max(1.0, blurPixels / 2);
    // At least one pixel each way, as scaling to an empty size would give a null image.
    const QSize small(std::max(1, static_cast<int>(padded.width() / factor)),
                      std::max(1, static_cast<int>(padded.height() / factor)));
    return padded.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(padded.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

OnboardingGlow::OnboardingGlow(int diameter, QWidget* parent)
    : QWidget(parent), diameter_(diameter) {
    setFixedSize(diameter, diameter);
}

void OnboardingGlow::setGlow(Palette::Colour colour, qreal centreOpacity, qreal blurRadius) {
    glowColour_ = colour;
    glowOpacity_ = centreOpacity;
    glowBlur_ = blurRadius;
    update();
}

void OnboardingGlow::setSymbol(const QString& symbol, int size, Palette::Colour colour) {
    symbol_ = symbol;
    symbolColour_ = colour;
    markSide_ = size;
    // Drops any earlier image, so that an empty symbol leaves no mark instead of bringing the old
    // image back.
    image_ = QIcon();
    setAccessibleName(symbol);
    update();
}

void OnboardingGlow::setImage(const QIcon& image, int side, qreal cornerRadius) {
    image_ = image;
    markSide_ = side;
    cornerRadius_ = cornerRadius;
    // markPixmap looks at the symbol first, so a symbol left here would hide the image.
    symbol_.clear();
    update();
}

void OnboardingGlow::setShadow(std::optional<Shadow> shadow) {
    shadow_ = shadow;
    update();
}

QSize OnboardingGlow::sizeHint() const {
    return {diameter_, diameter_};
}

void OnboardingGlow::paintGlow(QPainter& painter) const {
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = diameter_ / 2.0;
    QColor colour = Palette::colour(glowColour_, palette());
    colour.setAlphaF(glowOpacity_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SoftRadialGradient::make(centre, colour, radius, glowBlur_));
    // The blur's little spread past the frame is cut at it, where the glow
    // has all but faded.
    painter.drawEllipse(centre, radius, radius);
}

// Gives the mark at the screen's pixel density, or a null pixmap when there is neither a symbol
// nor a usable image; paintEvent then shows the glow alone.
QPixmap OnboardingGlow::markPixmap(qreal ratio) const {
    if (!symbol_.isEmpty()) {
        return SymbolImages::pixmap(symbol_, markSide_, Palette::colour(symbolColour_, palette()),
                                    ratio);
    }
    if (image_.isNull() || markSide_ <= 0) {
        return {};
    }
    // Worked out in device pixels: a side of 90 at a ratio of 1.5 gives 135. The corner radius is
    // scaled in the same way below.
    const int edge = qRound(markSide_ * ratio);
    QPixmap rounded(edge, edge);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(GlassPainter::roundedRect(QRectF(0, 0, edge, edge), cornerRadius_ * ratio));
    // Asked for at ratio 1.0 because the edge already includes the screen's ratio.
    painter.drawPixmap(QRect(0, 0, edge, edge), image_.pixmap(QSize(edge, edge), 1.0));
    painter.end();
    // Set only after the drawing, whose coordinates are plain pixels; from here on the pixmap
    // measures markSide_ in logical points.
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

void OnboardingGlow::paintMarkShadow(QPainter& painter, const QPixmap& mark,
                                     const QRectF& at) const {
    if (!shadow_ || shadow_->opacity <= 0) {
        return;
    }
    QColor colour =
        shadow_->colour ? Palette::colour(*shadow_->colour, palette()) : QColor(Qt::black);
    colour.setAlphaF(shadow_->opacity);
    const qreal ratio = mark.devicePixelRatio();
    const qreal blurPixels = shadow_->blurRadius * ratio;
    QImage soft = blurredSilhouette(mark.toImage(), colour, blurPixels);
    soft.setDevicePixelRatio(ratio);
    // The padding is rounded up in pixels just as blurredSilhouette does it, then turned into
    // points: a radius of 5 at a ratio of 1.5 is 7.5 pixels, padded by 8, or about 5.33 points.
    const qreal pad = std::ceil(blurPixels) / ratio;
    painter.drawImage(at.topLeft() + shadow_->offset - QPointF(pad, pad), soft);
}

void OnboardingGlow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintGlow(painter);

    const QPixmap mark = markPixmap(painter.device()->devicePixelRatioF());
    if (mark.isNull()) {
        return;
    }
    const QRectF at((width() - markSide_) / 2.0, (height() - markSide_) / 2.0, markSide_,
                    markSide_);
    // The shadow goes first so that the mark covers it.
    paintMarkShadow(painter, mark, at);
    painter.drawPixmap(at.topLeft(), mark);
}
