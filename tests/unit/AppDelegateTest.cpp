/*
 * Runs an AppDelegate on a FakePlatform and follows it through startup, launch requests, captures
 * and onboarding. A typical test sets preferences or environment variables, calls
 * applicationDidFinishLaunching, sends a request, and advances the fake scheduler by
 * toolStartDelay so that the capture tool gets its run. It then writes a picture, finishes the run
 * and reads the state, the recent captures and the fake files. Time moves only when a test
 * advances the scheduler, and deferred deletes are flushed by hand because no event loop runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "app/AppDelegate.h"
#include "app/FloatingPanel.h"
#include "app/LaunchRequest.h"
#include "app/OnboardingWindow.h"
#include "doubles/FakePlatform.h"
#include "services/MenuBarController.h"
#include "services/RecentCapturesManager.h"
#include "services/SettingsStore.h"
#include "services/ShortcutService.h"
#include "views/onboarding/OnboardingView.h"

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so windows waiting for deletion go while
    // the delegate and the fakes still exist.
    ~AppDelegateTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the capture tool was given for one run, without the thumbnail and
    // output paths.
    QStringList toolArguments(qsizetype run) const {
        return fakes.captureTool.requestArguments(run);
    }
    // The last run writes a picture of this size and ends well.
    void finishToolWithPicture(QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture has to be on disk before finish reports success, as it would be with a real
        // tool.
        ASSERT_TRUE(picture.save(fakes.captureTool.outputPath(), "PNG"));
        fakes.captureTool.finish(0);
        // Work that the finished run left on the fake scheduler gets its turn here, so callers can
        // check the results at once.
        fakes.scheduler.runPending();
    }
    CaptureState::Kind stateKind() const { return delegate.captureService()->state().kind(); }
    std::optional<CaptureMode> capturingMode() const {
        return delegate.captureService()->state().capturingMode();
    }

    // Null both when there is no onboarding window and when its content is another kind of view.
    OnboardingView* onboardingView() const {
        FloatingPanel* window = delegate.onboardingWindow();
        return window ? qobject_cast<OnboardingView*>(window->contentView()) : nullptr;
    }
    // The user presses the close button and the window fades away.
    void finishOnboarding() {
        ASSERT_NE(onboardingView(), nullptr);
        onboardingView()->completeOnboarding();
        // Completing only starts the fade. The clock has to pass its full length before the window
        // closes, and the flush below then deletes it.
        fakes.scheduler.advance(OnboardingWindow::fadeOutDuration);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before the delegate, which is built from it: members are destroyed in reverse
    // order, so the fakes outlive the delegate that uses them.
    FakePlatform fakes;
    AppDelegate delegate{fakes.platform()};
};

TEST_F(AppDelegateTest, AReopenBeforeLaunchingFinishedDoesNothing) {
    // The call reports the reopen as handled even though no service exists yet, so its result does
    // not tell whether a capture began.
    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService(), nullptr);
}

TEST_F(AppDelegateTest, StartupLoadsTheSettingsAndWiresTheCaptureService) {
    // The preference goes in before launching, because startup is when the settings are loaded.
    fakes.preferences.setText(QStringLiteral("hasCompletedOnboarding"), QStringLiteral("true"));
    delegate.applicationDidFinishLaunching();

    ASSERT_NE(delegate.settingsStore(), nullptr);
    ASSERT_NE(delegate.clipboardService(), nullptr);
    ASSERT_NE(delegate.saveService(), nullptr);
    ASSERT_NE(delegate.recentCapturesManager(), nullptr);
    ASSERT_NE(delegate.captureService(), nullptr);
    EXPECT_TRUE(delegate.settingsStore()->hasCompletedOnboarding());
    // The program must outlive its windows, since it goes on working from the tray menu and the
    // shortcut.
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

// The same call is made twice. It returns true both times, but during onboarding the state stays
// idle, and only after completion does the toolbar open.
TEST_F(AppDelegateTest, AReopenStartsACaptureOnceOnboardingIsComplete) {
    delegate.applicationDidFinishLaunching();

    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService()->state().kind(), CaptureState::Kind::idle);

    finishOnboarding();
    EXPECT_TRUE(delegate.applicationShouldHandleReopen());
    EXPECT_EQ(delegate.captureService()->state().kind(), CaptureState::Kind::toolbar);
    EXPECT_NE(delegate.captureService()->toolbarWindow(), nullptr);
}

// With this variable present the session reaches the toolbar state but creates no window. A null
// toolbarWindow therefore does not prove that the service is idle.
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
    // The fake file system starts without this folder, so the test adds it before the capture is
    // saved.
    fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));

    delegate.captureService()->selectMode(CaptureMode::fullScreen);
    // The tool starts after a delay, and without this step there would be no run to finish.
    fakes.scheduler.advance(CaptureService::toolStartDelay);
    finishToolWithPicture(QSize(8, 8));

    ASSERT_EQ(delegate.recentCapturesManager()->recentCaptures().size(), 1);
    EXPECT_TRUE(delegate.recentCapturesManager()->recentCaptures().first().savedURL().has_value());
    EXPECT_EQ(fakes.fileManager.files.size(), 1);
}

// --- Requests from the command line ----------------------------------------

TEST_F(AppDelegateTest, ACaptureRequestRunsItsModeAtOnceEvenBeforeOnboardingIsComplete) {
    delegate.applicationDidFinishLaunching();
    ASSERT_FALSE(delegate.settingsStore()->hasCompletedOnboarding());

    // No run is finished inside the loop, so the second and third requests arrive while an earlier
    // capture is still open. Each must take over the state and still start a tool run of its own.
    for (const CaptureMode mode : CaptureModes::allCases) {
        delegate.handleLaunchRequest(LaunchRequest::capture(mode));

        EXPECT_EQ(stateKind(), CaptureState::Kind::capturing);
        EXPECT_EQ(capturingMode(), mode);
        EXPECT_EQ(delegate.captureService()->toolbarWindow(), nullptr);
        fakes.scheduler.advance(CaptureService::toolStartDelay);
        ASSERT_FALSE(fakes.captureTool.runs.isEmpty());
        // The newest run is the last in the list, hence size - 1.
        EXPECT_EQ(toolArguments(fakes.captureTool.runs.size() - 1),
                  CaptureService::captureToolArguments(mode));
    }
    EXPECT_EQ(fakes.captureTool.runs.size(), 3);
}

TEST_F(AppDelegateTest, ATextCaptureRequestCopiesTheTextAndNoPicture) {
    delegate.applicationDidFinishLaunching();
    // The Desktop folder is there as in the test that saves a picture, so the empty file list at
    // the end comes from the text request and not from a different setup.
    fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));

    delegate.handleLaunchRequest(LaunchRequest::captureText(CaptureMode::window));
    EXPECT_EQ(capturingMode(), CaptureMode::window);
    fakes.scheduler.advance(CaptureService::toolStartDelay);
    ASSERT_EQ(fakes.captureTool.runs.size(), 1);
    finishToolWithPicture(QSize(8, 8));

    EXPECT_EQ(fakes.textRecognizer.picturesRead, QList<QSize>{QSize(8, 8)});
    EXPECT_TRUE(delegate.recentCapturesManager()->recentCaptures().isEmpty());
    EXPECT_TRUE(fakes.fileManager.files.isEmpty());
}

// The request's words go together: the last area, after a countdown, as text.
TEST_F(AppDelegateTest, ATimedTextCaptureOfTheLastAreaCountsDownThenReadsThatArea) {
    delegate.applicationDidFinishLaunching();
    // The request carries no rectangle of its own; the area comes from the settings and must be
    // stored first.
    delegate.settingsStore()->setLastCaptureArea(QRect(10, 20, 300, 200));

    delegate.handleLaunchRequest(LaunchRequest::captureLastArea(2, true));
    EXPECT_EQ(stateKind(), CaptureState::Kind::countdown);
    // One step covers both waits, the two-second countdown and then the start delay of the tool.
    fakes.scheduler.advance(std::chrono::seconds(2) + CaptureService::toolStartDelay);
    ASSERT_EQ(fakes.captureTool.runs.size(), 1);
    // The stored QRect is passed on as x, y, width and height, so the region ends in 300,200 and
    // not in the corner 310,220.
    EXPECT_EQ(toolArguments(0), (QStringList{"--mode", "area", "--region", "10,20,300,200"}));
    finishToolWithPicture(QSize(300, 200));

    EXPECT_EQ(fakes.textRecognizer.picturesRead, QList<QSize>{QSize(300, 200)});
    EXPECT_TRUE(delegate.recentCapturesManager()->recentCaptures().isEmpty());
}

// A reopen request follows the same rule as applicationShouldHandleReopen, unlike a capture
// request, which runs before onboarding is complete.
TEST_F(AppDelegateTest, AReopenRequestIsARefusedReopenUntilOnboardingIsComplete) {
    delegate.applicationDidFinishLaunching();

    delegate.handleLaunchRequest(LaunchRequest::reopen());
    EXPECT_EQ(stateKind(), CaptureState::Kind::idle);

    finishOnboarding();
    delegate.handleLaunchRequest(LaunchRequest::reopen());
    EXPECT_EQ(stateKind(), CaptureState::Kind::toolbar);
    EXPECT_NE(delegate.captureService()->toolbarWindow(), nullptr);
}

TEST_F(AppDelegateTest, RequestsBeforeLaunchingFinishedDoNothing) {
    // The delegate has no services yet, so each kind of request must return without reaching for
    // one.
    for (const LaunchRequest& request :
         {LaunchRequest::reopen(), LaunchRequest::capture(CaptureMode::area),
          LaunchRequest::settings()}) {
        delegate.handleLaunchRequest(request);
    }

    EXPECT_EQ(delegate.captureService(), nullptr);
    EXPECT_TRUE(fakes.captureTool.runs.isEmpty());
}

// Six requests arrive before the clock moves. The state follows the newest one, yet none of the
// earlier runs may be lost, and each must keep the arguments of its own mode.
TEST_F(AppDelegateTest, AFloodOfCaptureRequestsIsTakenInOrderWithoutHarm) {
    delegate.applicationDidFinishLaunching();
    fakes.fileManager.directories.insert(QStringLiteral("/home/user/Desktop"));
    const QList<CaptureMode> modes{CaptureMode::fullScreen, CaptureMode::area,
                                   CaptureMode::fullScreen, CaptureMode::window,
                                   CaptureMode::fullScreen, CaptureMode::fullScreen};

    // Each arrives while the one before is still capturing.
    for (const CaptureMode mode : modes) {
        delegate.handleLaunchRequest(LaunchRequest::capture(mode));
        EXPECT_EQ(capturingMode(), mode);
    }
    fakes.scheduler.advance(CaptureService::toolStartDelay);
    ASSERT_EQ(fakes.captureTool.runs.size(), modes.size());
    for (qsizetype run = 0; run < modes.size(); ++run) {
        EXPECT_EQ(toolArguments(run), CaptureService::captureToolArguments(modes[run]))
            << "run " << run;
    }

    // The screen runs deliver a picture; the selections are cancelled.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    int pictures = 0;
    for (qsizetype run = 0; run < modes.size(); ++run) {
        if (modes[run] == CaptureMode::fullScreen) {
            // Each run has its own output path, so the index matters: without it the picture would
            // go to the last run.
            ASSERT_TRUE(picture.save(fakes.captureTool.outputPath(run), "PNG"));
            fakes.captureTool.finish(0, run);
            ++pictures;
        } else {
            // Exit code 1 with no picture stands for a cancelled selection, which must leave
            // nothing behind.
            fakes.captureTool.finish(1, run);
        }
    }
    fakes.scheduler.runPending();

    EXPECT_EQ(stateKind(), CaptureState::Kind::idle);
    // Four of the six modes are fullScreen, so four files and four recent captures are expected.
    EXPECT_EQ(fakes.fileManager.files.size(), pictures);
    EXPECT_EQ(delegate.recentCapturesManager()->recentCaptures().size(), pictures);
}

}  // namespace

namespace {

// Startup takes the shortcut after the tray menu exists, and goes on the same
// whether or not it could be had.
TEST_F(AppDelegateTest, StartupRegistersTheShortcutAndRunsOnWithoutIt) {
    // Each pass builds its own platform and delegate, because refuseRegister has to be set before
    // startup tries to take the shortcut. The fixture's delegate is never launched here.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken by another program" : "free");
        FakePlatform platform;
        platform.globalHotKeys.refuseRegister = taken;
        platform.preferences.setText(QStringLiteral("hasCompletedOnboarding"),
                                     QStringLiteral("true"));
        AppDelegate app(platform.platform());
        app.applicationDidFinishLaunching();

        ASSERT_NE(app.shortcutService(), nullptr);
        EXPECT_EQ(ShortcutService::instance, app.shortcutService());
        EXPECT_EQ(platform.globalHotKeys.hotKeys.size(), taken ? 0 : 1);
        EXPECT_EQ(platform.globalHotKeys.handlers.size(), taken ? 0 : 1);
        ASSERT_NE(app.menuBarController(), nullptr);

        // When registration was refused there is no handler to call, so the press changes nothing
        // and the state stays idle.
        platform.globalHotKeys.press(ShortcutService::hotKeyIdentity);
        platform.scheduler.runPending();
        EXPECT_EQ(app.captureService()->state().kind(),
                  taken ? CaptureState::Kind::idle : CaptureState::Kind::toolbar);

        // In the refused pass this starts the session from idle, which shows that the tray menu
        // works without the shortcut. In the other pass the toolbar is already open and must stay
        // so.
        app.menuBarController()->handleCapture();
        EXPECT_EQ(app.captureService()->state().kind(), CaptureState::Kind::toolbar)
            << "the tray menu does not capture";
    }
}

TEST_F(AppDelegateTest, ASettingsRequestOpensOneSettingsWindow) {
    delegate.applicationDidFinishLaunching();

    delegate.handleLaunchRequest(LaunchRequest::settings());
    QWidget* window = delegate.menuBarController()->settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    delegate.handleLaunchRequest(LaunchRequest::settings());
    // Comparing the pointers shows that the second request reuses the window and does not build
    // another.
    EXPECT_EQ(delegate.menuBarController()->settingsWindow(), window);
}

// --- Onboarding --------------------------------------------------------------

TEST_F(AppDelegateTest, AFirstLaunchOpensTheOnboardingWindowCentredAndFloating) {
    delegate.applicationDidFinishLaunching();

    FloatingPanel* window = delegate.onboardingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Clipwren Onboarding");
    EXPECT_EQ(window->level(), FloatingPanel::floatingLevel);
    EXPECT_EQ(window->style(), FloatingPanel::Style::titled);
    // Centred in the work area of the fake screen (0, 32, 1920 x 1048).
    EXPECT_EQ(window->geometry(), QRect(640, 306, 640, 500));
    // The scheduler has not been advanced, so the fade is still at its beginning.
    EXPECT_LT(window->windowOpacity(), 0.5) << "it fades in from transparent";
    ASSERT_NE(onboardingView(), nullptr);
    EXPECT_EQ(onboardingView()->currentPage(), 0);
}

// Either reason alone must keep the window away, so each pass sets just one of them. The
// permission service is created in both.
TEST_F(AppDelegateTest, NoOnboardingOnceCompletedOrUnderTheTestGate) {
    for (const bool underTestGate : {false, true}) {
        SCOPED_TRACE(underTestGate ? "test gate" : "completed");
        FakePlatform platform;
        if (underTestGate) {
            platform.environment.variables.insert(QStringLiteral("XCTestConfigurationFilePath"));
        } else {
            platform.preferences.setText(QStringLiteral("hasCompletedOnboarding"),
                                         QStringLiteral("true"));
        }
        AppDelegate app(platform.platform());
        app.applicationDidFinishLaunching();

        EXPECT_EQ(app.onboardingWindow(), nullptr);
        EXPECT_NE(app.permissionService(), nullptr);
    }
}

TEST_F(AppDelegateTest, ARelaunchDuringOnboardingBringsTheSameWindowForwardAndCapturesNothing) {
    delegate.applicationDidFinishLaunching();
    FloatingPanel* window = delegate.onboardingWindow();

    delegate.handleLaunchRequest(LaunchRequest::reopen());
    // Called directly, this skips the delegate's own reopen check, so the capture service has to
    // refuse by itself while onboarding is open.
    delegate.captureService()->startCapture();  // the shortcut

    EXPECT_EQ(delegate.onboardingWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stateKind(), CaptureState::Kind::idle);
    EXPECT_EQ(delegate.captureService()->toolbarWindow(), nullptr);
    // Counting the top-level widgets shows that the window is still listed exactly once.
    EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
}

TEST_F(AppDelegateTest, FinishingOnboardingFadesTheWindowOutThenClosesIt) {
    delegate.applicationDidFinishLaunching();
    // A QPointer turns null when its object is deleted, which tells a deleted window from one that
    // is merely hidden.
    QPointer<FloatingPanel> window = delegate.onboardingWindow();
    // Moving on a page first gives the view a position to remember, so the check that the page key
    // is gone has something to prove.
    onboardingView()->goForward();
    onboardingView()->completeOnboarding();

    EXPECT_TRUE(delegate.settingsStore()->hasCompletedOnboarding());
    EXPECT_FALSE(fakes.preferences.text(OnboardingView::onboardingPageKey).has_value());
    // Stopping one millisecond short checks that the window stays for the whole fade; the next
    // millisecond completes it.
    fakes.scheduler.advance(OnboardingWindow::fadeOutDuration - std::chrono::milliseconds(1));
    EXPECT_TRUE(window && window->isVisible()) << "still fading";

    fakes.scheduler.advance(std::chrono::milliseconds(1));
    // Closing leaves the deletion to a posted event, so the pointer becomes null only after this
    // flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(delegate.onboardingWindow(), nullptr);

    // The program runs on: the next relaunch captures.
    delegate.handleLaunchRequest(LaunchRequest::reopen());
    EXPECT_EQ(stateKind(), CaptureState::Kind::toolbar);
}

TEST_F(AppDelegateTest, ARelaunchAfterTheWindowWentAwayOpensAFreshOneOnTheSavedPage) {
    delegate.applicationDidFinishLaunching();
    // Three steps from page 0 lead to page 3, the page expected in the fresh window.
    onboardingView()->goForward();
    onboardingView()->goForward();
    onboardingView()->goForward();
    QPointer<FloatingPanel> first = delegate.onboardingWindow();
    // This hides the window without completing onboarding, so the next reopen must show it again
    // and not start a capture.
    first->orderOut();

    delegate.handleLaunchRequest(LaunchRequest::reopen());
    // The old window is deleted by a posted event, and the null check on first depends on it
    // having run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_NE(delegate.onboardingWindow(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the hidden window is dropped";
    EXPECT_TRUE(delegate.onboardingWindow()->isVisible());
    EXPECT_EQ(onboardingView()->currentPage(), 3);
    EXPECT_EQ(stateKind(), CaptureState::Kind::idle);
}

}  // namespace
