/*
 * Draws a countdown capsule in the middle of the widget and turns a left click inside it into a
 * cancel request. The count comes from outside through the setter; nothing here counts down or
 * hides the pill. Painting, hit testing and window clipping share one shape, so the area that
 * reacts is the area that is drawn.
 */
#include "views/capture/CountdownPillView.h"

#include <QMouseEvent>
#include <QPainter>

#include "views/common/Palette.h"
#include "views/common/Typography.h"

namespace {

constexpr int textPixelSize = 15;

}  // namespace

CountdownPillView::CountdownPillView(int secondsLeft, bool translucent, QWidget* parent)
    : QWidget(parent),
      secondsLeft_(secondsLeft),
      translucent_(translucent),
      glass_(translucent, GlassPainter::floatingBarShadows()) {
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setFont(Typography::systemFont(textPixelSize, QFont::DemiBold));
    setToolTip(QStringLiteral("Click to cancel"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(contentSize);
}

void CountdownPillView::setSecondsLeft(int seconds) {
    secondsLeft_ = seconds;
    // The accessible name holds the count too, so it has to change with the painted text.
    setAccessibleName(text());
    update();
}

QString CountdownPillView::text() const {
    return QStringLiteral("Capture in %1 s").arg(secondsLeft_);
}

QRect CountdownPillView::contentRect() const {
    // Centres the fixed-size content: a 200 by 60 widget puts it at (18, 8). The minimum size
    // keeps both offsets from going negative.
    return {QPoint((width() - contentSize.width()) / 2, (height() - contentSize.height()) / 2),
            contentSize};
}

QPainterPath CountdownPillView::glassShape() const {
    return GlassPainter::capsule(QRectF(contentRect()));
}

void CountdownPillView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    glass_.paint(painter, glassShape(), palette());
    painter.setPen(Palette::text(Palette::TextLevel::primary, palette()));
    painter.drawText(contentRect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CountdownPillView::mouseReleaseEvent(QMouseEvent* event) {
    // The release position decides, so dragging off the capsule before letting go does not cancel.
    if (event->button() == Qt::LeftButton && glassShape().contains(event->position())) {
        emit cancelRequested();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CountdownPillView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The centred shape moves with the widget's size, so the clip is computed again.
    clipWindowToCapsule();
}

void CountdownPillView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    clipWindowToCapsule();
}

void CountdownPillView::clipWindowToCapsule() {
    if (translucent_) {
        return;
    }
    // Without a compositor the window's corners cannot be clear: cut them away.
    GlassPainter::clipWindowTo(*this, glassShape());
}
