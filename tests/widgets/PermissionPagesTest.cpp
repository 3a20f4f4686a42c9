#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "doubles/FakeAccessibilityTrust.h"
#include "doubles/FakeApplicationWindows.h"
#include "doubles/FakeScreenCaptureAccess.h"
#include "doubles/ManualScheduler.h"
#include "platform/linux/portal/PortalScreenCaptureAccess.h"
#include "services/PermissionService.h"
#include "support/MouseClicks.h"
#include "views/common/GlassButton.h"
#include "views/common/TextBlock.h"
#include "views/common/TextLine.h"
#include "views/onboarding/AccessibilityPage.h"
#include "views/onboarding/OnboardingGlow.h"
#include "views/onboarding/PermissionGrantedLabel.h"
#include "views/onboarding/ScreenRecordingPage.h"

namespace {

using MouseClicks::click;

class PermissionPagesTest : public ::testing::Test {
protected:
    PermissionPagesTest() {
        screenCaptureAccess.answer = FakePermissionAnswer::notGranted();
        accessibilityTrust.answer = FakePermissionAnswer::notGranted();
    }

    std::unique_ptr<PermissionPage> shown(PermissionPage* page) {
        std::unique_ptr<PermissionPage> owned(page);
        owned->resize(640, 400);
        owned->show();
        return owned;
    }

    static void press(QWidget* button) { click(button, button->rect().center()); }

    FakeScreenCaptureAccess screenCaptureAccess;
    FakeAccessibilityTrust accessibilityTrust;
    FakeApplicationWindows windows;
    ManualScheduler scheduler;
    PermissionService service{
        PermissionService::Facilities{screenCaptureAccess, accessibilityTrust, windows, scheduler}};
};

struct PageCase {
    const char* name;
    std::function<PermissionPage*(PermissionService&)> make;
    const char* icon;
    Palette::Colour colour;
    const char* title;
    const char* description;
    const char* hint;
};

const PageCase pageCases[] = {
    {"screen recording",
     [](PermissionService& service) { return new ScreenRecordingPage(service); },
     "rectangle.dashed.badge.record", Palette::Colour::red, "Screen Recording",
     "Clipwren needs permission to capture\nyour screen content.",
     "If the system asks to restart, your progress here is saved."},
    {"accessibility", [](PermissionService& service) { return new AccessibilityPage(service); },
     "hand.raised.fill", Palette::Colour::blue, "Accessibility",
     "Enables the global keyboard shortcut\nand window detection.",
     "A system dialog will appear. Confirm it to enable."},
};

TEST_F(PermissionPagesTest, NotGrantedShowsTheRequestInThePagesColour) {
    for (const PageCase& c : pageCases) {
        SCOPED_TRACE(c.name);
        const auto page = shown(c.make(service));
        EXPECT_EQ(page->icon()->symbol(), QLatin1String(c.icon));
        EXPECT_EQ(page->icon()->symbolColour(), c.colour);
        EXPECT_EQ(page->icon()->glowColour(), c.colour);
        EXPECT_EQ(page->icon()->glowOpacity(), 0.12);
        EXPECT_EQ(page->icon()->size(), QSize(100, 100));
        EXPECT_EQ(page->icon()->markSide(), 42);
        EXPECT_EQ(page->title()->text(), QLatin1String(c.title));
        EXPECT_EQ(page->title()->font().pixelSize(), 26);

        EXPECT_TRUE(page->description()->isVisible());
        EXPECT_EQ(page->description()->text(), QLatin1String(c.description));
        EXPECT_EQ(page->description()->extraLineSpacing(), 3);
        EXPECT_EQ(page->requestButton()->text(), QStringLiteral("Grant Access"));
        EXPECT_EQ(page->requestButton()->symbol(), QStringLiteral("lock.open"));
        EXPECT_EQ(page->requestButton()->style(), GlassButton::Style::prominent);
        EXPECT_EQ(page->requestButton()->tint(), c.colour);
        EXPECT_EQ(page->recheckButton()->text(), QStringLiteral("Check again"));
        EXPECT_EQ(page->recheckButton()->symbol(), QStringLiteral("arrow.clockwise"));
        EXPECT_EQ(page->recheckButton()->style(), GlassButton::Style::glass);
        EXPECT_EQ(page->hint()->text(), QLatin1String(c.hint));
        EXPECT_EQ(page->hint()->level(), Palette::TextLevel::tertiary);
        EXPECT_FALSE(page->grantedLabel()->isVisible());
        EXPECT_FALSE(page->isFadingIn()) << "a page built without the grant shows it whole";
    }
}

TEST_F(PermissionPagesTest, APollThatFindsTheGrantSwitchesThePageToTheConfirmation) {
    for (const PageCase& c : pageCases) {
        SCOPED_TRACE(c.name);
        screenCaptureAccess.answer = FakePermissionAnswer::grantedAfter(2);
        accessibilityTrust.answer = FakePermissionAnswer::grantedAfter(2);
        const auto page = shown(c.make(service));

        service.checkAllPermissions();
        EXPECT_TRUE(page->description()->isVisible()) << "not yet granted";

        service.checkAllPermissions();
        EXPECT_TRUE(page->content().isGranted);
        EXPECT_FALSE(page->description()->isVisible());
        EXPECT_FALSE(page->requestButton()->isVisible());
        EXPECT_FALSE(page->recheckButton()->isVisible());
        EXPECT_FALSE(page->hint()->isVisible());
        EXPECT_TRUE(page->grantedLabel()->isVisible());
        EXPECT_EQ(page->grantedLabel()->text(), QStringLiteral("Permission granted"));
        EXPECT_EQ(page->icon()->symbol(), QStringLiteral("checkmark.shield.fill"));
        EXPECT_EQ(page->icon()->symbolColour(), Palette::Colour::green);
        EXPECT_EQ(page->icon()->glowColour(), Palette::Colour::green);
        EXPECT_EQ(page->title()->text(), QLatin1String(c.title)) << "the title stays";

        // Revoked later: the request comes back.
        screenCaptureAccess.answer = FakePermissionAnswer::notGranted();
        accessibilityTrust.answer = FakePermissionAnswer::notGranted();
        service.checkAllPermissions();
        EXPECT_TRUE(page->requestButton()->isVisible());
        EXPECT_TRUE(page->isFadingIn());
        EXPECT_FALSE(page->grantedLabel()->isVisible());
        EXPECT_EQ(page->icon()->symbol(), QLatin1String(c.icon));
        page->hide();
        EXPECT_FALSE(page->isFadingIn()) << "no frames while hidden";
    }
}

TEST_F(PermissionPagesTest, APageBuiltGrantedShowsTheConfirmationWhole) {
    screenCaptureAccess.answer = FakePermissionAnswer{};
    service.checkAllPermissions();
    const auto page = shown(new ScreenRecordingPage(service));
    EXPECT_TRUE(page->grantedLabel()->isVisible());
    EXPECT_EQ(page->grantedLabel()->presence(), 1.0);
    EXPECT_FALSE(page->requestButton()->isVisible());
}

TEST_F(PermissionPagesTest, ARefusalTheDesktopKeepsIsShownWithHowToUndoItWithinThePage) {
    screenCaptureAccess.remedy = PortalScreenCaptureAccess::refusalText();
    const auto page = shown(new ScreenRecordingPage(service));
    EXPECT_EQ(page->hint()->text(), PortalScreenCaptureAccess::refusalText());
    EXPECT_LE(page->hint()->sizeHint().width(), page->width());

    // Granted after all (the user removed the refusal and allowed): no remedy.
    screenCaptureAccess.answer = FakePermissionAnswer{};
    service.checkScreenRecording();
    EXPECT_TRUE(page->grantedLabel()->isVisible());
    EXPECT_NE(page->hint()->text(), PortalScreenCaptureAccess::refusalText());
}

TEST_F(PermissionPagesTest, GrantAccessOnScreenRecordingAsksAndShowsAGrantAtOnce) {
    const auto page = shown(new ScreenRecordingPage(service));
    screenCaptureAccess.answer = FakePermissionAnswer::grantedAfter(1);

    press(page->requestButton());

    EXPECT_EQ(screenCaptureAccess.requestCalls, 1);
    EXPECT_TRUE(page->grantedLabel()->isVisible());
    EXPECT_LT(page->grantedLabel()->presence(), 1.0) << "it grows in";
}

TEST_F(PermissionPagesTest, GrantAccessOnAccessibilityPromptsAndWaitsForACheck) {
    const auto page = shown(new AccessibilityPage(service));

    press(page->requestButton());
    EXPECT_EQ(accessibilityTrust.prompts, 1);
    EXPECT_TRUE(page->requestButton()->isVisible()) << "the prompt grants nothing by itself";

    // The user confirms; the next check (a poll or "Check again") sees it.
    accessibilityTrust.answer = FakePermissionAnswer{};
    press(page->recheckButton());
    EXPECT_TRUE(page->grantedLabel()->isVisible());
    EXPECT_EQ(screenCaptureAccess.answer->checks, 0) << "only its own permission is checked";
}

TEST_F(PermissionPagesTest, CheckAgainWhileStillMissingChangesNothingVisible) {
    const auto page = shown(new ScreenRecordingPage(service));
    press(page->recheckButton());
    EXPECT_EQ(screenCaptureAccess.answer->checks, 1);
    EXPECT_EQ(accessibilityTrust.answer.checks, 0);
    EXPECT_TRUE(page->requestButton()->isVisible());
    EXPECT_FALSE(page->grantedLabel()->isVisible());
}

}  // namespace
