#pragma once

#include <string>
#include <vector>

enum class CaptureToolMode { Area, Window, Screen };

// What one run of the capture tool was asked to do, read from its arguments.
// The app builds this command line itself; people and scripts may too, so a
// mistake gets a message that says what was wrong.
struct CaptureToolRequest {
    enum class Action { Capture, Help, UsageError };

    Action action = Action::UsageError;
    CaptureToolMode mode = CaptureToolMode::Screen;
    std::string outputPath;
    // Set for UsageError only.
    std::string error;
};

class CaptureCommandLine {
public:
    // arguments excludes the program name.
    static CaptureToolRequest parse(const std::vector<std::string>& arguments);
    static std::string usage();
};
