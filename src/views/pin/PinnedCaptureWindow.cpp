#include "views/pin/PinnedCaptureWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include "views/pin/PinGeometry.h"

namespace {

const QColor borderColour(0, 0, 0, 70);
const QColor closeControlColour(0, 0, 0, 160);

}  // namespace

PinnedCaptureWindow::PinnedCaptureWindow(QImage picture, std::function<void()> copy,
                                         QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(std::move(picture)),
      copy_(std::move(copy)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(title);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(PinGeometry::windowSize(picture_.size(), screenRatio(), zoom_));
}

qreal PinnedCaptureWindow::screenRatio() const {
    const QScreen* shownOn = screen();
    return shownOn != nullptr ? shownOn->devicePixelRatio() : devicePixelRatioF();
}

void PinnedCaptureWindow::showOn(QScreen* screen) {
    if (screen != nullptr) {
        setScreen(screen);
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const qreal ratio = screenRatio();
    if (!available.isEmpty()) {
        zoom_ = PinGeometry::openingZoom(picture_.size(), ratio, available.size());
    }
    const QSize size = PinGeometry::windowSize(picture_.size(), ratio, zoom_);
    setFixedSize(size);
    if (!available.isEmpty()) {
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void PinnedCaptureWindow::setZoom(qreal zoom, QPoint anchor) {
    const qreal from = zoom_;
    zoom_ = std::clamp(zoom, PinGeometry::minimumZoom, PinGeometry::maximumZoom);
    if (qFuzzyCompare(from, zoom_)) {
        return;
    }
    const QPoint topLeft = PinGeometry::topLeftKeeping(anchor, pos(), from, zoom_);
    setFixedSize(PinGeometry::windowSize(picture_.size(), screenRatio(), zoom_));
    move(topLeft);
    update();
}

QRect PinnedCaptureWindow::closeControlRect() const {
    return {width() - closeControlInset - closeControlSize, closeControlInset, closeControlSize,
            closeControlSize};
}

void PinnedCaptureWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !qFuzzyCompare(zoom_, 1.0));
    painter.drawImage(QRectF(rect()), picture_);
    painter.setPen(borderColour);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!hovered_ || closeControlRect().width() * 2 > width() ||
        closeControlRect().height() * 2 > height()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF control(closeControlRect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(closeControlColour);
    painter.drawEllipse(control);
    const qreal arm = control.width() * 0.18;
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(control.center() + QPointF(-arm, -arm), control.center() + QPointF(arm, arm));
    painter.drawLine(control.center() + QPointF(-arm, arm), control.center() + QPointF(arm, -arm));
}

void PinnedCaptureWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (hovered_ && closeControlRect().contains(event->position().toPoint())) {
        close();
        return;
    }
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void PinnedCaptureWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_ && event->buttons().testFlag(Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *dragOffset_);
    }
    QWidget::mouseMoveEvent(event);
}

void PinnedCaptureWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragOffset_.reset();
    }
    QWidget::mouseReleaseEvent(event);
}

void PinnedCaptureWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        close();
    }
}

void PinnedCaptureWindow::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) {
        setZoom(PinGeometry::zoomedBy(zoom_, notches), event->globalPosition().toPoint());
    }
    event->accept();
}

void PinnedCaptureWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
    } else if (event->matches(QKeySequence::Copy)) {
        if (copy_) {
            copy_();
        }
    } else {
        QWidget::keyPressEvent(event);
    }
}

void PinnedCaptureWindow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    update();
}

void PinnedCaptureWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    update();
}
