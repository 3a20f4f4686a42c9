/*
 * Shows a row of equal segments and lets the user pick one by mouse or arrow key. segmentRect() is
 * the single source of geometry: painting and hit testing both use it, so what is drawn and what
 * reacts to a click cannot drift apart. User input goes through pick(), which selects and then
 * emits activated(), while setCurrentIndex() alone stays silent.
 */
#include "views/common/SegmentedControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "views/common/GlassPainter.h"
#include "views/common/Palette.h"

namespace {

constexpr int controlHeight = 24;
constexpr int segmentPadding = 14;
constexpr int minimumSegmentWidth = 56;
constexpr qreal inset = 2;

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& segments, QWidget* parent)
    : QWidget(parent), segments_(segments) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControl::setCurrentIndex(int index) {
    // An index out of range clears the selection: -1 means that no segment is raised.
    currentIndex_ = (index >= 0 && index < segments_.size()) ? index : -1;
    update();
}

// Each segment gets the width of the widest. Titles 20 and 40 wide need 48 and 68 with padding, so
// the control asks for 2 * 68 = 136; titles up to 28 wide fall back to the minimum of 56.
QSize SegmentedControl::sizeHint() const {
    int widest = minimumSegmentWidth;
    for (const QString& segment : segments_) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(segment) + 2 * segmentPadding);
    }
    return {static_cast<int>(segments_.size()) * widest, controlHeight};
}

QSize SegmentedControl::minimumSizeHint() const {
    return sizeHint();
}

QRect SegmentedControl::segmentRect(int index) const {
    if (segments_.isEmpty() || index < 0 || index >= segments_.size()) {
        return {};
    }
    // Equal shares of the width; the last segment takes the rounding.
    const int count = static_cast<int>(segments_.size());
    // Multiplying before dividing makes one segment's right edge the next one's left, without
    // gaps. A width of 100 in three gives edges 0, 33, 66 and 100.
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return {left, 0, right - left, this->height()};
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool dark = Palette::isDark(colours);

    QColor groove = colours.color(QPalette::WindowText);
    groove.setAlphaF(dark ? 0.14 : 0.08);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 7;
    painter.fillPath(GlassPainter::roundedRect(bounds, radius), groove);

    // Thin dividers between segments that are not next to the selected one.
    QColor divider = colours.color(QPalette::WindowText);
    divider.setAlphaF(0.15);
    for (int i = 1; i < segments_.size(); ++i) {
        // Skips the dividers on both sides of the raised segment. With nothing selected neither
        // test matches, since i starts at 1, and all dividers are drawn.
        if (i == currentIndex_ || i - 1 == currentIndex_) {
            continue;
        }
        const qreal x = segmentRect(i).left();
        painter.setPen(QPen(divider, 1));
        painter.drawLine(QPointF(x, 6), QPointF(x, this->height() - 6));
    }

    if (currentIndex_ >= 0) {
        const QRectF selected =
            QRectF(segmentRect(currentIndex_)).adjusted(inset, inset, -inset, -inset);
        const QColor raised = dark ? QColor::fromRgbF(1, 1, 1, 0.22) : QColor(Qt::white);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, dark ? 0.3 : 0.12), 0.5));
        painter.setBrush(raised);
        // Taking the inset off the radius, 7 - 2 = 5, keeps these corners concentric with the
        // groove's.
        painter.drawPath(GlassPainter::roundedRect(selected, radius - inset));
    }

    for (int i = 0; i < segments_.size(); ++i) {
        painter.setPen(Palette::text(
            i == currentIndex_ ? Palette::TextLevel::primary : Palette::TextLevel::secondary,
            colours));
        painter.drawText(segmentRect(i), Qt::AlignCenter, segments_.at(i));
    }

    if (hasFocus()) {
        QColor ring = colours.color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 1.5));
        // The brush may still hold the raised colour, which would fill the whole control over the
        // titles.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(GlassPainter::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    for (int i = 0; i < segments_.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            pick(i);
            return;
        }
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    // Keys other than left and right go to the base class, which lets the parent handle them.
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int next = currentIndex_ + step;
    // Stops at the ends instead of wrapping. With no selection, right goes from -1 to 0, while
    // left gives -2 and does nothing.
    if (next >= 0 && next < segments_.size()) {
        pick(next);
    }
}

void SegmentedControl::pick(int index) {
    // Selects before emitting, so a slot that reads currentIndex() sees the new segment. Picking
    // the current segment again emits too.
    setCurrentIndex(index);
    emit activated(index);
}
