#include "views/onboarding/ShortcutPage.h"

#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingPageHeader.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingShortcutKeys.h"

ShortcutPage::ShortcutPage(QWidget* parent) : QWidget(parent) {
    auto* where = new TextLine(QStringLiteral("Works globally from anywhere on your desktop"),
                               Palette::TextLevel::tertiary, this);
    where->setFont(Typography::systemFont(12));

    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(
        new OnboardingPageHeader(QStringLiteral("keyboard"), Palette::Colour::orange,
                                 QStringLiteral("Your Shortcut"),
                                 QStringLiteral("Press anytime to start capturing"), this),
        32);
    layout->addRow(OnboardingShortcutKeys::row(KeyCapSize::large, 10, this), 16);
    layout->addRow(where);
}
