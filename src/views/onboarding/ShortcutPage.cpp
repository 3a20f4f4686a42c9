#include "views/onboarding/ShortcutPage.h"

#include "services/ShortcutService.h"
#include "views/common/DesktopShortcutControl.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingPageHeader.h"
#include "views/onboarding/OnboardingPageLayout.h"
#include "views/onboarding/OnboardingShortcutKeys.h"

namespace {

constexpr int offerPixelSize = 12;

}  // namespace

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
    // Where the desktop runs global shortcuts only from its own settings, the
    // page offers to put Super+Shift+S there.
    const bool offered =
        ShortcutService::instance && ShortcutService::instance->offersDesktopKeyBinding();
    layout->addRow(where, offered ? 20 : 0);
    if (offered) {
        auto* offer = new DesktopShortcutControl(*ShortcutService::instance, Qt::AlignHCenter,
                                                 offerPixelSize, this);
        layout->addRow(offer);
    }
}
