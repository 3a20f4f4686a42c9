// The first launch from an empty home: the onboarding window, walking through
// it with the keyboard, and what a later launch does.
#include <QDir>
#include <QFile>
#include <QSettings>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

const QString onboardingTitle = QStringLiteral("^Clipwren Onboarding$");

class OnboardingEndToEndTest : public ClipwrenDesktopTest {
protected:
    bool startsWithOnboardingCompleted() const override { return false; }

    std::optional<DesktopDriver::WindowId> waitForOnboarding() const {
        std::optional<DesktopDriver::WindowId> window;
        e2e::waitUntil([&] {
            window = driver_.visibleWindow(onboardingTitle);
            return window.has_value();
        });
        return window;
    }
    // What the settings file holds under the key now, as the app wrote it.
    std::optional<QString> storedSetting(const QString& key) const {
        QSettings file(home_.configDirectory() + QStringLiteral("/clipwren/clipwren.conf"),
                       QSettings::IniFormat);
        const QVariant value = file.value(key);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    // Presses Return and waits until the app has stored the page it went to.
    ::testing::AssertionResult pressReturnTo(int page) const {
        driver_.pressKey(QStringLiteral("Return"));
        if (e2e::waitUntil(
                [&] { return storedSetting("onboardingPage") == QString::number(page); })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "page " << page << " was not reached; stored: "
               << storedSetting("onboardingPage").value_or("nothing").toStdString();
    }
};

TEST_F(OnboardingEndToEndTest, AnEmptyHomeIsLedThroughOnboardingToAWorkingShortcut) {
    const auto window = waitForOnboarding();
    ASSERT_TRUE(window.has_value()) << "no window titled \"Clipwren Onboarding\"";
    const std::optional<QRect> geometry = driver_.geometry(*window);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->size(), QSize(640, 500));
    const QPoint offCentre = geometry->center() - driver_.workArea().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << "not centred in the work area";
    EXPECT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == window; }))
        << "the onboarding window did not take the focus";

    for (int page = 1; page <= 7; ++page) {
        ASSERT_TRUE(pressReturnTo(page));
    }
    driver_.pressKey(QStringLiteral("Return"));  // "Start Capturing"

    EXPECT_TRUE(e2e::waitUntil([&] { return !driver_.visibleWindow(onboardingTitle); }))
        << "the onboarding window stayed";
    EXPECT_EQ(storedSetting("hasCompletedOnboarding"), "true");
    EXPECT_FALSE(storedSetting("onboardingPage").has_value());
    EXPECT_TRUE(app_.isRunning());

    // The next launch goes straight to work.
    ASSERT_TRUE(app_.terminate());
    QString error;
    ASSERT_TRUE(app_.start(&error)) << error.toStdString();
    driver_.activate(target_);
    // The shortcut is grabbed once startup is through: press until it is.
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            driver_.pressKey(QStringLiteral("super+shift+s"));
            return e2e::waitUntil([&] { return visibleToolbar().has_value(); }, 1s);
        },
        10s))
        << "Super+Shift+S opened no toolbar";
    EXPECT_FALSE(driver_.visibleWindow(onboardingTitle).has_value());
}

TEST_F(OnboardingEndToEndTest, AnAppKilledOnPageThreeResumesThere) {
    ASSERT_TRUE(waitForOnboarding().has_value());
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(pressReturnTo(page));
    }

    app_.kill();
    QString error;
    ASSERT_TRUE(app_.start(&error)) << error.toStdString();
    const auto window = waitForOnboarding();
    ASSERT_TRUE(window.has_value()) << "no onboarding after the restart";
    ASSERT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == window; }));

    // One step on from page 3 is page 4: the window opened where it was left.
    EXPECT_TRUE(pressReturnTo(4));
}

TEST_F(OnboardingEndToEndTest, ASecondLaunchDuringOnboardingBringsTheSameWindowForward) {
    const auto window = waitForOnboarding();
    ASSERT_TRUE(window.has_value());
    driver_.activate(target_);
    ASSERT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == target_; }));

    EXPECT_EQ(app_.launchAgain(), 0);
    driver_.pressKey(QStringLiteral("super+shift+s"));  // refused during onboarding

    EXPECT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == window; }))
        << "the onboarding window did not come forward";
    EXPECT_EQ(driver_.visibleWindows(onboardingTitle).size(), 1);
    EXPECT_FALSE(visibleToolbar().has_value());
    EXPECT_FALSE(storedSetting("hasCompletedOnboarding").has_value());
}

// The config directory cannot be written (a read-only home, a full disk): the
// user still gets through onboarding, and the app says once why it will be
// back next time.
class ReadOnlyConfigOnboardingTest : public OnboardingEndToEndTest {
protected:
    void SetUp() override {
        // A plain file where the app's config directory belongs: nothing can
        // be written below it, also for root, which file modes do not stop.
        ASSERT_TRUE(QDir().mkpath(home_.configDirectory()));
        QFile blocker(home_.configDirectory() + QStringLiteral("/clipwren"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        OnboardingEndToEndTest::SetUp();
    }
};

TEST_F(ReadOnlyConfigOnboardingTest, OnboardingStillCompletesAndTheAppSaysSettingsCannotBeSaved) {
    const auto window = waitForOnboarding();
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == window; }));

    // Nothing is stored, so there is no page to wait for: the window itself
    // shows the steps.
    for (int press = 0; press < 8; ++press) {
        driver_.pressKey(QStringLiteral("Return"));
    }

    EXPECT_TRUE(e2e::waitUntil([&] { return !driver_.visibleWindow(onboardingTitle); }))
        << "the onboarding window stayed";
    EXPECT_TRUE(app_.isRunning());
    EXPECT_EQ(app_.log().count(QStringLiteral("settings cannot be saved")), 1)
        << app_.log().toStdString();
    // Onboarding is complete for this run: the shortcut captures.
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            driver_.pressKey(QStringLiteral("super+shift+s"));
            return e2e::waitUntil([&] { return visibleToolbar().has_value(); }, 1s);
        },
        10s))
        << "Super+Shift+S opened no toolbar";
}

}  // namespace
