/*
 * Paints a disc of glass, washes it with a translucent tint of one palette colour and centres a
 * symbol in that same colour on top. What it shows is fixed at construction, and the colour is
 * looked up in the widget's palette at each paint rather than stored.
 */
#include "views/onboarding/OnboardingGlassCircle.h"

#include <QPainter>

#include "views/common/SymbolImages.h"

OnboardingGlassCircle::OnboardingGlassCircle(const QString& symbol, int symbolSize, int diameter,
                                             Palette::Colour colour, qreal tintOpacity,
                                             QWidget* parent)
    // It lies on the window's glass, so it can always be translucent.
    : QWidget(parent),
      symbol_(symbol),
      symbolSize_(symbolSize),
      diameter_(diameter),
      colour_(colour),
      tintOpacity_(tintOpacity),
      glass_(true) {
    setFixedSize(diameter, diameter);
}

QSize OnboardingGlassCircle::sizeHint() const {
    return {diameter_, diameter_};
}

void OnboardingGlassCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    // Half a point in on each side keeps the smoothed edge of the circle inside the widget.
    circle.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    glass_.paint(painter, circle, palette());
    QColor wash = Palette::colour(colour_, palette());
    wash.setAlphaF(tintOpacity_);
    painter.fillPath(circle, wash);

    const QPixmap pixmap =
        SymbolImages::pixmap(symbol_, symbolSize_, Palette::colour(colour_, palette()),
                             painter.device()->devicePixelRatioF());
    // Centred by the symbol's logical size, not the pixmap's pixel count: a 14 point symbol in a
    // 30 point circle starts at 8.
    painter.drawPixmap(QPointF((width() - symbolSize_) / 2.0, (height() - symbolSize_) / 2.0),
                       pixmap);
}
