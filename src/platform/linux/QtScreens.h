#pragma once

#include "platform/Screens.h"

// The screens Qt knows and the pointer position. The main screen is the one
// under the pointer, since X11 has no notion of a screen holding keyboard focus.
class QtScreens final : public Screens {
public:
    std::optional<ScreenGeometry> mainScreen() const override;
    QList<ScreenGeometry> screens() const override;
    QPoint pointerLocation() const override;
    // On X11 the tool works in the root window's pixels: a scaled screen's
    // frame is scaled back to them.
    QList<QRect> areaCaptureFrames() const override;
};
