/*
 * Shows a capture fitted into a rounded frame with a name label over it, and tells a click from
 * the start of a drag. Painting goes from the shadow to the image, its outline and then the label,
 * using a scaled copy that is rebuilt when the pixel ratio changes. A left press inside the frame
 * stores its position; moving far enough turns it into a drag request, while an earlier release is
 * left to the base class as a click.
 */
#include "views/capture/PreviewThumbnailButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "views/common/Palette.h"

namespace {

constexpr int nameFontPixelSize = 11;
// A plain button shows that it is held down by fading its label.
constexpr qreal pressedOpacity = 0.8;
constexpr qreal strokeWidth = 1;
constexpr qreal strokeOpacity = 0.18;

}  // namespace

PreviewThumbnailButton::PreviewThumbnailButton(const QImage& image, const QString& displayName,
                                               bool translucent, QWidget* parent)
    : QAbstractButton(parent),
      image_(image),
      displayName_(displayName),
      translucent_(translucent),
      shadow_(translucent,
              {{QColor::fromRgbF(0, 0, 0, shadowOpacity), shadowBlurRadius, shadowOffset}}),
      labelGlass_(translucent) {
    setAccessibleName(displayName);
    // The preview panel never takes the keyboard from the application in use.
    setFocusPolicy(Qt::NoFocus);

    QFont nameFont = font();
    nameFont.setPixelSize(nameFontPixelSize);
    nameFont.setWeight(QFont::Medium);
    // Set on the widget itself, because measuring, shortening and drawing the label all use the
    // widget's font.
    setFont(nameFont);

    setFixedSize(sizeHint());
    // Only the drawn shapes are ours; the card shows through everywhere else,
    // also when the button is rendered on its own.
    setAttribute(Qt::WA_NoSystemBackground);
}

QSize PreviewThumbnailButton::sizeHint() const {
    // The margin counts on both sides: 290 + 28 by 180 + 28 gives a widget of 318 by 208.
    return thumbnailSize.grownBy(QMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin));
}

QRect PreviewThumbnailButton::thumbnailRect() const {
    return {QPoint(shadowMargin, shadowMargin), thumbnailSize};
}

void PreviewThumbnailButton::setNotice(const QString& notice) {
    // The accessible name stays the display name; just the painted label changes.
    notice_ = notice;
    update();
}

QString PreviewThumbnailButton::shownName() const {
    // The maximum width includes the padding, so the text itself gets 200 - 10 - 10 = 180 pixels.
    const int room = nameMaximumWidth - namePadding.left() - namePadding.right();
    // A file name may hold a line break; the label is one line all the same.
    QString oneLine = notice_.isEmpty() ? displayName_ : notice_;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Shortening in the middle keeps the start of a file name and its extension readable.
    return fontMetrics().elidedText(oneLine, Qt::ElideMiddle, room);
}

QRect PreviewThumbnailButton::nameLabelRect() const {
    const QFontMetrics metrics = fontMetrics();
    const QSize text(metrics.horizontalAdvance(shownName()), metrics.height());
    const QSize label = text.grownBy(namePadding);
    const QRect thumbnail = thumbnailRect();
    // Adds the height to the top because QRect::bottom() lies one pixel short of the true edge.
    // With a text height of 14 the label is 24 high and starts at y = 14 + 180 - 10 - 24 = 160.
    return {QPoint(thumbnail.left() + nameInset,
                   thumbnail.top() + thumbnail.height() - nameInset - label.height()),
            label};
}

bool PreviewThumbnailButton::hitButton(const QPoint& position) const {
    // Tests the centre of the pixel; the shadow margin and the cut corners do not react.
    return thumbnailShape().contains(QPointF(position) + QPointF(0.5, 0.5));
}

QPainterPath PreviewThumbnailButton::thumbnailShape() const {
    return GlassPainter::roundedRect(QRectF(thumbnailRect()), cornerRadius);
}

void PreviewThumbnailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Without a compositor the window is clipped to its shapes, and a shadow
    // would only darken the clipped edge.
    if (translucent_) {
        shadow_.paintShadows(painter, thumbnailShape());
    }
    if (isDown()) {
        // Set after the shadow is painted, so a press does not fade the shadow.
        painter.setOpacity(pressedOpacity);
    }
    paintThumbnail(painter);
    paintNameLabel(painter);
}

const QPixmap& PreviewThumbnailButton::scaledImage() {
    const qreal ratio = devicePixelRatioF();
    // The stored ratio starts at 0, so the first paint scales a non-null image. A null image
    // leaves the pixmap null, which the caller checks.
    if (ratio != scaledRatio_ && !image_.isNull()) {
        const QSize pixels = (QSizeF(thumbnailSize) * ratio).toSize();
        // The whole capture stays visible: at ratio 2 the frame is 580 by 360 pixels, and a 1920
        // by 1080 capture becomes 580 by 326.
        QImage fitted = image_.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Without the ratio the pixmap would report its size in device pixels and be drawn too
        // large on a scaled screen.
        fitted.setDevicePixelRatio(ratio);
        scaled_ = QPixmap::fromImage(std::move(fitted));
        scaledRatio_ = ratio;
    }
    return scaled_;
}

void PreviewThumbnailButton::paintThumbnail(QPainter& painter) {
    const QPainterPath shape = thumbnailShape();
    const QPixmap& image = scaledImage();
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        QRectF target(QPointF(), image.deviceIndependentSize());
        // Centres an image whose proportions differ from the frame's, leaving equal gaps on two
        // opposite sides.
        target.moveCenter(QRectF(thumbnailRect()).center());
        painter.drawPixmap(target, image, QRectF(image.rect()));
        painter.restore();
    }
    // Drawn after the clip is lifted, since half of the line's width lies outside the shape.
    painter.strokePath(shape, QPen(QColor::fromRgbF(1, 1, 1, strokeOpacity), strokeWidth));
}

void PreviewThumbnailButton::paintNameLabel(QPainter& painter) {
    const QRect label = nameLabelRect();
    labelGlass_.paint(painter, GlassPainter::capsule(QRectF(label)), palette());
    painter.setPen(Palette::text(Palette::TextLevel::primary, palette()));
    painter.drawText(label.marginsRemoved(namePadding),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());
}

void PreviewThumbnailButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    // The base class sets the button down only for a hit, so a press in the margin never arms a
    // drag.
    if (event->button() == Qt::LeftButton && isDown()) {
        pressPosition_ = event->position().toPoint();
    }
}

void PreviewThumbnailButton::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both axes: with a drag distance of 10, moving 6 across and 4 down
    // is enough.
    if (pressPosition_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *pressPosition_).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Cleared before the signal, so moves that arrive while a slot runs cannot request a
        // second drag for the same press.
        pressPosition_.reset();
        // Not down any more, so the release that ends the drag is no click.
        setDown(false);
        emit dragRequested();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void PreviewThumbnailButton::mouseReleaseEvent(QMouseEvent* event) {
    pressPosition_.reset();
    QAbstractButton::mouseReleaseEvent(event);
}
