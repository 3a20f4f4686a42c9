/*
 * Paints three blurred orbs whose places follow one drift value from 0 to 1. The animation feeds
 * setDrift(), which asks for a repaint only when the rounded drift differs from the one last
 * painted; paintEvent() then draws cached images at the new places. Switching on, showing and
 * turning round at an end all go through runIfShown(), which starts or resumes the animation only
 * while it is switched on and the widget is visible.
 */
#include "views/onboarding/OnboardingBackground.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "views/common/Palette.h"
#include "views/common/SoftRadialGradient.h"

namespace {

constexpr std::array<OnboardingBackground::Orb, 3> orbTable{{
    {Palette::Colour::blue, 0.07, 110, 220, {-50, 40}, {50, -40}, 30},
    {Palette::Colour::purple, 0.05, 80, 160, {60, -50}, {-60, 50}, 25},
    {Palette::Colour::cyan, 0.04, 60, 120, {-20, -60}, {80, 20}, 20},
}};

// Half a point: the smallest step of an orb worth a repaint.
constexpr qreal drawnStep = 0.5;

// The ease in and out of the desktop's own animations.
QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The last point must be (1, 1), or the curve would not end at full progress.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

OnboardingBackground::OnboardingBackground(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(driftMilliseconds);
    animation_->setEasingCurve(easeInOut());
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setDrift(value.toReal()); });
    // At either end the drift turns round, for as long as it runs.
    connect(animation_, &QAbstractAnimation::finished, this, [this] {
        // Turning the direction before the restart matters: start() begins at the end that fits
        // the direction, so a backward run sets off from 1 and the orbs do not jump.
        animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward
                                     ? QAbstractAnimation::Backward
                                     : QAbstractAnimation::Forward);
        runIfShown();
    });
}

const std::array<OnboardingBackground::Orb, 3>& OnboardingBackground::orbs() {
    return orbTable;
}

void OnboardingBackground::setAnimating(bool on) {
    // A repeated call must not send a running drift back to its start.
    if (on == animating_) {
        return;
    }
    animating_ = on;
    if (on) {
        animation_->setDirection(QAbstractAnimation::Forward);
        animation_->setCurrentTime(0);
        runIfShown();
    } else {
        // Off means the orbs rest where they start.
        animation_->stop();
        animation_->setDirection(QAbstractAnimation::Forward);
        // stop() leaves the last value standing, so the drift is put back by hand.
        setDrift(0);
    }
}

bool OnboardingBackground::isDrifting() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void OnboardingBackground::runIfShown() {
    if (!animating_ || !isVisible()) {
        return;
    }
    switch (animation_->state()) {
        case QAbstractAnimation::Running:
            break;
        case QAbstractAnimation::Paused:
            // Resuming goes on from the paused time, where start() would rewind.
            animation_->resume();
            break;
        case QAbstractAnimation::Stopped:
            animation_->start();
            break;
    }
}

void OnboardingBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runIfShown();
}

void OnboardingBackground::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nothing to see: no frames until it shows again, from where it stopped.
    if (animation_->state() == QAbstractAnimation::Running) {
        animation_->pause();
    }
}

void OnboardingBackground::setDrift(qreal drift) {
    drift_ = drift;
    // Rounds to steps of 0.005: a drift of 0.123 gives 24.6, then 25, then 0.125. paintEvent()
    // uses the same expression, so the exact comparison below holds. The initial drawn value of -1
    // matches no drift, so the first one asks for a paint.
    const qreal rounded = std::round(drift * 100 / drawnStep) * drawnStep / 100;
    if (rounded != drawnDrift_) {
        update();
    }
}

// The blue orb goes from (-50, 40) to (50, -40), so a drift of 0.25 gives (-25, 20) and 0.5 puts
// it in the middle. An index outside the table makes at() throw.
QRectF OnboardingBackground::orbFrame(int orb, qreal drift) const {
    const Orb& o = orbTable.at(static_cast<std::size_t>(orb));
    const QPointF offset = o.restingOffset + (o.driftedOffset - o.restingOffset) * drift;
    const QPointF centre = QRectF(rect()).center() + offset;
    return {centre.x() - o.frameSide / 2, centre.y() - o.frameSide / 2, o.frameSide, o.frameSide};
}

const QImage& OnboardingBackground::orbImage(int orb, qreal devicePixelRatio) {
    QImage& image = orbImages_.at(static_cast<std::size_t>(orb));
    const bool dark = Palette::isDark(palette());
    // A cached image serves only for the same pixel ratio and the same light or dark palette.
    if (!image.isNull() && image.devicePixelRatio() == devicePixelRatio && imagesDark_ == dark) {
        return image;
    }
    if (dark != imagesDark_) {
        // The dark flag is shared by the three images, so all are dropped together; otherwise the
        // others would pass the check above with the old colours.
        for (QImage& other : orbImages_) {
            other = QImage();
        }
        imagesDark_ = dark;
    }
    const Orb& o = orbTable.at(static_cast<std::size_t>(orb));
    // The blur spreads past the frame, so the image has room around it.
    const qreal side = 2 * SoftRadialGradient::reach(o.endRadius, o.blurRadius);
    const int pixels = static_cast<int>(std::ceil(side * devicePixelRatio));
    image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the gradient is blended in.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(devicePixelRatio, devicePixelRatio);
    const QPointF centre(side / 2, side / 2);
    QColor colour = Palette::colour(o.colour, palette());
    colour.setAlphaF(o.centreOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SoftRadialGradient::make(centre, colour, o.endRadius, o.blurRadius));
    painter.drawEllipse(centre, side / 2, side / 2);
    painter.end();
    // Set only after painting, because the painter was already scaled by hand; set earlier, the
    // ratio would count twice.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void OnboardingBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Records what is about to be drawn, which setDrift() compares against.
    drawnDrift_ = std::round(drift_ * 100 / drawnStep) * drawnStep / 100;
    for (int orb = 0; orb < static_cast<int>(orbTable.size()); ++orb) {
        const Orb& o = orbTable.at(static_cast<std::size_t>(orb));
        const QPointF centre = orbFrame(orb, drawnDrift_).center();
        const qreal reach = SoftRadialGradient::reach(o.endRadius, o.blurRadius);
        // The image is twice the reach wide, so this corner puts its middle on the orb's centre.
        painter.drawImage(centre - QPointF(reach, reach), orbImage(orb, ratio));
    }
}
