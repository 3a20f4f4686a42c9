/*
 * Drives the onboarding view through a harness with fake preferences, permission answers, dialogs
 * and a hand-driven clock. Anything the view reads on its first show has to be put into the fakes
 * before h.shown() is called, because a stored page changed later is ignored. After that the tests
 * move between pages through the view's own methods, buttons or key events, and compare the view's
 * state with what was written to the preferences. Time passes only through scheduler.advance(), so
 * poll counts are exact.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include "doubles/OnboardingHarness.h"

namespace {

using namespace std::chrono_literals;
using Edge = OnboardingView::Edge;

// GoogleTest builds a new fixture for each test, so no page, completion count or stored preference
// carries over from one test to the next.
class OnboardingFlowTest : public ::testing::Test {
protected:
    void press(int key) {
        // sendEvent() delivers synchronously and does not take ownership, so the event can live on
        // the stack and the page change is visible as soon as press() returns.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&h.onboarding(), &event);
    }

    OnboardingHarness h;
};

TEST_F(OnboardingFlowTest, FirstShowChecksThePermissionsAndWaitsOnTheWelcomePage) {
    OnboardingView& view = h.shown();

    EXPECT_EQ(view.currentPage(), 0);
    EXPECT_EQ(h.screenChecks(), 1);
    EXPECT_EQ(h.fakes.accessibilityTrust.answer.checks, 1);
    EXPECT_FALSE(h.storedPage().has_value()) << "nothing is stored before the first page change";
    EXPECT_FALSE(view.isPermissionPolling());
    EXPECT_TRUE(view.animateOrbs());
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_EQ(view.forwardButton()->text(), "Continue");
}

// Every step forward from the welcome page to completion: the page, what is
// stored, whether the permission pages poll, and the buttons.
TEST_F(OnboardingFlowTest, ForwardWalksEveryPageThenCompletes) {
    OnboardingView& view = h.shown();
    // The loop ends on the last page without leaving it, so the goForward() after the loop is the
    // one that completes.
    for (int page = 1; page < OnboardingView::totalPages; ++page) {
        view.goForward();
        SCOPED_TRACE(page);
        EXPECT_EQ(view.currentPage(), page);
        EXPECT_EQ(view.slideDirection(), Edge::trailing);
        // storedPage() is an optional, so this comparison also fails when nothing is stored.
        EXPECT_EQ(h.storedPage(), QString::number(page));
        EXPECT_EQ(view.isPermissionPolling(), page == 1 || page == 2);
        EXPECT_TRUE(view.backButton()->isVisible());
        EXPECT_EQ(view.forwardButton()->text(), page == 7 ? "Start Capturing" : "Continue");
        EXPECT_EQ(h.completions, 0);
    }

    // On the last page the same call finishes instead of moving: it counts one completion, sets
    // the flag and removes the stored page.
    view.goForward();

    EXPECT_EQ(h.completions, 1);
    EXPECT_TRUE(h.store.hasCompletedOnboarding());
    // Reads the raw preference text too, so the written form is pinned down and not just the
    // store's own getter.
    EXPECT_EQ(h.fakes.preferences.text("hasCompletedOnboarding"), "true");
    EXPECT_FALSE(h.storedPage().has_value());
    EXPECT_FALSE(view.isPermissionPolling());
}

TEST_F(OnboardingFlowTest, BackSlidesFromTheLeadingEdgeAndPollsOnPermissionPages) {
    // Starting at 4 gives four steps back, to 3, 2, 1 and 0, which enters the polling pages from a
    // page that does not poll and leaves them again.
    h.fakes.preferences.setText(OnboardingView::onboardingPageKey, "4");
    OnboardingView& view = h.shown();

    const struct {
        int page;
        bool polls;
    } expected[] = {{3, false}, {2, true}, {1, true}, {0, false}};
    for (const auto& step : expected) {
        view.goBack();
        SCOPED_TRACE(step.page);
        EXPECT_EQ(view.currentPage(), step.page);
        EXPECT_EQ(view.slideDirection(), Edge::leading);
        EXPECT_EQ(h.storedPage(), QString::number(step.page));
        EXPECT_EQ(view.isPermissionPolling(), step.polls);
    }
    EXPECT_FALSE(view.backButton()->isVisible());
}

TEST_F(OnboardingFlowTest, CloseButtonFinishesFromAnyPageOnce) {
    for (int page : {0, 2, 5}) {
        SCOPED_TRACE(page);
        // Shadows the fixture's harness on purpose of isolation: each starting page needs its own
        // store and a completion count that begins at 0.
        OnboardingHarness h;
        // Page 0 is the default, so its key stays unwritten.
        if (page > 0) {
            h.fakes.preferences.setText(OnboardingView::onboardingPageKey, QString::number(page));
        }
        OnboardingView& view = h.shown();

        view.closeButton()->click();
        view.closeButton()->click();  // again, while the window fades out

        // Two clicks still give one completion, so closing has to be idempotent until the window
        // is gone.
        EXPECT_EQ(h.completions, 1);
        EXPECT_TRUE(h.store.hasCompletedOnboarding());
        EXPECT_FALSE(h.storedPage().has_value());
        EXPECT_FALSE(view.isPermissionPolling());
    }
}

// The stored page, as whatever the file may hold: only 1 to 7 is taken up.
struct RestoreCase {
    const char* name;
    // nullopt leaves the key unwritten, which is a different case from text that is present but
    // rejected.
    std::optional<QString> stored;
    int page;
};

// Inherits the harness and adds the parameter, because TEST_P needs a fixture that also provides
// GetParam().
class OnboardingRestoreTest : public OnboardingFlowTest,
                              public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(OnboardingRestoreTest, OpensOnTheStoredPageWithoutSliding) {
    const RestoreCase& c = GetParam();
    if (c.stored) {
        h.fakes.preferences.setText(OnboardingView::onboardingPageKey, *c.stored);
    }
    OnboardingView& view = h.shown();

    EXPECT_EQ(view.currentPage(), c.page);
    // A restored page is put up directly; a transition object here would mean it slid in from page
    // 0.
    EXPECT_EQ(view.pageTransition(), nullptr);
    EXPECT_EQ(view.isPermissionPolling(), c.page == 1 || c.page == 2);
    // A page taken up is written back; anything else stays until the first change.
    EXPECT_EQ(h.storedPage(), c.stored);
    EXPECT_EQ(view.backButton()->isVisible(), c.page >= 1);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores. Rejected text falls back to page 0 and is not rounded or clamped: 2.5 does not
// give 2, 8 does not give 7, and 99999999999 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Stored, OnboardingRestoreTest,
    ::testing::Values(RestoreCase{"absent", std::nullopt, 0}, RestoreCase{"welcome", "0", 0},
                      RestoreCase{"screenRecording", "1", 1}, RestoreCase{"accessibility", "2", 2},
                      RestoreCase{"shortcut", "3", 3}, RestoreCase{"ready", "7", 7},
                      RestoreCase{"pastTheEnd", "8", 0}, RestoreCase{"negative", "-1", 0},
                      RestoreCase{"garbage", "three", 0}, RestoreCase{"empty", "", 0},
                      RestoreCase{"fraction", "2.5", 0}, RestoreCase{"overflow", "99999999999", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnboardingFlowTest, RestoredPageIsTakenUpOnlyOnTheFirstShow) {
    h.fakes.preferences.setText(OnboardingView::onboardingPageKey, "3");
    OnboardingView& view = h.shown();
    view.goForward();
    view.hide();
    // The view is on page 4 by now. A second show that read the preference again would jump to 6.
    h.fakes.preferences.setText(OnboardingView::onboardingPageKey, "6");

    view.show();

    EXPECT_EQ(view.currentPage(), 4);
}

TEST_F(OnboardingFlowTest, PollingChecksEveryIntervalOnlyOnPermissionPages) {
    OnboardingView& view = h.shown();
    view.goForward();  // screen recording
    // Taken after entering the page, so checks made up to here are left out of the counts below.
    const int atStart = h.screenChecks();

    h.fakes.scheduler.advance(1499ms);
    EXPECT_EQ(h.screenChecks(), atStart) << "no check at the start itself";
    h.fakes.scheduler.advance(1ms);
    EXPECT_EQ(h.screenChecks(), atStart + 1);
    // Another 3000 ms covers the polls due at 3000 and 4500 ms, which makes three in all.
    h.fakes.scheduler.advance(3000ms);
    EXPECT_EQ(h.screenChecks(), atStart + 3);

    // 1 to 2 restarts the timer: never two of them.
    h.fakes.scheduler.advance(1000ms);
    // The old timer is 1000 ms into its interval here. Had it survived, it would fire 500 ms later
    // and the next expectation would see a fourth check too early.
    view.goForward();
    h.fakes.scheduler.advance(1499ms);
    EXPECT_EQ(h.screenChecks(), atStart + 3);
    h.fakes.scheduler.advance(1ms);
    EXPECT_EQ(h.screenChecks(), atStart + 4);

    view.goForward();  // shortcut page
    h.fakes.scheduler.advance(10s);
    EXPECT_EQ(h.screenChecks(), atStart + 4);

    view.goBack();  // accessibility again: a new timer
    h.fakes.scheduler.advance(1500ms);
    EXPECT_EQ(h.screenChecks(), atStart + 5);

    // Hiding must stop the timer as leaving the permission pages does, or the ten seconds below
    // would add checks.
    view.hide();
    EXPECT_FALSE(view.isPermissionPolling());
    h.fakes.scheduler.advance(10s);
    EXPECT_EQ(h.screenChecks(), atStart + 5);
}

TEST_F(OnboardingFlowTest, APollSeesAGrantMadeInTheDesktopSettings) {
    // The show itself makes the first check and the two polls make the second and third, so the
    // grant appears after 3000 ms.
    h.fakes.accessibilityTrust.answer = FakePermissionAnswer::grantedAfter(3);
    h.fakes.preferences.setText(OnboardingView::onboardingPageKey, "2");
    h.shown();
    EXPECT_FALSE(h.permissions.accessibilityGranted());

    h.fakes.scheduler.advance(1500ms);
    EXPECT_FALSE(h.permissions.accessibilityGranted());
    h.fakes.scheduler.advance(1500ms);

    EXPECT_TRUE(h.permissions.accessibilityGranted());
    EXPECT_TRUE(h.view->isPermissionPolling()) << "polling goes on after a grant";
}

TEST_F(OnboardingFlowTest, ReturnGoesForwardAndEscapeDoesNothing) {
    h.shown();
    press(Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are
    // pressed: page 0 to 1, then 1 to 2.
    press(Qt::Key_Enter);
    EXPECT_EQ(h.view->currentPage(), 2);

    press(Qt::Key_Escape);
    EXPECT_EQ(h.view->currentPage(), 2);
    EXPECT_EQ(h.completions, 0);
    EXPECT_TRUE(h.view->isVisible());
}

TEST_F(OnboardingFlowTest, ChoosingAFolderStoresItAndLeavesClipboardOnly) {
    h.store.setClipboardOnly(true);
    h.fakes.folderBookmarks.existingFolders.insert("/home/me/Shots");
    OnboardingView& view = h.shown();

    // openPanelAnswer has not been set yet, which the fake treats as a cancelled panel.
    view.chooseSaveFolder();  // cancelled
    ASSERT_EQ(h.fakes.dialogs.openPanelRequests.size(), 1);
    // This refers into the request list, so it is used up before the second chooseSaveFolder() can
    // add to that list.
    const auto& request = h.fakes.dialogs.openPanelRequests.first();
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_TRUE(request.canCreateDirectories);
    EXPECT_EQ(request.prompt, "Choose");
    EXPECT_TRUE(h.store.clipboardOnly());

    h.fakes.dialogs.openPanelAnswer = "/home/me/Shots";
    view.chooseSaveFolder();

    EXPECT_EQ(h.store.saveFolderURL(), QUrl::fromLocalFile("/home/me/Shots"));
    EXPECT_FALSE(h.store.clipboardOnly());
    EXPECT_EQ(h.fakes.preferences.text("clipboardOnly"), "false");
    // Looks only at whether the bytes are there; their content is not compared.
    EXPECT_TRUE(h.fakes.preferences.bytes("saveFolder").has_value());
}

}  // namespace
