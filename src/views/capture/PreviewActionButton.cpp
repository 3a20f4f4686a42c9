#include "views/capture/PreviewActionButton.h"

#include <QPainter>
#include <cmath>

#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"

namespace {

// A plain button shows that it is held down by fading its symbol.
constexpr qreal pressedOpacity = 0.55;

// The nearest device pixel, so the symbol is not smeared over two pixels at 1x.
qreal alignToPixels(qreal position, qreal devicePixelRatio) {
    return std::round(position * devicePixelRatio) / devicePixelRatio;
}

}  // namespace

PreviewActionButton::PreviewActionButton(const QString& systemImage, const QString& toolTip,
                                         QWidget* parent)
    : QAbstractButton(parent), systemImage_(systemImage) {
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    // The preview panel never takes the keyboard from the application in use.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(diameter, diameter);
    // Only the drawn shapes are ours; the card shows through everywhere else,
    // also when the button is rendered on its own.
    setAttribute(Qt::WA_NoSystemBackground);
}

QSize PreviewActionButton::sizeHint() const {
    return {diameter, diameter};
}

bool PreviewActionButton::hitButton(const QPoint& position) const {
    // Pixel centres, so the circle is symmetric about the frame's centre.
    const QPointF fromCentre = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    const qreal radius = std::min(width(), height()) / 2.0;
    return QPointF::dotProduct(fromCentre, fromCentre) <= radius * radius;
}

const QPixmap& PreviewActionButton::symbol() {
    const QColor colour = Palette::text(Palette::TextLevel::primary, palette());
    const qreal ratio = devicePixelRatioF();
    if (colour != symbolColour_ || ratio != symbolRatio_) {
        symbol_ = SymbolImages::pixmap(systemImage_, symbolPointSize, colour, ratio);
        symbolColour_ = colour;
        symbolRatio_ = ratio;
    }
    return symbol_;
}

void PreviewActionButton::paintEvent(QPaintEvent*) {
    const QPixmap& symbol = this->symbol();
    if (symbol.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown()) {
        painter.setOpacity(pressedOpacity);
    }
    const qreal ratio = symbol.devicePixelRatio();
    const QSizeF size = symbol.deviceIndependentSize();
    const QPointF topLeft(alignToPixels((width() - size.width()) / 2, ratio),
                          alignToPixels((height() - size.height()) / 2, ratio));
    painter.drawPixmap(topLeft, symbol);
}
