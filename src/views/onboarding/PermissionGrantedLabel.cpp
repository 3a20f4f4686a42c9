/*
 * Paints a check mark and a fixed text as one centred block, scaled and faded by a single number.
 * That number, presence_, rests at 1; appear() drops it to almost nothing and the animation drives
 * it back up, with a repaint for every value. Hiding ends the run and restores 1.
 */
#include "views/onboarding/PermissionGrantedLabel.h"

#include <QPainter>
#include <QVariantAnimation>

#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"
#include "views/common/Typography.h"

namespace {

// Never quite zero: a scale of nothing would have no centre to grow from.
constexpr qreal smallestScale = 0.00001;

}  // namespace

PermissionGrantedLabel::PermissionGrantedLabel(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setFont(Typography::systemFont(pixelSize, QFont::Medium));
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_->setStartValue(smallestScale);
    animation_->setEndValue(1.0);
    animation_->setDuration(appearMilliseconds);
    // A light overshoot, as a lively spring settles.
    animation_->setEasingCurve(QEasingCurve(QEasingCurve::OutBack));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The easing overshoots, so presence_ rises slightly above 1 before it settles at 1.
        presence_ = value.toReal();
        update();
    });
}

QString PermissionGrantedLabel::text() const {
    return QStringLiteral("Permission granted");
}

// Starting a running animation does nothing, so it is stopped first; a second call midway then
// begins again from the smallest scale.
void PermissionGrantedLabel::appear() {
    animation_->stop();
    presence_ = smallestScale;
    animation_->start();
    update();
}

void PermissionGrantedLabel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden halfway: the next time it shows, it shows whole.
    animation_->stop();
    // Stopping leaves the last animated value in place, so the full one is set by hand.
    presence_ = 1;
}

QSize PermissionGrantedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {pixelSize + symbolSpacing + metrics.horizontalAdvance(text()) + 1,
            std::max(pixelSize, metrics.height())};
}

void PermissionGrantedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Opacity must stay within 0 to 1 while the scale may overshoot: a presence of 1.05 paints
    // fully opaque at 105 percent.
    painter.setOpacity(std::clamp(presence_, 0.0, 1.0));
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin and back makes it the fixed point of the scaling; otherwise
    // the label would grow out of its top left corner.
    painter.translate(centre);
    painter.scale(presence_, presence_);
    painter.translate(-centre);

    const QColor green = Palette::colour(Palette::Colour::green, palette());
    const QPixmap mark = SymbolImages::pixmap(QStringLiteral("checkmark.circle.fill"), pixelSize,
                                              green, painter.device()->devicePixelRatioF());
    // With a hint 150 wide in a widget of 170, left is 10, the mark starts at 10 and the text at
    // 10 + 15 + 6 = 31.
    const qreal left = (width() - sizeHint().width()) / 2.0;
    painter.drawPixmap(QPointF(left, (height() - pixelSize) / 2.0), mark);
    painter.setPen(green);
    painter.drawText(QRectF(left + pixelSize + symbolSpacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
