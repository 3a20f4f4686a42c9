#pragma once

#include "platform/ScreenCaptureAccess.h"

// On X11 any client may read the screen's contents, so access is always granted
// and there is never anything to ask the user.
class X11ScreenCaptureAccess final : public ScreenCaptureAccess {
public:
    bool preflight() const override { return true; }
    bool request() override { return true; }
};
