/*
 * Exercises the permission service against fake desktop facilities and a scheduler that moves only
 * when told to. A request asks the desktop, then on the next turn lowers the visible windows and
 * starts a wait; a check that finds a permission granted, or the application becoming active
 * again, ends it by restoring the levels and activating. The fakes record calls and window
 * changes, so the tests can compare both the order and the number of effects. Since lowering and
 * restoring are deferred, runPending() or advance() has to come between a call and the expectation
 * on its effect.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <memory>

#include "doubles/FakeAccessibilityTrust.h"
#include "doubles/FakeApplicationWindows.h"
#include "doubles/FakeScreenCaptureAccess.h"
#include "doubles/ManualScheduler.h"
#include "services/PermissionService.h"

namespace {

using namespace std::chrono_literals;

class PermissionServiceTest : public ::testing::Test {
protected:
    // A default FakePermissionAnswer grants, so both are set to refuse here and a test has to opt
    // in to a grant.
    PermissionServiceTest() {
        screen.answer = FakePermissionAnswer::notGranted();
        trust.answer = FakePermissionAnswer::notGranted();
    }

    // Built on first use, which lets a test arrange the fakes before the constructor runs. After
    // service_.reset() another call would build a new service, so tests about a destroyed one must
    // not go through here.
    PermissionService& service() {
        if (!service_) {
            service_ = std::make_unique<PermissionService>(
                PermissionService::Facilities{screen, trust, windows, scheduler});
        }
        return *service_;
    }
    void becomeActive() {
        // The flag and the signal are both needed: the signal starts the delay, and the flag is
        // what counts when the delay is over.
        windows.active = true;
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    }

    FakeScreenCaptureAccess screen;
    FakeAccessibilityTrust trust;
    FakeApplicationWindows windows;
    ManualScheduler scheduler;
    // Declared last, so it is destroyed first, while the fakes and the scheduler still exist.
    std::unique_ptr<PermissionService> service_;
};

TEST_F(PermissionServiceTest, AFreshServiceReportsNothingGrantedAndAsksNothing) {
    // Both answers would grant if asked, so the false results below show that the constructor did
    // not ask.
    screen.answer = FakePermissionAnswer{};
    trust.answer = FakePermissionAnswer{};

    EXPECT_FALSE(service().screenRecordingGranted());
    EXPECT_FALSE(service().accessibilityGranted());
    EXPECT_FALSE(service().isWaitingForPermission());
    EXPECT_EQ(screen.preflightCalls, 0);
    EXPECT_EQ(trust.answer.checks, 0);

    service().checkAllPermissions();
    EXPECT_TRUE(service().screenRecordingGranted());
    EXPECT_TRUE(service().accessibilityGranted());
}

TEST_F(PermissionServiceTest, EveryAssignmentNotifiesAlsoWhenTheValueStays) {
    QSignalSpy changed(&service(), &PermissionService::permissionsChanged);

    service().checkAllPermissions();
    // One notification for each of the two permissions. The two single checks after it add one
    // each, giving 4, though both values stay false throughout.
    EXPECT_EQ(changed.count(), 2);
    service().checkScreenRecording();
    service().checkAccessibility();
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(PermissionServiceTest, ChecksFollowTheDesktopAsItChanges) {
    // The user grants screen reading in the settings after two checks, and
    // then takes it back.
    screen.answer = FakePermissionAnswer::grantedAfter(3);

    service().checkScreenRecording();
    service().checkScreenRecording();
    EXPECT_FALSE(service().screenRecordingGranted());
    service().checkScreenRecording();
    EXPECT_TRUE(service().screenRecordingGranted());

    screen.answer = FakePermissionAnswer::notGranted();
    service().checkScreenRecording();
    EXPECT_FALSE(service().screenRecordingGranted());
}

TEST_F(PermissionServiceTest, ALateAnswerToTheDesktopsQuestionIsReadAsItComesAndEndsTheWait) {
    windows.add("onboarding", 3);
    service().requestScreenRecording();
    // Runs the deferred lowering; without it the service would not be waiting yet.
    scheduler.runPending();
    ASSERT_TRUE(service().isWaitingForPermission());
    ASSERT_TRUE(screen.answerHandler);

    int answers = 0;
    QObject::connect(&service(), &PermissionService::screenCaptureAccessAnswered,
                     [&answers] { ++answers; });
    // Has to change before the handler is called, because the handler makes the service read the
    // current answer.
    screen.answer = FakePermissionAnswer{};
    screen.answerHandler();
    EXPECT_TRUE(service().screenRecordingGranted());
    EXPECT_EQ(answers, 1) << "passed on to the capture that asked";
    // The grant is known at once, but restoring the windows is deferred by a turn like the
    // lowering.
    scheduler.runPending();
    EXPECT_FALSE(service().isWaitingForPermission());
    EXPECT_EQ(windows.list[0]->currentLevel, 3);

    service_.reset();
    EXPECT_FALSE(screen.answerHandler) << "no answer reaches a service that is gone";
}

TEST_F(PermissionServiceTest, RequestLowersVisibleWindowsOnTheNextTurn) {
    windows.add("onboarding", 3);
    // The third argument makes this window invisible, so it must not appear in the log below.
    windows.add("hidden", 3, false);
    windows.add("settings", 0);
    screen.answer = FakePermissionAnswer::refusedByUser();

    service().requestScreenRecording();
    EXPECT_EQ(screen.requestCalls, 1);
    EXPECT_FALSE(service().screenRecordingGranted());
    EXPECT_TRUE(windows.log.isEmpty()) << "lowering waits for the next turn";

    scheduler.runPending();
    EXPECT_TRUE(service().isWaitingForPermission());
    // The settings window is already at level 0 but is still set to 0 and sent back; being visible
    // is what counts, not its level.
    EXPECT_EQ(windows.log, (QStringList{"onboarding level 0", "onboarding back", "settings level 0",
                                        "settings back"}));
    EXPECT_EQ(windows.list[1]->currentLevel, 3) << "a hidden window is left alone";

    // Refused: nothing ends the wait by itself.
    scheduler.advance(10s);
    EXPECT_TRUE(service().isWaitingForPermission());
}

TEST_F(PermissionServiceTest, AnAlreadyGrantedRequestLowersThenRestoresAndActivates) {
    windows.add("onboarding", 3);
    screen.answer = FakePermissionAnswer{};

    service().requestScreenRecording();
    // One run covers both halves: the log shows the window lowered first and then put back to 3,
    // with the activation last.
    scheduler.runPending();

    EXPECT_TRUE(service().screenRecordingGranted());
    EXPECT_FALSE(service().isWaitingForPermission());
    EXPECT_EQ(windows.log, (QStringList{"onboarding level 0", "onboarding back",
                                        "onboarding level 3", "activate"}));
}

TEST_F(PermissionServiceTest, TwoRequestsRestoreTheLevelsFromBeforeTheFirst) {
    windows.add("onboarding", 3);
    windows.add("status", 25);

    service().requestAccessibility();
    scheduler.runPending();
    // Both windows are at level 0 by now. If this request saved the levels again, the restore
    // below would bring back 0 instead of 3 and 25.
    service().requestAccessibility();
    scheduler.runPending();
    ASSERT_EQ(windows.list[0]->currentLevel, 0);

    trust.answer = FakePermissionAnswer{};
    service().checkAccessibility();
    scheduler.runPending();

    EXPECT_FALSE(service().isWaitingForPermission());
    EXPECT_EQ(windows.list[0]->currentLevel, 3);
    EXPECT_EQ(windows.list[1]->currentLevel, 25);
    // Two requests share a single wait, so ending it activates once.
    EXPECT_EQ(windows.log.count("activate"), 1);
}

// Which checks end a wait: either permission found granted does, whichever
// prompt the wait was for; a check finding nothing does not.
struct WaitEndingCase {
    const char* name;
    bool screenGranted;
    bool trusted;
    // True as soon as one of the two flags above is true.
    bool endsWait;
};

class PermissionServiceWaitTest : public PermissionServiceTest,
                                  public ::testing::WithParamInterface<WaitEndingCase> {};

TEST_P(PermissionServiceWaitTest, CheckAllDuringAWait) {
    const auto& c = GetParam();
    windows.add("onboarding", 3);
    // The wait is started for accessibility in all cases, which makes screenOnly the case where
    // the other permission ends it.
    service().requestAccessibility();
    scheduler.runPending();
    ASSERT_TRUE(service().isWaitingForPermission());

    screen.answer = c.screenGranted ? FakePermissionAnswer{} : FakePermissionAnswer::notGranted();
    trust.answer = c.trusted ? FakePermissionAnswer{} : FakePermissionAnswer::notGranted();
    service().checkAllPermissions();
    scheduler.runPending();

    EXPECT_EQ(service().isWaitingForPermission(), !c.endsWait);
    // 3 is the level from before the request, and 0 is the lowered level that remains while the
    // wait goes on.
    EXPECT_EQ(windows.list[0]->currentLevel, c.endsWait ? 3 : 0);
    // Both checks may schedule a restore; only the first acts.
    EXPECT_EQ(windows.log.count("activate"), c.endsWait ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PermissionServiceWaitTest,
                         ::testing::Values(WaitEndingCase{"nothingGranted", false, false, false},
                                           WaitEndingCase{"screenOnly", true, false, true},
                                           WaitEndingCase{"trustOnly", false, true, true},
                                           WaitEndingCase{"both", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PermissionServiceTest, RestoreWithNoWindowVisibleStillActivates) {
    windows.add("hidden", 3, false);
    screen.answer = FakePermissionAnswer{};

    // With no visible window there is nothing to lower or restore, yet the wait still begins and
    // ends, so the log holds the activation alone.
    service().requestScreenRecording();
    scheduler.runPending();

    EXPECT_EQ(windows.log, QStringList{"activate"});
    EXPECT_FALSE(service().isWaitingForPermission());
}

TEST_F(PermissionServiceTest, ACheckWhileIdleNeitherRestoresNorActivates) {
    windows.add("onboarding", 3);
    screen.answer = FakePermissionAnswer{};

    // Finds a grant, but a restore belongs to a wait and none was started, so the windows stay
    // untouched.
    service().checkAllPermissions();
    scheduler.runPending();

    EXPECT_TRUE(windows.log.isEmpty());
}

TEST_F(PermissionServiceTest, AccessibilityRequestOpensTheSettingsLaterUnlessAlreadyTrusted) {
    trust.settingsUrl = QUrl("settings://privacy/accessibility");

    service().requestAccessibility();
    EXPECT_EQ(trust.prompts, 1);
    EXPECT_FALSE(service().accessibilityGranted()) << "the prompt's answer is not read";
    // The settings open 350 ms after the request, so at 349 ms nothing has been opened yet.
    scheduler.advance(349ms);
    EXPECT_TRUE(trust.openedSettings.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(trust.openedSettings, QList<QUrl>{trust.settingsUrl});

    // Known as trusted by an earlier check: the prompt call still happens, no settings open.
    trust.answer = FakePermissionAnswer{};
    // The prompt's answer is not read, so a separate check is needed for the service to learn of
    // the grant before the next request.
    service().checkAccessibility();
    service().requestAccessibility();
    scheduler.advance(1s);
    EXPECT_EQ(trust.prompts, 2);
    // Still the one opening from the first request, although the prompt count went up to 2.
    EXPECT_EQ(trust.openedSettings.size(), 1);
}

TEST_F(PermissionServiceTest, NoSettingsOpenWhenTheDesktopHasNoPlaceForThem) {
    // No settingsUrl is set here, unlike in the test above, so the prompt is made and nothing
    // follows it.
    service().requestAccessibility();
    scheduler.advance(1s);

    EXPECT_EQ(trust.prompts, 1);
    EXPECT_TRUE(trust.openedSettings.isEmpty());
}

TEST_F(PermissionServiceTest, BecomingActiveEndsAWaitAfterADelayGrantedOrNot) {
    windows.add("onboarding", 3);
    service().requestAccessibility();
    scheduler.runPending();
    // Kept as a baseline, so that only the check made on return is counted.
    const int checksBefore = trust.answer.checks;

    becomeActive();
    // The delay is 600 ms. Trust stays refused here, so it is the return itself that ends the wait
    // and not a grant.
    scheduler.advance(599ms);
    EXPECT_TRUE(service().isWaitingForPermission());
    scheduler.advance(1ms);

    EXPECT_FALSE(service().isWaitingForPermission());
    EXPECT_EQ(trust.answer.checks, checksBefore + 1) << "the permissions are read once more";
    EXPECT_EQ(windows.list[0]->currentLevel, 3);
    EXPECT_EQ(windows.log.last(), "activate");
}

TEST_F(PermissionServiceTest, BecomingActiveDoesNothingWhenIdleOrWhenTheUserLeftAgain) {
    windows.add("onboarding", 3);
    becomeActive();
    scheduler.advance(1s);
    EXPECT_TRUE(windows.log.isEmpty()) << "not waiting";
    // Without a wait, becoming active does not even read the permissions.
    EXPECT_EQ(trust.answer.checks, 0);

    service().requestAccessibility();
    scheduler.runPending();
    becomeActive();
    // Cleared after the signal but before the delay ends. The wait goes on, so the flag must be
    // read when the delay is over and not when the signal arrives.
    windows.active = false;  // gone to the desktop's settings again
    scheduler.advance(1s);
    EXPECT_TRUE(service().isWaitingForPermission());
    EXPECT_EQ(windows.list[0]->currentLevel, 0);
}

TEST_F(PermissionServiceTest, DeferredWorkDoesNothingOnceTheServiceIsGone) {
    windows.add("onboarding", 3);
    trust.settingsUrl = QUrl("settings://privacy/accessibility");
    service().requestAccessibility();
    // Destroyed with the lowering and the opening of the settings still queued in the scheduler,
    // which outlives it.
    service_.reset();

    scheduler.advance(1s);
    becomeActive();
    // Goes past the 600 ms delay as well, in case the signal had still reached something.
    scheduler.advance(1s);

    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_TRUE(trust.openedSettings.isEmpty());
}

}  // namespace
