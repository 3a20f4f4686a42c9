/*
 * Draws a switch from the button state that QAbstractButton keeps: checked, down, enabled and
 * focused each change the next paint, and no state is stored here. The colour is chosen first,
 * then track, knob and focus ring are painted in that order, each over the last.
 */
#include "views/common/ToggleSwitch.h"

#include <QPainter>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"

namespace {

constexpr qreal knobInset = 2;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(trackSize);
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const {
    return trackSize;
}

bool ToggleSwitch::hitButton(const QPoint& position) const {
    // The whole rectangle takes the click, including the corners outside the rounded track.
    return rect().contains(position);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const QPalette& colours = palette();
    const bool dark = Palette::isDark(colours);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QColor trackColour = Palette::colour(Palette::Colour::blue, colours);
    if (!isChecked()) {
        trackColour = colours.color(QPalette::WindowText);
        trackColour.setAlphaF(dark ? 0.28 : 0.18);
    }
    if (isDown()) {
        trackColour = trackColour.darker(115);
    }
    painter.fillPath(GlassPainter::capsule(track), trackColour);

    const qreal diameter = track.height() - 2 * knobInset;
    // For the 38 by 22 switch the track runs from 0.5 to 37.5 and is 21 high, so the knob is 21 -
    // 4 = 17 wide. Its left edge is at 2.5 when off and at 37.5 - 2 - 17 = 18.5 when on.
    const qreal left =
        isChecked() ? track.right() - knobInset - diameter : track.left() + knobInset;
    const QRectF knob(left, track.top() + knobInset, diameter, diameter);
    // A faint rim keeps the white knob apart from a light track.
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12), 0.5));
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(knob);

    if (hasFocus()) {
        QColor ring = colours.color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(GlassPainter::capsule(track.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
}
