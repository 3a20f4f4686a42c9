/*
 * Builds the whole page in the constructor: a header row, then a padded row in which workflow()
 * sets the steps side by side.
 */
#include "views/onboarding/ClipboardPage.h"

#include <QHBoxLayout>

#include "views/onboarding/OnboardingPageHeader.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingWorkflowArrow.h"
#include "views/onboarding/OnboardingWorkflowStep.h"

namespace {

// The row belongs to `parent`, and the steps and arrows belong to the row, so Qt deletes them
// together.
QWidget* workflow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // The layout adds no gaps of its own; space around an arrow has to come from the widgets.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch: the three steps share the width the arrows leave.
    layout->addWidget(new OnboardingWorkflowStep(QStringLiteral("Capture"),
                                                 QStringLiteral("camera.viewfinder"), row),
                      1);
    // Without a stretch factor an arrow takes no share of the spare width, which goes to the
    // steps.
    layout->addWidget(new OnboardingWorkflowArrow(row));
    layout->addWidget(new OnboardingWorkflowStep(QStringLiteral("Clipboard"),
                                                 QStringLiteral("doc.on.clipboard"), row),
                      1);
    layout->addWidget(new OnboardingWorkflowArrow(row));
    layout->addWidget(
        new OnboardingWorkflowStep(QStringLiteral("Paste"), QStringLiteral("doc.on.doc"), row), 1);
    return row;
}

}  // namespace

ClipboardPage::ClipboardPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(
        new OnboardingPageHeader(
            QStringLiteral("doc.on.clipboard.fill"), Palette::Colour::green,
            QStringLiteral("Clipboard First"),
            QStringLiteral(
                "Every screenshot is instantly copied to your clipboard.\nJust paste anywhere."),
            this),
        36);
    layout->addPaddedRow(workflow(this), 40);
}
