#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "app/AppDelegate.h"
#include "doubles/FakePlatform.h"
#include "services/SettingsStore.h"

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    ~AppDelegateTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakePlatform fakes;
    AppDelegate delegate{fakes.platform()};
};

TEST_F(AppDelegateTest, AReopenBeforeLaunchingFinishedDoesNothing) {
    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService(), nullptr);
}

TEST_F(AppDelegateTest, StartupLoadsTheSettingsAndWiresTheCaptureService) {
    fakes.preferences.setText(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("true"));
    delegate.applicationDidFinishLaunching();

    ASSERT_NE(delegate.settingsStore(), nullptr);
    ASSERT_NE(delegate.captureService(), nullptr);
    EXPECT_TRUE(delegate.settingsStore()->hasCompletedOnboarding());
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegateTest, AReopenStartsACaptureOnceOnboardingIsComplete) {
    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService()->state().kind(), CaptureState::Kind::idle);

    delegate.settingsStore()->setHasCompletedOnboarding(true);
    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService()->state().kind(), CaptureState::Kind::toolbar);
    EXPECT_NE(delegate.captureService()->toolbarWindow(), nullptr);
}

TEST_F(AppDelegateTest, UnderTheTestGateAReopenStillStartsASessionWithoutAToolbar) {
    fakes.environment.variables.insert(QStringLiteral("XCTestConfigurationFilePath"));
    fakes.preferences.setText(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("true"));
    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService()->state().kind(), CaptureState::Kind::toolbar);
    EXPECT_EQ(delegate.captureService()->toolbarWindow(), nullptr);
}

}  // namespace
