/*
 * Builds a column of a tinted circle over a text line in its constructor; after that the layout
 * does the work.
 */
#include "views/onboarding/OnboardingWorkflowStep.h"

#include <QVBoxLayout>

#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingGlassCircle.h"

OnboardingWorkflowStep::OnboardingWorkflowStep(const QString& label, const QString& icon,
                                               QWidget* parent)
    : QWidget(parent),
      icon_(new OnboardingGlassCircle(icon, symbolSize, circleDiameter, Palette::Colour::blue,
                                      tintOpacity, this)),
      label_(new TextLine(label, Palette::TextLevel::secondary, this)) {
    label_->setFont(Typography::systemFont(labelPixelSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    // No margins here, so any gap between neighbouring steps is up to the row that holds them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The alignment keeps each child at its own size; without one the layout would stretch it.
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(label_, 0, Qt::AlignHCenter);
}
