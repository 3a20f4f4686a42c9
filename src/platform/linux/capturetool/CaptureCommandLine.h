#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CaptureRect.h"

enum class CaptureToolMode { Area, Window, Screen };

// Where the pixels come from: the X server (slop selects, the root window is
// read), or a wlroots compositor such as sway or Hyprland (slurp selects, grim
// reads the outputs).
enum class CaptureToolBackend { X11, Wlroots };

// What one run of the capture tool was asked to do, read from its arguments.
// The app builds this command line itself; people and scripts may too, so a
// mistake gets a message that says what was wrong.
struct CaptureToolRequest {
    enum class Action { Capture, Help, UsageError };

    Action action = Action::UsageError;
    CaptureToolBackend backend = CaptureToolBackend::X11;
    CaptureToolMode mode = CaptureToolMode::Screen;
    // The windows a wlroots window capture offers, in the compositor's logical
    // layout coordinates, in the order given; none elsewhere.
    std::vector<CaptureRect> windowBoxes;
    std::string outputPath;
    // Where a small copy of the capture goes as well (a PPM, see
    // CaptureThumbnail); empty for none.
    std::string thumbnailPath;
    // Area mode only: the area to take instead of a selection, in the same
    // coordinates as a selection.
    std::optional<CaptureRect> region;
    // Area mode only: where the selected area goes once the capture is
    // written (one line "X,Y,W,H"); empty for nowhere.
    std::string selectionPath;
    // Set for UsageError only.
    std::string error;
};

class CaptureCommandLine {
public:
    // arguments excludes the program name.
    static CaptureToolRequest parse(const std::vector<std::string>& arguments);
    static std::string usage();
};
