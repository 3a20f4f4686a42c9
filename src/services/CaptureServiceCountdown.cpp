// The countdown of a timed capture.
#include "app/FloatingPanel.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "services/CaptureService.h"
#include "views/capture/CountdownPillView.h"

namespace {

using namespace std::chrono_literals;

const QString countdownTitle = QStringLiteral("Clipwren Countdown");
// The pill's distance below the top of the work area, as the toolbar's.
constexpr int countdownTopMargin = CaptureService::toolbarTopMargin;
// Room around the pill for its shadow.
constexpr int countdownShadowMargin = 13;

}  // namespace

void CaptureService::captureAfter(CaptureMode mode, std::chrono::seconds delay, Output output) {
    if (delay <= 0s) {
        captureNow(mode, output);
        return;
    }
    startCountdown(mode, delay, false, output);
}

void CaptureService::captureLastAreaAfter(std::chrono::seconds delay, Output output) {
    if (delay <= 0s) {
        captureLastArea(output);
        return;
    }
    startCountdown(CaptureMode::area, delay, true, output);
}

void CaptureService::captureNow(CaptureMode mode, Output output) {
    if (output == Output::text) {
        captureText(mode);
    } else {
        selectMode(mode);
    }
}

void CaptureService::startCountdown(CaptureMode mode, std::chrono::seconds delay, bool lastArea,
                                    Output output) {
    toolbarDelay_ = 0s;
    removeEscapeMonitors();
    hideToolbarImmediately();
    dismissOverlays();
    setSelectedMode(mode);
    setState(CaptureState::countdown(mode));
    countdownSecondsLeft_ = static_cast<int>(std::min(delay, longestDelay).count());
    countdownTakesLastArea_ = lastArea;
    countdownOutput_ = output;
    showCountdown();
    installEscapeMonitors();
    scheduleCountdownTick();
}

void CaptureService::scheduleCountdownTick() {
    // One job a second, owned by its task object: deleting it cancels it.
    QObject* task = new QObject(this);
    countdownTask_ = task;
    platform_.scheduler.runAfter(1s, task, [this, task] {
        countdownTask_ = nullptr;
        task->deleteLater();
        countdownTick();
    });
}

void CaptureService::countdownTick() {
    const std::optional<CaptureMode> mode = state_.capturingMode();
    if (state_.kind() != CaptureState::Kind::countdown || !mode) {
        return;
    }
    --countdownSecondsLeft_;
    if (countdownSecondsLeft_ > 0) {
        if (countdownWindow_) {
            if (auto* pill = qobject_cast<CountdownPillView*>(countdownWindow_->contentView())) {
                pill->setSecondsLeft(countdownSecondsLeft_);
            }
        }
        scheduleCountdownTick();
        return;
    }
    // The pill is gone before the capture starts, so it is never in the picture.
    const bool lastArea = countdownTakesLastArea_;
    const Output output = countdownOutput_;
    stopCountdown();
    if (lastArea) {
        captureLastArea(output);
    } else {
        captureNow(*mode, output);
    }
}

void CaptureService::showCountdown() {
    const auto screen = platform_.screens.mainScreen();
    if (!screen) {
        return;
    }
    const QSize size = CountdownPillView::contentSize.grownBy(
        QMargins(countdownShadowMargin, countdownShadowMargin, countdownShadowMargin,
                 countdownShadowMargin));
    const QRect frame(screen->frame.x() + screen->frame.width() / 2 - size.width() / 2,
                      screen->visibleFrame.top() + countdownTopMargin, size.width(), size.height());
    // It never takes the keyboard: the user may be opening a menu for the picture.
    auto* panel = new FloatingPanel(frame, FloatingPanel::Style::nonActivating,
                                    platform_.panelWindowHints, countdownTitle);
    panel->setLevel(FloatingPanel::statusLevel);
    auto* pill = new CountdownPillView(countdownSecondsLeft_, panel->translucent());
    connect(pill, &CountdownPillView::cancelRequested, this, &CaptureService::cancelSession);
    panel->setContentView(pill);
    panel->makeKeyAndOrderFront();
    countdownWindow_ = panel;
}

void CaptureService::stopCountdown() {
    delete countdownTask_;
    countdownTask_ = nullptr;
    countdownSecondsLeft_ = 0;
    countdownTakesLastArea_ = false;
    countdownOutput_ = Output::picture;
    if (countdownWindow_) {
        FloatingPanel* panel = countdownWindow_;
        countdownWindow_ = nullptr;
        // The pill may be taken down from its own click handler.
        panel->takeDown();
    }
}
