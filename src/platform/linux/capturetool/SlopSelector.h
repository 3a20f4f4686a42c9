#pragma once

#include <optional>

#include "CaptureCommandLine.h"
#include "CaptureRect.h"

// Lets the user pick what to capture with slop's selection library: a
// dragged rectangle in area mode, a clicked window (frame included) in window
// mode. Any key or a right click cancels.
class SlopSelector {
public:
    // Nothing when the user cancelled or selected nothing. The rectangle is in
    // root coordinates and not yet clipped. Throws CaptureFailure when slop
    // cannot run (no pointer grab, no display).
    static std::optional<CaptureRect> select(CaptureToolMode mode);
};
