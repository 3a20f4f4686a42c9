#pragma once

#include <optional>
#include <vector>

#include "CaptureCommandLine.h"
#include "CaptureRect.h"

// Lets the user pick what to capture on a wlroots compositor with slurp: a
// dragged rectangle in area mode, one of the windows it is given in window
// mode. Escape or a click without a drag cancels.
class SlurpSelector {
public:
    // Nothing when the user cancelled or selected nothing. The rectangle is in
    // the compositor's logical layout coordinates. Throws CaptureFailure when
    // slurp cannot run, is killed or answers something unreadable, and in
    // window mode when there is no window to pick.
    static std::optional<CaptureRect> select(CaptureToolMode mode,
                                             const std::vector<CaptureRect>& windowBoxes);
};
