#include "GrimGrabber.h"

#include <utility>

#include "CaptureFailure.h"
#include "ChildProcess.h"
#include "PpmReader.h"
#include "SlurpGeometry.h"

RgbImage GrimGrabber::grab(const std::optional<CaptureRect>& area) {
    ChildProcess::Command command;
    // PPM: uncompressed, so grim spends no time compressing what we encode
    // again. No -s (the greatest scale, physical pixels), no -c (no pointer).
    command.arguments = {"grim", "-t", "ppm"};
    if (area) {
        command.arguments.insert(command.arguments.end(), {"-g", SlurpGeometry::format(*area)});
    }
    command.arguments.push_back("-");
    command.package = "grim";
    command.outputLimit = PpmReader::maximumBytes;

    ChildProcess::Result result = ChildProcess::run(command);
    if (!result.outputTooLong && !result.exitedWithZero()) {
        throw CaptureFailure(ChildProcess::failure("grim", result));
    }
    std::optional<RgbImage> image =
        result.outputTooLong ? std::nullopt : PpmReader::read(std::move(result.output));
    if (!image) {
        throw CaptureFailure("grim gave no readable picture");
    }
    return std::move(*image);
}
