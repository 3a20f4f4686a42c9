#pragma once

#include "platform/Screens.h"

// The screens Qt knows and the pointer position. The main screen is the one
// under the pointer, since X11 has no notion of a screen holding keyboard focus.
class QtScreens final : public Screens {
public:
    std::optional<ScreenGeometry> mainScreen() const override;
    QList<ScreenGeometry> screens() const override;
    QPoint pointerLocation() const override;
};
