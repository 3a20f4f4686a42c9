#include "SlurpSelector.h"

#include <string>

#include "CaptureFailure.h"
#include "ChildProcess.h"
#include "SlurpGeometry.h"

namespace {

// A click with a hand that shakes drags a pixel or two; as with slop, that is
// not a selection. (A click that does not move at all, slurp cancels itself.)
constexpr int clickSize = 2;

}  // namespace

std::optional<CaptureRect> SlurpSelector::select(CaptureToolMode mode,
                                                 const std::vector<CaptureRect>& windowBoxes) {
    ChildProcess::Command command;
    command.arguments = {"slurp"};
    command.package = "slurp";
    if (mode == CaptureToolMode::Window) {
        // With -r only the boxes on its standard input can be picked; with
        // none, nothing could be, and only Escape would end it.
        if (windowBoxes.empty()) {
            throw CaptureFailure("no windows to pick from");
        }
        command.arguments.push_back("-r");
        for (const CaptureRect& box : windowBoxes) {
            command.input += SlurpGeometry::format(box) + "\n";
        }
    }
    command.arguments.insert(command.arguments.end(), {"-f", "%x,%y %wx%h"});

    const ChildProcess::Result result = ChildProcess::run(command);
    if (result.outputTooLong) {
        throw CaptureFailure("slurp gave no readable selection");
    }
    if (result.killedBy != 0) {
        throw CaptureFailure(ChildProcess::failure("slurp", result));
    }
    // slurp says "selection cancelled" on its stderr and exits with 1. A
    // slurp that cannot start its selection exits with 1 as well; what it
    // says on stderr then reaches the app's log.
    if (result.exitStatus != 0) {
        return std::nullopt;
    }
    const std::optional<CaptureRect> selected =
        SlurpGeometry::parse(std::string(result.output.begin(), result.output.end()));
    if (!selected) {
        throw CaptureFailure("slurp gave no readable selection");
    }
    if (selected->isEmpty() || (mode == CaptureToolMode::Area && selected->width <= clickSize &&
                                selected->height <= clickSize)) {
        return std::nullopt;
    }
    return selected;
}
