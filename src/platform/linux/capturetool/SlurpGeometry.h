#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CaptureRect.h"

// The "X,Y WxH" text of the wlroots tools: slurp prints a selection in it and
// reads the boxes it offers in it, grim's -g takes the region in it. All in
// the compositor's logical layout coordinates, so X and Y may be negative.
namespace SlurpGeometry {

// The rectangle in slurp's answer, a trailing newline allowed. Nothing when
// the text is anything else; an empty rectangle (0 wide or high) is read.
std::optional<CaptureRect> parse(std::string_view text);

std::string format(const CaptureRect& rect);

}  // namespace SlurpGeometry
