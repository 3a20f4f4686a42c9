/*
 * Paints one named symbol in a fixed square, asking for a new pixmap on each paint, so a change of
 * palette or screen is picked up without a cache to clear.
 */
#include "views/common/SymbolLabel.h"

#include <QPainter>

#include "views/common/SymbolImages.h"

SymbolLabel::SymbolLabel(const QString& symbol, int size, Palette::Colour colour, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), colour_(colour) {
    setFixedSize(size, size);
}

QSize SymbolLabel::sizeHint() const {
    return {size_, size_};
}

void SymbolLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QPixmap pixmap =
        SymbolImages::pixmap(symbol_, size_, Palette::colour(colour_, palette()), ratio);
    painter.drawPixmap(QPoint((width() - size_) / 2, (height() - size_) / 2), pixmap);
}
