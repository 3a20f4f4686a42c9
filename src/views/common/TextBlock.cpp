/*
 * Splits a text at its line breaks and stacks the lines, measuring and painting with the same font
 * metrics so that the size hint and the drawing agree. The layout keeps the height at the hint, so
 * a change of text or font has to call updateGeometry() as well.
 */
#include "views/common/TextBlock.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TextBlock::TextBlock(const QString& text, Palette::TextLevel level, qreal extraLineSpacing,
                     QWidget* parent)
    : QWidget(parent), text_(text), level_(level), extraLineSpacing_(extraLineSpacing) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextBlock::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QStringList TextBlock::lines() const {
    return text_.split(QLatin1Char('\n'));
}

QSize TextBlock::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    const QStringList all = lines();
    for (const QString& line : all) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    // Extra spacing goes between lines only: three lines of 16 with 4 extra need 3 * 16 + 2 * 4 =
    // 56. An empty text still splits into one empty line and keeps one line's height.
    const qreal height = all.size() * metrics.height() + (all.size() - 1) * extraLineSpacing_;
    return {width + 1, static_cast<int>(std::ceil(height))};
}

QSize TextBlock::minimumSizeHint() const {
    return sizeHint();
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Palette::text(level_, palette()));
    const QFontMetrics metrics = fontMetrics();
    const QStringList all = lines();
    // The block is centred in whatever height the layout gave it.
    const qreal used = sizeHint().height();
    qreal top = (height() - used) / 2;
    for (const QString& line : all) {
        painter.drawText(QRectF(0, top, width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += metrics.height() + extraLineSpacing_;
    }
}

void TextBlock::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}
