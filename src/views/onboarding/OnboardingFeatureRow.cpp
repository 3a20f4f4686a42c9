/*
 * Creates the circle and the text as children of the row, which therefore deletes them, and lines
 * them up once in the constructor.
 */
#include "views/onboarding/OnboardingFeatureRow.h"

#include <QHBoxLayout>

#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingGlassCircle.h"

OnboardingFeatureRow::OnboardingFeatureRow(const QString& icon, Palette::Colour colour,
                                           const QString& text, QWidget* parent)
    : QWidget(parent),
      icon_(new OnboardingGlassCircle(icon, symbolSize, circleDiameter, colour, tintOpacity, this)),
      text_(new TextLine(text, Palette::TextLevel::secondary, this)) {
    text_->setFont(Typography::systemFont(textPixelSize));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(icon_, 0, Qt::AlignVCenter);
    layout->addWidget(text_, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so a wide row does not pull the symbol and text apart.
    layout->addStretch(1);
}
