/*
 * Draws a row of dots and moves the emphasis from one to another when the current page changes.
 * One animation runs from 0 to 1, and emphasis turns its value into a weight for each dot, from
 * which diameter and opacity both follow. Only the dots of the current and the previous page take
 * part.
 */
#include "views/onboarding/OnboardingPageDots.h"

#include <QPainter>

#include "views/common/Palette.h"

namespace {

constexpr qreal currentDiameter = 7;
constexpr qreal otherDiameter = 6;
constexpr qreal otherOpacity = 0.15;
constexpr int spacing = 7;

}  // namespace

OnboardingPageDots::OnboardingPageDots(int count, QWidget* parent)
    : QWidget(parent), count_(count) {
    // Presses on the dots pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    change_.setStartValue(0.0);
    change_.setEndValue(1.0);
    change_.setDuration(200);
    change_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&change_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setFixedSize(sizeHint());
}

void OnboardingPageDots::setCurrentPage(int page) {
    if (page == current_) {
        return;
    }
    previous_ = current_;
    current_ = page;
    // A change during a running animation starts over from the new pair of dots; an older one
    // still fading drops to faint at once.
    change_.stop();
    if (isVisible()) {
        change_.start();
    } else {
        // Nobody would see the movement, so the animation is put straight at its end.
        change_.setCurrentTime(change_.duration());
    }
    update();
}

qreal OnboardingPageDots::emphasis(int index) const {
    const qreal progress =
        change_.state() == QAbstractAnimation::Running ? change_.currentValue().toReal() : 1.0;
    if (index == current_) {
        // Both indices are equal only before the first change, when the starting dot is simply
        // solid.
        return index == previous_ ? 1.0 : progress;
    }
    if (index == previous_) {
        return 1.0 - progress;
    }
    return 0;
}

qreal OnboardingPageDots::dotDiameter(int index) const {
    // Halfway through a change both dots are 6 + 1 * 0.5 = 6.5 across.
    return otherDiameter + (currentDiameter - otherDiameter) * emphasis(index);
}

qreal OnboardingPageDots::dotOpacity(int index) const {
    return otherOpacity + (1 - otherOpacity) * emphasis(index);
}

QSize OnboardingPageDots::sizeHint() const {
    // Room for the larger dot everywhere, so nothing moves while they change.
    return {int(count_ * currentDiameter + (count_ - 1) * spacing), int(currentDiameter)};
}

void OnboardingPageDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor primary = Palette::text(Palette::TextLevel::primary, palette());
    for (int i = 0; i < count_; ++i) {
        const qreal diameter = dotDiameter(i);
        // Each dot has a slot of 7 plus a gap of 7, so the dot at index 2 is centred at 2 * 14 +
        // 3.5 = 31.5 whatever its present diameter.
        const QPointF centre(i * (currentDiameter + spacing) + currentDiameter / 2, height() / 2.0);
        QColor colour = primary;
        colour.setAlphaF(primary.alphaF() * dotOpacity(i));
        painter.setBrush(colour);
        painter.drawEllipse(centre, diameter / 2, diameter / 2);
    }
}
