/*
 * Drives timed captures through the capture service with a fake scheduler, so seconds pass only
 * when a test advances them. A delay first shows a countdown pill, then takes the pill down, and
 * the capture tool runs after a further short start delay. The tests follow the service's state,
 * the visible windows and the tool's recorded runs through completion, cancellation and
 * replacement by the toolbar. Windows are deleted by posted events, which the fixture has to
 * deliver itself because no event loop is running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/FloatingPanel.h"
#include "doubles/CaptureServiceHarness.h"
#include "views/capture/CountdownPillView.h"

namespace {

using namespace std::chrono_literals;

class TimedCaptureTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, and delivers the deletions still posted, so that no
    // window of this test is left for the next one's search of the top-level widgets.
    ~TimedCaptureTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CaptureState::Kind state() const { return h.service.state().kind(); }
    // Null both when no countdown window exists and when its content is some other view. The
    // pointer is not to be kept across a step that may end the countdown.
    CountdownPillView* pill() const {
        FloatingPanel* panel = h.service.countdownWindow();
        return panel ? qobject_cast<CountdownPillView*>(panel->contentView()) : nullptr;
    }
    bool countdownShown() const {
        // Delivers pending deletions first, so the search does not look at windows already on
        // their way out. It goes by visible windows and not by the service's own pointer, which
        // would miss a pill left on the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() &&
                widget->windowTitle() == QStringLiteral("Clipwren Countdown")) {
                return true;
            }
        }
        return false;
    }
    void clickPill() {
        CountdownPillView* view = pill();
        // A fatal assertion returns from this helper alone; the calling test goes on and fails at
        // its own checks.
        ASSERT_NE(view, nullptr);
        const QPointF centre = QRectF(view->contentRect()).center();
        // The release is sent by itself, with no press before it, and no button is still held in
        // it.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, view->mapToGlobal(centre),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }

    CaptureServiceHarness h;
};

TEST_F(TimedCaptureTest, CountsDownOnThePointersScreenThenCapturesWithThePillGone) {
    h.fakes.screens.all = {
        {QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
        {QRect(1920, 0, 2560, 1440), QRect(1920, 0, 2560, 1400)},
    };
    // On the second screen, whose x runs from 1920 to 4479.
    h.fakes.screens.pointer = QPoint(3000, 700);

    h.service.captureAfter(CaptureMode::window, 3s);

    EXPECT_EQ(state(), CaptureState::Kind::countdown);
    EXPECT_EQ(h.service.state().capturingMode(), CaptureMode::window);
    ASSERT_NE(pill(), nullptr);
    EXPECT_TRUE(countdownShown());
    const QRect frame = h.service.countdownWindow()->geometry();
    // The pill is centred on the second screen: 1920 + 2560 / 2 = 3200.
    EXPECT_EQ(frame.left() + frame.width() / 2, 1920 + 1280);
    EXPECT_EQ(frame.top(), 18);
    EXPECT_EQ(pill()->text(), QStringLiteral("Capture in 3 s"));

    h.fakes.scheduler.advance(1s);
    EXPECT_EQ(pill()->text(), QStringLiteral("Capture in 2 s"));
    h.fakes.scheduler.advance(1s);
    EXPECT_EQ(pill()->text(), QStringLiteral("Capture in 1 s"));
    // Stops 1 ms short of the 3 s, so that the next step shows the exact moment the countdown
    // ends.
    h.fakes.scheduler.advance(999ms);
    EXPECT_EQ(state(), CaptureState::Kind::countdown);

    h.fakes.scheduler.advance(1ms);
    EXPECT_EQ(state(), CaptureState::Kind::capturing);
    EXPECT_FALSE(countdownShown()) << "the pill would be in the picture";
    // The state changes before the tool starts. The pill is already gone by now, and the start
    // delay still has to pass before the picture is taken.
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
    h.fakes.scheduler.advance(CaptureService::toolStartDelay);
    ASSERT_EQ(h.fakes.captureTool.runs.size(), 1);
    EXPECT_EQ(h.fakes.captureTool.runs.first().arguments.mid(0, 2),
              (QStringList{"--mode", "window"}));
    EXPECT_FALSE(countdownShown());
}

TEST_F(TimedCaptureTest, NoDelayCapturesAtOnce) {
    h.service.captureAfter(CaptureMode::fullScreen, 0s);

    EXPECT_EQ(state(), CaptureState::Kind::capturing);
    EXPECT_FALSE(countdownShown());
}

struct CancelCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Is handed the fixture as well as the harness, because a click has to go through the
    // fixture's helper.
    std::function<void(TimedCaptureTest&, CaptureServiceHarness&)> cancel;
};

class TimedCaptureCancelTest : public TimedCaptureTest,
                               public ::testing::WithParamInterface<CancelCase> {
public:
    // Public, since the case's lambda is outside the class and cannot reach the protected
    // clickPill().
    void click() { clickPill(); }
};

TEST_P(TimedCaptureCancelTest, LeavesTheSessionIdleWithNothingTaken) {
    h.service.captureAfter(CaptureMode::area, 5s);
    h.fakes.scheduler.advance(2s);

    GetParam().cancel(*this, h);

    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_FALSE(countdownShown());
    // The Escape monitors have to go with the countdown, or the service would keep listening to
    // keys while idle.
    EXPECT_TRUE(h.fakes.keyMonitors.local.isEmpty());
    EXPECT_TRUE(h.fakes.keyMonitors.global.isEmpty());
    // Only 3 s of the countdown were left, so a timer that had survived the cancel would have
    // fired in this time.
    h.fakes.scheduler.advance(60s);
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_TRUE(h.recentCaptures.recentCaptures().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cancels, TimedCaptureCancelTest,
    ::testing::Values(CancelCase{"EscapeInOurWindows",
                                 [](TimedCaptureTest&, CaptureServiceHarness& h) {
                                     EXPECT_TRUE(h.fakes.keyMonitors.pressLocal(
                                         KeyMonitors::escapeKeyCode));
                                 }},
                      CancelCase{"EscapeElsewhere",
                                 [](TimedCaptureTest&, CaptureServiceHarness& h) {
                                     h.fakes.keyMonitors.pressGlobal(KeyMonitors::escapeKeyCode);
                                 }},
                      CancelCase{"AClickOnThePill",
                                 [](TimedCaptureTest& test, CaptureServiceHarness&) {
                                     // The suite instantiates only TimedCaptureCancelTest, so the
                                     // fixture passed in is of that type and the cast holds.
                                     static_cast<TimedCaptureCancelTest&>(test).click();
                                 }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TimedCaptureTest, TheToolbarsModeWaitsForTheDelayItWasOpenedWith) {
    h.service.startCapture(5s);
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
    EXPECT_FALSE(countdownShown());

    h.service.selectMode(CaptureMode::fullScreen);

    EXPECT_EQ(state(), CaptureState::Kind::countdown);
    EXPECT_EQ(h.service.countdownSecondsLeft(), 5);
    EXPECT_EQ(h.service.toolbarWindow(), nullptr);
    // One advance covers both waits, the countdown and the tool's start delay.
    h.fakes.scheduler.advance(5s + CaptureService::toolStartDelay);
    ASSERT_EQ(h.fakes.captureTool.runs.size(), 1);

    // The next plain toolbar captures at once again.
    h.fakes.captureTool.finish(1);
    // Lets the finished run be dealt with before the next capture is started.
    h.fakes.scheduler.runPending();
    h.service.startCapture();
    h.service.selectMode(CaptureMode::fullScreen);
    EXPECT_EQ(state(), CaptureState::Kind::capturing);
}

TEST_F(TimedCaptureTest, TheShortcutDuringACountdownBringsTheToolbarInstead) {
    h.service.captureAfter(CaptureMode::fullScreen, 10s);

    h.service.startCapture();

    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
    EXPECT_FALSE(countdownShown());
    // Twice the abandoned delay, enough for a countdown timer that was still running to start the
    // tool.
    h.fakes.scheduler.advance(20s);
    EXPECT_TRUE(h.fakes.captureTool.runs.isEmpty());
}

}  // namespace
