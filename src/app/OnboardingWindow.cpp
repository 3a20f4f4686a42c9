#include "app/OnboardingWindow.h"

#include <QPropertyAnimation>

#include "app/FloatingPanel.h"
#include "platform/Scheduler.h"

QRect OnboardingWindow::frame(const std::optional<ScreenGeometry>& screen) {
    QRect result(0, 0, width, height);
    if (screen) {
        result.moveCenter(screen->visibleFrame.center());
    }
    return result;
}

FloatingPanel* OnboardingWindow::makePanel(const QRect& frame, PanelWindowHints& hints) {
    // Unlike the capture panels it takes the focus: the user reads, types and
    // presses Return here.
    auto* panel = new FloatingPanel(frame, FloatingPanel::Style::titled, hints, title);
    panel->setLevel(FloatingPanel::floatingLevel);
    panel->setWindowOpacity(0.0);
    return panel;
}

void OnboardingWindow::fadeIn(FloatingPanel& panel) {
    auto* fade = new QPropertyAnimation(&panel, "windowOpacity", &panel);
    fade->setDuration(int(fadeInDuration.count()));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void OnboardingWindow::fadeOut(FloatingPanel& panel, Scheduler& scheduler,
                               std::function<void()> closed) {
    auto* fade = new QPropertyAnimation(&panel, "windowOpacity", &panel);
    fade->setDuration(int(fadeOutDuration.count()));
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The close follows the fade's length on the scheduler, so it happens
    // exactly once even when the window system drops animation frames.
    scheduler.runAfter(fadeOutDuration, &panel, std::move(closed));
}
