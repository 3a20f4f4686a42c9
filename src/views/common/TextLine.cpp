/*
 * Measures and paints a single left-aligned line, cut with an ellipsis when an elide mode is set.
 * Text, font and elide mode change the size and so call updateGeometry(); the level changes only
 * the colour and needs just a repaint.
 */
#include "views/common/TextLine.h"

#include <QEvent>
#include <QPainter>

TextLine::TextLine(const QString& text, Palette::TextLevel level, QWidget* parent)
    : QWidget(parent), text_(text), level_(level) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TextLine::setLevel(Palette::TextLevel level) {
    level_ = level;
    update();
}

void TextLine::setElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    // A shortened line may be squeezed down to its ellipsis.
    setSizePolicy(mode == Qt::ElideNone ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                  QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QSize TextLine::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(text_) + 1, metrics.height()};
}

QSize TextLine::minimumSizeHint() const {
    if (elideMode_ == Qt::ElideNone) {
        return sizeHint();
    }
    const QFontMetrics metrics = fontMetrics();
    // With eliding on, the line may shrink to the width of the ellipsis alone, while the size hint
    // still reports the whole text.
    return {metrics.horizontalAdvance(QStringLiteral("…")), metrics.height()};
}

void TextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Palette::text(level_, palette()));
    // The text is cut to the current width at each paint, so text_ stays whole and grows back when
    // the line gets wider.
    const QString shown =
        elideMode_ == Qt::ElideNone ? text_ : fontMetrics().elidedText(text_, elideMode_, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void TextLine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}
