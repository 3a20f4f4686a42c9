/*
 * Picks the main screen from sway's focused output and passes the other questions on to the
 * wrapped Screens.
 */
#include "platform/linux/session/SwayScreens.h"

#include <QRect>
#include <utility>

SwayScreens::SwayScreens(Screens& screens, FocusedOutput focusedOutput)
    : screens_(screens), focusedOutput_(std::move(focusedOutput)) {}

// Falls back to the wrapped main screen when there is no callback, no focused output or no screen
// overlapping it.
std::optional<ScreenGeometry> SwayScreens::mainScreen() const {
    if (focusedOutput_) {
        if (const std::optional<QRect> output = focusedOutput_()) {
            if (auto screen = screenShowing(screens_.screens(), *output)) {
                return screen;
            }
        }
    }
    return screens_.mainScreen();
}

QList<ScreenGeometry> SwayScreens::screens() const {
    return screens_.screens();
}

QPoint SwayScreens::pointerLocation() const {
    return screens_.pointerLocation();
}

std::optional<ScreenGeometry> SwayScreens::screenShowing(const QList<ScreenGeometry>& screens,
                                                         const QRect& output) {
    // XWayland places its outputs where sway lays them out, in the same
    // logical pixels, so the centre of an output lies on its own screen.
    for (const ScreenGeometry& screen : screens) {
        if (screen.frame.contains(output.center())) {
            return screen;
        }
    }
    std::optional<ScreenGeometry> best;
    qint64 bestArea = 0;
    for (const ScreenGeometry& screen : screens) {
        const QRect overlap = screen.frame.intersected(output);
        // Widened before multiplying, so large areas do not overflow int. For an output of
        // 1920x1080 at 0,0 and screens covering x 0-799 and 1000-1899, the centre at 959 hits
        // neither; 864000 loses to 972000. Equal areas keep the earlier screen.
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (!overlap.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}
