/*
 * Paints one small symbol in the middle of a strip of fixed width, looking up its colour again on
 * every paint.
 */
#include "views/onboarding/OnboardingWorkflowArrow.h"

#include <QPainter>

#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"

OnboardingWorkflowArrow::OnboardingWorkflowArrow(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("chevron.right"));
    setFixedWidth(frameWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize OnboardingWorkflowArrow::sizeHint() const {
    return {frameWidth, symbolSize};
}

void OnboardingWorkflowArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap pixmap =
        SymbolImages::pixmap(QStringLiteral("chevron.right"), symbolSize,
                             Palette::text(Palette::TextLevel::quaternary, palette()),
                             painter.device()->devicePixelRatioF());
    // At the fixed width of 20 the left edge is (20 - 11) / 2.0 = 4.5; whole-number division would
    // drop the half.
    painter.drawPixmap(QPointF((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0),
                       pixmap);
}
