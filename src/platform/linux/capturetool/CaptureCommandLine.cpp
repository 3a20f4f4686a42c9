#include "CaptureCommandLine.h"

#include <optional>

namespace {

std::optional<CaptureToolMode> modeNamed(const std::string& name) {
    if (name == "area") {
        return CaptureToolMode::Area;
    }
    if (name == "window") {
        return CaptureToolMode::Window;
    }
    if (name == "screen") {
        return CaptureToolMode::Screen;
    }
    return std::nullopt;
}

CaptureToolRequest usageError(std::string message) {
    CaptureToolRequest request;
    request.action = CaptureToolRequest::Action::UsageError;
    request.error = std::move(message);
    return request;
}

}  // namespace

CaptureToolRequest CaptureCommandLine::parse(const std::vector<std::string>& arguments) {
    // --help wins wherever it stands, as with most command-line tools.
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            CaptureToolRequest request;
            request.action = CaptureToolRequest::Action::Help;
            return request;
        }
    }

    std::optional<CaptureToolMode> mode;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string modeName;
        if (argument == "--mode") {
            if (i + 1 >= arguments.size()) {
                return usageError("--mode needs a value: area, window or screen");
            }
            modeName = arguments[++i];
        } else if (argument.rfind("--mode=", 0) == 0) {
            modeName = argument.substr(7);
        } else {
            return usageError("unknown option " + argument);
        }
        if (mode) {
            return usageError("--mode given more than once");
        }
        mode = modeNamed(modeName);
        if (!mode) {
            return usageError("unknown mode '" + modeName + "' (use area, window or screen)");
        }
    }

    if (!mode) {
        return usageError("missing --mode area|window|screen");
    }
    if (paths.empty()) {
        return usageError("missing the output file");
    }
    if (paths.size() > 1) {
        return usageError("more than one output file: '" + paths[1] + "'");
    }
    if (paths.front().empty()) {
        return usageError("the output file name is empty");
    }

    CaptureToolRequest request;
    request.action = CaptureToolRequest::Action::Capture;
    request.mode = *mode;
    request.outputPath = paths.front();
    return request;
}

std::string CaptureCommandLine::usage() {
    return "Usage: clipwren-capture --mode area|window|screen OUTPUT.png\n"
           "       clipwren-capture --help\n"
           "\n"
           "Captures part of the X11 screen to a new PNG file.\n"
           "\n"
           "  --mode area     drag a rectangle with the mouse\n"
           "  --mode window   click a window (captured with its frame)\n"
           "  --mode screen   the whole screen, every monitor\n"
           "\n"
           "Any key or a right click cancels a selection. OUTPUT must not exist yet.\n"
           "\n"
           "Exit status: 0 the PNG was written; 1 the selection was cancelled;\n"
           "2 usage error or OUTPUT already exists; 3 any other failure.\n";
}
