#pragma once

#include <functional>
#include <optional>

#include "platform/Screens.h"

class QRect;

// The screens in a sway session. Our windows live on XWayland, which only
// learns where the pointer is while it is over an X11 window; sway knows
// which output the user works on (the focused one, which follows the
// pointer), so that one is the main screen.
class SwayScreens final : public Screens {
public:
    // The focused output's logical rectangle, or nothing when sway cannot tell.
    using FocusedOutput = std::function<std::optional<QRect>()>;

    SwayScreens(Screens& screens, FocusedOutput focusedOutput);

    std::optional<ScreenGeometry> mainScreen() const override;
    QList<ScreenGeometry> screens() const override;
    QPoint pointerLocation() const override;

    // The screen among `screens` that shows the output at `output`: the one
    // that holds its centre, else the one it overlaps most.
    static std::optional<ScreenGeometry> screenShowing(const QList<ScreenGeometry>& screens,
                                                       const QRect& output);

private:
    Screens& screens_;
    FocusedOutput focusedOutput_;
};
