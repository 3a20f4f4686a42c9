/*
 * Draws a box symbol and one line of text in place of a native check box. The checked state
 * inherited from QAbstractButton picks both the symbol and its colour at each paint. The size hint
 * and the painting use the same symbol size and spacing, so they must change together.
 */
#include "views/onboarding/OnboardingCheckBox.h"

#include <QPainter>

#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"
#include "views/common/Typography.h"

OnboardingCheckBox::OnboardingCheckBox(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Typography::systemFont(textPixelSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString OnboardingCheckBox::symbol() const {
    return isChecked() ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

QSize OnboardingCheckBox::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Text 100 wide asks for 14 + 8 + 100 + 1 = 123. The height is that of the taller of symbol
    // and text.
    return {symbolSize + spacing + metrics.horizontalAdvance(text()) + 1,
            std::max(symbolSize, metrics.height())};
}

QSize OnboardingCheckBox::minimumSizeHint() const {
    // The text is drawn without eliding, so a smaller width would cut it off.
    return sizeHint();
}

void OnboardingCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor symbolColour = isChecked()
                                    ? Palette::colour(Palette::Colour::blue, palette())
                                    : Palette::text(Palette::TextLevel::secondary, palette());
    const QPixmap pixmap = SymbolImages::pixmap(symbol(), symbolSize, symbolColour,
                                                painter.device()->devicePixelRatioF());
    // Centred vertically: in a height of 18 the symbol starts at 2.
    painter.drawPixmap(QPointF(0, (height() - symbolSize) / 2.0), pixmap);

    painter.setPen(Palette::text(Palette::TextLevel::secondary, palette()));
    const QRectF textArea(symbolSize + spacing, 0, width() - symbolSize - spacing, height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ring, 1.5));
        // The inset of 0.75 is half the pen's width, so the ring's outer edge meets the symbol's
        // 14-wide square and does not spill out of it.
        painter.drawRoundedRect(
            QRectF(0.75, (height() - symbolSize) / 2.0 + 0.75, symbolSize - 1.5, symbolSize - 1.5),
            3, 3);
    }
}
