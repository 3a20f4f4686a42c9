#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "app/AppDelegate.h"
#include "doubles/FakePlatform.h"
#include "services/RecentCapturesManager.h"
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
    ASSERT_NE(delegate.clipboardService(), nullptr);
    ASSERT_NE(delegate.saveService(), nullptr);
    ASSERT_NE(delegate.recentCapturesManager(), nullptr);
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

TEST_F(AppDelegateTest, TheCaptureServiceFeedsTheDelegatesOutputServices) {
    delegate.applicationDidFinishLaunching();
    fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));

    delegate.captureService()->selectMode(CaptureMode::fullScreen);
    fakes.scheduler.advance(CaptureService::toolStartDelay);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(fakes.captureTool.outputPath(), "PNG"));
    fakes.captureTool.finish(0);
    fakes.scheduler.runPending();

    ASSERT_EQ(delegate.recentCapturesManager()->recentCaptures().size(), 1);
    EXPECT_TRUE(delegate.recentCapturesManager()->recentCaptures().first().savedURL().has_value());
    EXPECT_EQ(fakes.fileManager.files.size(), 1);
}

}  // namespace
