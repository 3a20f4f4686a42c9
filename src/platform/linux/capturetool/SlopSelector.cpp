#include "SlopSelector.h"

#include <cmath>
#include <exception>
#include <slop.hpp>
#include <string>

#include "CaptureFailure.h"

namespace {

// A click in area mode still yields a rectangle of a pixel or two around the
// pointer; that is not a selection.
constexpr int clickSize = 2;
// In window mode every pointer movement between press and release, however
// long, counts as a click on the window under the pointer.
constexpr float clickOnlyTolerance = 9999999.0f;

}  // namespace

std::optional<CaptureRect> SlopSelector::select(CaptureToolMode mode) {
    slop::SlopOptions options;
    options.quiet = true;
    // slop's OpenGL overlay can black out the screen under a compositor.
    options.noopengl = true;
    options.nokeyboard = false;
    options.nodecorations = false;
    options.nodrag = false;
    options.tolerance = mode == CaptureToolMode::Window ? clickOnlyTolerance : 0.0f;

    slop::SlopSelection selection(0, 0, 0, 0, 0, true);
    try {
        selection = slop::SlopSelect(&options);
    } catch (const std::exception& error) {
        throw CaptureFailure(std::string("the selection failed: ") + error.what());
    }
    if (selection.cancelled) {
        return std::nullopt;
    }

    const CaptureRect rect{
        static_cast<int>(std::lround(selection.x)), static_cast<int>(std::lround(selection.y)),
        static_cast<int>(std::lround(selection.w)), static_cast<int>(std::lround(selection.h))};
    if (mode == CaptureToolMode::Area && rect.width <= clickSize && rect.height <= clickSize) {
        return std::nullopt;
    }
    return rect;
}
