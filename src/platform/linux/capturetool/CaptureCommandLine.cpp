/*
 * Turns the tool's argument list into one checked request, or into a usage error that carries its
 * message; it neither prints nor touches the disk. The parser first looks for a help flag, then
 * walks the arguments once to collect options and plain names, and last applies the checks that
 * need the whole line, such as which options go together. Small helpers convert a single value and
 * return an empty optional when it does not fit, which the parser turns into a message. The first
 * mistake found ends the parse.
 */
#include "CaptureCommandLine.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "DecimalInteger.h"

namespace {

// Exact, case-sensitive match: "Area" gives nullopt, which parse() reports as an unknown mode. The
// accepted words are repeated in valuesOf(), in the error messages and in usage(), so a new mode
// has to be added there too.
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

std::optional<CaptureToolBackend> backendNamed(const std::string& name) {
    if (name == "x11") {
        return CaptureToolBackend::X11;
    }
    if (name == "wlroots") {
        return CaptureToolBackend::Wlroots;
    }
    return std::nullopt;
}

// X,Y,W,H: the corner may be negative (an output left of or above the
// primary one), the size must not be empty, and the far edges must still be
// numbers.
std::optional<CaptureRect> rectNamed(std::string_view text) {
    int values[4];
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma and the fourth takes all that is left, so a fifth
        // number is not dropped silently: "1,2,3,4,5" hands "4,5" to the number parser as one
        // piece.
        const std::size_t end = i < 3 ? text.find(',') : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<int> value = parseDecimalInteger(text.substr(0, end));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        // Skips the number and its comma. After the last number there is no comma and end + 1
        // would lie one past the text, which remove_prefix must not be given, hence the min.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    const CaptureRect box{values[0], values[1], values[2], values[3]};
    constexpr int largest = std::numeric_limits<int>::max();
    // The sizes are tested first because largest - width can itself overflow for a negative width.
    // Comparing by subtraction avoids computing x + width: x 2147483000 with width 1000 is
    // refused, as 2147483000 > 2147482647. CaptureRect::intersected() adds the two without a check
    // and relies on this.
    if (box.width <= 0 || box.height <= 0 || box.x > largest - box.width ||
        box.y > largest - box.height) {
        return std::nullopt;
    }
    return box;
}

// What an option's value may be, for the message when it has none.
std::optional<std::string> valuesOf(const std::string& option) {
    // Doubles as the list of known options, since parse() calls any option unknown for which this
    // returns nullopt. A new option needs an entry here and its own branch in parse(), or its
    // value would be read as a window box.
    if (option == "--mode") {
        return "area, window or screen";
    }
    if (option == "--backend") {
        return "x11 or wlroots";
    }
    if (option == "--window-box") {
        return "X,Y,W,H";
    }
    if (option == "--thumbnail" || option == "--selection-file") {
        return "a file name";
    }
    if (option == "--region") {
        return "X,Y,W,H";
    }
    return std::nullopt;
}

// Compares the spelling only, without asking the file system: "./out.png" and "shots/../out.png"
// both equal "out.png", while a relative and an absolute name of one file count as different.
bool samePath(const std::string& first, const std::string& second) {
    return std::filesystem::path(first).lexically_normal() ==
           std::filesystem::path(second).lexically_normal();
}

// The other fields keep their defaults and mean nothing here; a caller has to look at the action
// before it reads them.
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
        // After a bare "--" come file names, so "-- --help" asks for an output file called --help.
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            CaptureToolRequest request;
            request.action = CaptureToolRequest::Action::Help;
            return request;
        }
    }

    // These stay optional until the end so that "not given" can be told from a given value; that
    // is how repeats, a missing mode and the default backend are recognised.
    std::optional<CaptureToolMode> mode;
    std::optional<CaptureToolBackend> backend;
    std::vector<CaptureRect> windowBoxes;
    std::optional<std::string> thumbnailPath;
    std::optional<CaptureRect> region;
    std::optional<std::string> selectionPath;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument is collected as a name, so that it is reported below as an empty
        // output file name and not as an unknown option. A lone "-" does go on to the options and
        // is refused there.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Every option takes a value, as "--name value" or "--name=value".
        const std::size_t equals = argument.find('=');
        // Without an equals sign, find() gives npos and substr() takes the whole argument.
        const std::string option = argument.substr(0, equals);
        const std::optional<std::string> values = valuesOf(option);
        if (!values) {
            return usageError("unknown option " + argument);
        }
        std::string value;
        if (equals != std::string::npos) {
            // Splits at the first equals sign only: "--thumbnail=a=b.ppm" names the file a=b.ppm.
            // "--mode=" gives an empty value, which counts as given and is left to the option's
            // own branch to refuse.
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it starts with, so "--region -1920,0,800,600"
            // works with its negative corner. Advancing i keeps the value from being read again as
            // an option or a file name.
            value = arguments[++i];
        } else {
            return usageError(option + " needs a value: " + *values);
        }

        if (option == "--mode") {
            // Refused even when both values agree, so neither the first nor the last one wins
            // silently.
            if (mode) {
                return usageError("--mode given more than once");
            }
            mode = modeNamed(value);
            if (!mode) {
                return usageError("unknown mode '" + value + "' (use area, window or screen)");
            }
        } else if (option == "--backend") {
            if (backend) {
                return usageError("--backend given more than once");
            }
            backend = backendNamed(value);
            if (!backend) {
                return usageError("unknown backend '" + value + "' (use x11 or wlroots)");
            }
        } else if (option == "--thumbnail") {
            if (thumbnailPath) {
                return usageError("--thumbnail given more than once");
            }
            if (value.empty()) {
                return usageError("the --thumbnail file name is empty");
            }
            thumbnailPath = value;
        } else if (option == "--region") {
            if (region) {
                return usageError("--region given more than once");
            }
            region = rectNamed(value);
            if (!region) {
                return usageError("bad --region '" + value +
                                  "' (use X,Y,W,H: whole numbers, W and H above 0)");
            }
        } else if (option == "--selection-file") {
            if (selectionPath) {
                return usageError("--selection-file given more than once");
            }
            if (value.empty()) {
                return usageError("the --selection-file file name is empty");
            }
            selectionPath = value;
        } else {
            // What remains is --window-box, the one option that may be repeated. Boxes keep the
            // order they were given in, and equal ones are not merged.
            const std::optional<CaptureRect> box = rectNamed(value);
            if (!box) {
                return usageError("bad --window-box '" + value +
                                  "' (use X,Y,W,H: whole numbers, W and H above 0)");
            }
            windowBoxes.push_back(*box);
        }
    }

    // From here on the checks need the complete line, as options and the output file may come in
    // any order. The mode has to be checked first, because later checks dereference it.
    if (!mode) {
        return usageError("missing --mode area|window|screen");
    }
    if (paths.empty()) {
        return usageError("missing the output file");
    }
    if (paths.size() > 1) {
        // Names the second file, the first one too many; often it is part of an unquoted name with
        // a space in it.
        return usageError("more than one output file: '" + paths[1] + "'");
    }
    if (paths.front().empty()) {
        return usageError("the output file name is empty");
    }
    // The thumbnail is written first; on the capture's own name the capture
    // would find its place taken.
    if (thumbnailPath && samePath(*thumbnailPath, paths.front())) {
        return usageError("--thumbnail names the output file itself");
    }
    // Both may be given together; then the area is not selected but can still be written to the
    // selection file.
    if ((region || selectionPath) && *mode != CaptureToolMode::Area) {
        return usageError("--region and --selection-file are only for --mode area");
    }
    if (selectionPath && (samePath(*selectionPath, paths.front()) ||
                          (thumbnailPath && samePath(*selectionPath, *thumbnailPath)))) {
        return usageError("--selection-file names another file of the capture");
    }
    const CaptureToolBackend chosenBackend = backend.value_or(CaptureToolBackend::X11);
    // Boxes anywhere else would be silently ignored; a caller that sends them
    // there has mixed something up.
    if (!windowBoxes.empty() &&
        (chosenBackend != CaptureToolBackend::Wlroots || *mode != CaptureToolMode::Window)) {
        return usageError("--window-box is only for --backend wlroots --mode window");
    }

    CaptureToolRequest request;
    request.action = CaptureToolRequest::Action::Capture;
    request.backend = chosenBackend;
    request.mode = *mode;
    request.windowBoxes = std::move(windowBoxes);
    request.outputPath = paths.front();
    // An empty string stands for "no thumbnail" in the request, and likewise for the selection
    // file below. That is unambiguous because empty names were refused while reading the options.
    request.thumbnailPath = thumbnailPath.value_or(std::string());
    request.region = region;
    request.selectionPath = selectionPath.value_or(std::string());
    return request;
}

std::string CaptureCommandLine::usage() {
    // The 640 pixels named in this text repeat CaptureThumbnail::longestEdge and have to change
    // with it.
    return "Usage: clipwren-capture --mode area|window|screen OUTPUT.png\n"
           "       clipwren-capture --backend wlroots --mode area|window|screen\n"
           "                        [--window-box X,Y,W,H ...] OUTPUT.png\n"
           "       clipwren-capture --help\n"
           "\n"
           "Captures part of the screen to a new PNG file. Either form also takes\n"
           "--thumbnail THUMB.ppm.\n"
           "\n"
           "  --backend x11      an X11 desktop: select with slop, read the X server\n"
           "                     (the default)\n"
           "  --backend wlroots  a wlroots compositor (sway, Hyprland): select with\n"
           "                     slurp, capture with grim, in physical pixels\n"
           "  --mode area        drag a rectangle with the mouse\n"
           "  --mode window      click a window (on X11 captured with its frame)\n"
           "  --mode screen      the whole screen, every monitor\n"
           "  --window-box X,Y,W,H\n"
           "                     with --backend wlroots --mode window: a window to\n"
           "                     offer, in the compositor's layout coordinates;\n"
           "                     give one for each window\n"
           "  --thumbnail THUMB.ppm\n"
           "                     also write the capture shrunk to fit 640 pixels\n"
           "                     (box filter, aspect kept, never enlarged) as a\n"
           "                     binary PPM, before OUTPUT; THUMB must not exist\n"
           "                     yet. A thumbnail that cannot be written is\n"
           "                     reported and does not fail the capture.\n"
           "  --region X,Y,W,H   with --mode area: take this area, no selection\n"
           "  --selection-file FILE\n"
           "                     with --mode area: once OUTPUT is written, write the\n"
           "                     area taken to FILE as one line X,Y,W,H; FILE must\n"
           "                     not exist yet\n"
           "\n"
           "Escape or a right click cancels a selection (with slop, any key).\n"
           "OUTPUT must not exist yet.\n"
           "\n"
           "Exit status: 0 the PNG was written; 1 the selection was cancelled;\n"
           "2 usage error or OUTPUT already exists; 3 any other failure.\n";
}
