/*
 * Builds a fixed page once, in the constructor, and never changes it afterwards. The mark is the
 * only part kept as a member, for the accessor.
 */
#include "views/onboarding/ReadyPage.h"

#include "views/common/TextBlock.h"
#include "views/common/TextLine.h"
#include "views/onboarding/OnboardingGlow.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingShortcutKeys.h"
#include "views/onboarding/OnboardingText.h"

ReadyPage::ReadyPage(QWidget* parent)
    : QWidget(parent), successMark_(new OnboardingGlow(glowDiameter, this)) {
    successMark_->setGlow(Palette::Colour::green, 0.15, 6);
    successMark_->setSymbol(QStringLiteral("checkmark.circle.fill"), markSize,
                            Palette::Colour::green);
    // The shadow shares the green of the glow and the mark, so a change of colour has to be made
    // in all three calls.
    successMark_->setShadow(OnboardingGlow::Shadow{Palette::Colour::green, 0.25, 10, {}});

    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(successMark_, 28);
    layout->addRow(OnboardingText::title(QStringLiteral("You're All Set"),
                                         OnboardingText::largeTitlePixelSize),
                   8);
    // The text ends in a colon and leads into the key caps, so that row has to follow directly.
    layout->addRow(OnboardingText::subtitle(QStringLiteral(
                       "Clipwren is running in your menu bar.\nCapture anytime with:")),
                   24);
    layout->addRow(OnboardingShortcutKeys::row(KeyCapSize::small, 8, this));
}
