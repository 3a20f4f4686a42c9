#include "platform/linux/portal/AreaSelectionOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>

#include "platform/PanelWindowHints.h"
#include "platform/linux/portal/SelectionMapping.h"

namespace {

// A press that moves less than this is a click, not a drag.
constexpr int dragThreshold = 3;
const QColor dimmed(0, 0, 0, 110);
const QColor labelBackground(0, 0, 0, 180);
// Between the selection's edge and its size label, and around the label's text.
constexpr int labelGap = 6;
constexpr int labelPadding = 4;

}  // namespace

AreaSelectionOverlay::AreaSelectionOverlay(PanelWindowHints* hints, QWidget* parent)
    : QWidget(parent, (hints != nullptr ? Qt::Tool : Qt::X11BypassWindowManagerHint) |
                          Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      hints_(hints) {
    setWindowTitle(QStringLiteral("Clipwren Area Selection"));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AreaSelectionOverlay::select(const QImage& picture, const QRect& layout, Answer answer) {
    picture_ = picture;
    layout_ = layout;
    shown_ = QPixmap();
    if (answer) {
        // Queued: whoever gets the answer may destroy the overlay, which
        // must not happen inside its own mouse or key handler.
        connect(
            this, &AreaSelectionOverlay::selected, this,
            [answer](QRect logicalRect) { answer(logicalRect); }, Qt::QueuedConnection);
        connect(
            this, &AreaSelectionOverlay::cancelled, this, [answer] { answer(std::nullopt); },
            Qt::QueuedConnection);
    }
    setGeometry(layout);
    if (hints_ != nullptr) {
        hints_->prepareFloatingPanel(*this, PanelWindowHints::Keys::escape);
        // Only a full-screen window may cover the desktop's panels; any
        // other the compositor keeps to the work area.
        setWindowState(windowState() | Qt::WindowFullScreen);
        show();
        hints_->panelShown(*this);
        return;
    }
    // Mapped last, it lies above every other window.
    show();
    // Where the window system gives it the keyboard, Escape works.
    activateWindow();
}

QRect AreaSelectionOverlay::selection() const {
    if (!pressedAt_ || !dragging_) {
        return {};
    }
    const QPoint from = *pressedAt_;
    const QRect dragged(
        QPoint(std::min(from.x(), pointer_.x()), std::min(from.y(), pointer_.y())),
        QSize(std::abs(pointer_.x() - from.x()), std::abs(pointer_.y() - from.y())));
    return dragged.intersected(rect());
}

void AreaSelectionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QSize deviceSize = (QSizeF(size()) * ratio).toSize();
    if (!picture_.isNull() && shown_.size() != deviceSize) {
        shown_ = QPixmap::fromImage(
            picture_.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        shown_.setDevicePixelRatio(ratio);
    }
    if (shown_.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else {
        painter.drawPixmap(0, 0, shown_);
    }

    const QRect area = selection();
    for (const QRect& outside : QRegion(rect()).subtracted(QRegion(area))) {
        painter.fillRect(outside, dimmed);
    }
    if (area.isEmpty()) {
        return;
    }
    QPen outline(Qt::white);
    outline.setWidth(0);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    paintSizeLabel(painter, area);
}

// The size of what will be taken, in the picture's pixels: below the
// selection, else above it, else inside it.
void AreaSelectionOverlay::paintSizeLabel(QPainter& painter, const QRect& area) {
    const QSize pixels =
        SelectionMapping::pictureRect(area.translated(layout_.topLeft()), layout_, picture_.size())
            .size();
    const QString text = QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height());
    const QFontMetrics metrics(font());
    const QSize box(metrics.horizontalAdvance(text) + 2 * labelPadding,
                    metrics.height() + labelPadding);
    int top = area.bottom() + 1 + labelGap;
    if (top + box.height() > height()) {
        top = area.top() - labelGap - box.height();
    }
    if (top < 0) {
        top = area.top() + labelGap;
    }
    const int left = std::clamp(area.left(), 0, std::max(0, width() - box.width()));
    const QRect label(QPoint(left, top), box);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(labelBackground);
    painter.drawRoundedRect(label, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
}

void AreaSelectionOverlay::mousePressEvent(QMouseEvent* event) {
    if (answered_) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        finish(std::nullopt);
    } else if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        pointer_ = *pressedAt_;
        dragging_ = false;
        update();
    }
}

void AreaSelectionOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (answered_ || !pressedAt_) {
        return;
    }
    pointer_ = event->position().toPoint();
    if ((pointer_ - *pressedAt_).manhattanLength() >= dragThreshold) {
        dragging_ = true;
    }
    update();
}

void AreaSelectionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (answered_ || !pressedAt_ || event->button() != Qt::LeftButton) {
        return;
    }
    pointer_ = event->position().toPoint();
    if ((pointer_ - *pressedAt_).manhattanLength() >= dragThreshold) {
        dragging_ = true;
    }
    if (!dragging_) {
        finish(std::nullopt);
        return;
    }
    const QRect area = selection();
    pressedAt_.reset();
    dragging_ = false;
    if (area.isEmpty()) {
        // A drag along one line: nothing to take yet, so the user may drag again.
        update();
        return;
    }
    finish(area.translated(layout_.topLeft()));
}

void AreaSelectionOverlay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A managed overlay that loses the keyboard (the user switched to
    // another window) would stay over everything, deaf to Escape, while
    // the keys go to a window behind it: it gives up instead.
    if (event->type() != QEvent::ActivationChange || hints_ == nullptr) {
        return;
    }
    if (isActiveWindow()) {
        wasActive_ = true;
    } else if (wasActive_) {
        finish(std::nullopt);
    }
}

void AreaSelectionOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AreaSelectionOverlay::finish(std::optional<QRect> logicalRect) {
    if (answered_) {
        return;
    }
    answered_ = true;
    pressedAt_.reset();
    hide();
    if (logicalRect) {
        emit selected(*logicalRect);
    } else {
        emit cancelled();
    }
}
