#pragma once

#include <optional>

#include "CaptureRect.h"
#include "RgbImage.h"

// Reads the pixels of a wlroots compositor's outputs with grim. The picture
// is in physical pixels: grim captures at the greatest scale of the outputs
// (a 1600x900 output at scale 2 gives 3200x1800). The pointer is not drawn.
class GrimGrabber {
public:
    // `area` in the compositor's logical layout coordinates; without one, the
    // whole layout, every output. Throws CaptureFailure.
    static RgbImage grab(const std::optional<CaptureRect>& area);
};
