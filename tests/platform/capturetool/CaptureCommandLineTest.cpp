/*
 * Checks how CaptureCommandLine::parse() turns a list of arguments into a CaptureToolRequest, and
 * which lists it refuses. A table row is a CommandLineCase that pairs arguments with the expected
 * request. Small builder functions fill in the parts a row does not care about, and
 * withThumbnail() and withArea() add the optional ones to a finished row. The four tables of such
 * rows run through the same test, which compares whole requests for captures but only a piece of
 * the message for errors. Two further tests cover malformed window boxes and the usage text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CaptureRectPrinting.h"
#include "platform/linux/capturetool/CaptureCommandLine.h"

namespace {

using Action = CaptureToolRequest::Action;

// The builders below fill this by position, so a member inserted in the middle shifts their
// values; new ones belong at the end. The defaults are what a request should hold when the option
// is not given.
struct CommandLineCase {
    std::vector<std::string> arguments;
    Action action;
    CaptureToolMode mode = CaptureToolMode::Screen;
    std::string outputPath;
    // A word the usage error must contain.
    std::string errorMentions;
    CaptureToolBackend backend = CaptureToolBackend::X11;
    std::vector<CaptureRect> windowBoxes;
    std::string thumbnailPath;
    // Empty means that no area was given on the command line.
    std::optional<CaptureRect> region;
    std::string selectionPath;
};

class CaptureCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CaptureCommandLineTest, ReadsTheRequest) {
    const CommandLineCase& expected = GetParam();

    const CaptureToolRequest request = CaptureCommandLine::parse(expected.arguments);

    // Prints the parser's message on a mismatch, so a row that was refused by surprise tells why.
    ASSERT_EQ(request.action, expected.action) << request.error;
    // The fields are compared for captures alone; the values that help and error rows carry for
    // them are mere fillers.
    if (expected.action == Action::Capture) {
        EXPECT_EQ(request.mode, expected.mode);
        EXPECT_EQ(request.outputPath, expected.outputPath);
        EXPECT_EQ(request.backend, expected.backend);
        EXPECT_EQ(request.windowBoxes, expected.windowBoxes);
        EXPECT_EQ(request.thumbnailPath, expected.thumbnailPath);
        EXPECT_EQ(request.region, expected.region);
        EXPECT_EQ(request.selectionPath, expected.selectionPath);
    }
    if (expected.action == Action::UsageError) {
        // Looks for a part of the message, which leaves the wording free to change. An empty text
        // would be found in any message, so an error row has to supply one.
        EXPECT_NE(request.error.find(expected.errorMentions), std::string::npos) << request.error;
    }
}

// A capture with the X11 backend, which is also what the parser must choose when --backend is
// absent. The members left off at the end keep their defaults: no region and no selection file.
CommandLineCase capture(std::vector<std::string> arguments, CaptureToolMode mode,
                        std::string outputPath) {
    return {std::move(arguments),
            Action::Capture,
            mode,
            std::move(outputPath),
            {},
            CaptureToolBackend::X11,
            {},
            {}};
}
// The same for wlroots, with window boxes as an optional last argument, since only window mode
// takes them.
CommandLineCase onWlroots(std::vector<std::string> arguments, CaptureToolMode mode,
                          std::string outputPath, std::vector<CaptureRect> windowBoxes = {}) {
    return {std::move(arguments),        Action::Capture,        mode, std::move(outputPath), {},
            CaptureToolBackend::Wlroots, std::move(windowBoxes), {}};
}
// Mode and backend are placeholders here, as a request for help is checked by its action alone.
CommandLineCase help(std::vector<std::string> arguments) {
    return {std::move(arguments),
            Action::Help,
            CaptureToolMode::Screen,
            {},
            {},
            CaptureToolBackend::X11,
            {},
            {}};
}
// The second argument lands in errorMentions, the text the message must contain.
CommandLineCase usageError(std::vector<std::string> arguments, std::string mentions) {
    return {std::move(arguments),
            Action::UsageError,
            CaptureToolMode::Screen,
            {},
            std::move(mentions),
            CaptureToolBackend::X11,
            {},
            {}};
}

// Values may follow as a separate word or after an equals sign, and options may come after the
// output name. A bare "--" ends the options, so "-dash.png" is a file. In the last row "--help" is
// therefore an output name too, and the complaint is about the missing mode. Before that mark,
// --help wins even over a complete capture.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CaptureCommandLineTest,
    testing::Values(
        capture({"--mode", "area", "out.png"}, CaptureToolMode::Area, "out.png"),
        capture({"--mode", "window", "/tmp/a b.png"}, CaptureToolMode::Window, "/tmp/a b.png"),
        capture({"out.png", "--mode=screen"}, CaptureToolMode::Screen, "out.png"),
        capture({"--mode", "area", "--", "-dash.png"}, CaptureToolMode::Area, "-dash.png"),
        help({"--help"}), help({"--mode", "area", "out.png", "--help"}), help({"-h"}),
        usageError({}, "--mode"), usageError({"out.png"}, "--mode"),
        usageError({"--mode"}, "needs a value"),
        usageError({"--mode", "fullscreen", "out.png"}, "fullscreen"),
        usageError({"--mode", "area"}, "output"), usageError({"--mode", "area", ""}, "empty"),
        usageError({"--mode", "area", "a.png", "b.png"}, "b.png"),
        usageError({"--mode", "area", "--mode", "screen", "a.png"}, "more than once"),
        usageError({"--mode", "area", "-q", "a.png"}, "-q"),
        usageError({"--", "--help"}, "--mode")));

// --window-box may be repeated and keeps its order, while --backend may be given once. Negative
// positions are valid, as a screen can lie left of or above the origin. One row puts the box
// before the mode and backend, so whether a box is allowed can be decided only after all arguments
// are read. Without --backend the box is refused, because x11 is the default.
INSTANTIATE_TEST_SUITE_P(
    Backends, CaptureCommandLineTest,
    testing::Values(
        capture({"--backend", "x11", "--mode", "area", "out.png"}, CaptureToolMode::Area,
                "out.png"),
        onWlroots({"--backend", "wlroots", "--mode", "screen", "out.png"}, CaptureToolMode::Screen,
                  "out.png"),
        onWlroots({"out.png", "--mode=area", "--backend=wlroots"}, CaptureToolMode::Area,
                  "out.png"),
        onWlroots({"--backend", "wlroots", "--mode", "window", "--window-box", "10,20,300,200",
                   "--window-box=-1600,-5,1600,900", "out.png"},
                  CaptureToolMode::Window, "out.png", {{10, 20, 300, 200}, {-1600, -5, 1600, 900}}),
        onWlroots({"--window-box", "0,0,1,1", "out.png", "--mode", "window", "--backend",
                   "wlroots"},
                  CaptureToolMode::Window, "out.png", {{0, 0, 1, 1}}),
        // No boxes is not a usage error: the tool says there is nothing to pick.
        onWlroots({"--backend", "wlroots", "--mode", "window", "out.png"}, CaptureToolMode::Window,
                  "out.png"),
        usageError({"--backend", "wayland", "--mode", "area", "a.png"}, "wayland"),
        usageError({"--mode", "area", "a.png", "--backend"}, "--backend needs a value"),
        usageError({"--backend", "x11", "--backend", "wlroots", "--mode", "area", "a.png"},
                   "more than once"),
        usageError({"--backend", "wlroots", "--mode", "window", "a.png", "--window-box"},
                   "--window-box needs a value"),
        usageError({"--backend", "wlroots", "--mode", "screen", "--window-box", "0,0,1,1", "a.png"},
                   "only for --backend wlroots --mode window"),
        usageError({"--mode", "window", "--window-box", "0,0,1,1", "a.png"},
                   "only for --backend wlroots --mode window")));

// Takes a finished row by value and changes one field, so it works on top of either backend's
// builder.
CommandLineCase withThumbnail(CommandLineCase request, std::string thumbnailPath) {
    request.thumbnailPath = std::move(thumbnailPath);
    return request;
}

// A thumbnail must not overwrite the capture, so naming the same file twice is refused. The last
// row shows that the paths are not compared as plain text: "./shots/../out.png" comes down to
// "out.png".
INSTANTIATE_TEST_SUITE_P(
    Thumbnails, CaptureCommandLineTest,
    testing::Values(
        withThumbnail(capture({"--mode", "screen", "--thumbnail", "small.ppm", "out.png"},
                              CaptureToolMode::Screen, "out.png"),
                      "small.ppm"),
        withThumbnail(capture({"out.png", "--thumbnail=/tmp/a b.ppm", "--mode=area"},
                              CaptureToolMode::Area, "out.png"),
                      "/tmp/a b.ppm"),
        withThumbnail(onWlroots({"--backend", "wlroots", "--mode", "window", "--thumbnail", "t.ppm",
                                 "--window-box", "0,0,1,1", "out.png"},
                                CaptureToolMode::Window, "out.png", {{0, 0, 1, 1}}),
                      "t.ppm"),
        usageError({"--mode", "area", "out.png", "--thumbnail"}, "--thumbnail needs a value"),
        usageError({"--mode", "area", "--thumbnail", "", "out.png"},
                   "--thumbnail file name is empty"),
        usageError({"--mode", "area", "--thumbnail=", "out.png"}, "--thumbnail file name is empty"),
        usageError({"--mode", "area", "--thumbnail", "a.ppm", "--thumbnail", "b.ppm", "out.png"},
                   "more than once"),
        usageError({"--mode", "area", "--thumbnail", "out.png", "out.png"},
                   "--thumbnail names the output file"),
        usageError({"--mode", "area", "--thumbnail", "./shots/../out.png", "out.png"},
                   "--thumbnail names the output file")));

// Adds the two area options to a finished row. They are independent: a region can stand without a
// selection file, and a row for the file alone passes std::nullopt. Both belong to area mode, and
// the selection file may be neither the output nor the thumbnail.
CommandLineCase withArea(CommandLineCase request, std::optional<CaptureRect> region,
                         std::string selectionPath = {}) {
    request.region = region;
    request.selectionPath = std::move(selectionPath);
    return request;
}

// An area given instead of selected, and the file that tells the area taken.
INSTANTIATE_TEST_SUITE_P(
    Areas, CaptureCommandLineTest,
    testing::Values(
        withArea(capture({"--mode", "area", "--region", "10,-20,300,200", "out.png"},
                         CaptureToolMode::Area, "out.png"),
                 CaptureRect{10, -20, 300, 200}),
        withArea(onWlroots({"--backend=wlroots", "--mode=area", "--region=0,0,1,1", "out.png"},
                           CaptureToolMode::Area, "out.png"),
                 CaptureRect{0, 0, 1, 1}),
        withArea(capture({"--mode", "area", "--selection-file", "area.txt", "out.png"},
                         CaptureToolMode::Area, "out.png"),
                 std::nullopt, "area.txt"),
        usageError({"--mode", "area", "--region", "1,2,0,4", "out.png"}, "bad --region '1,2,0,4'"),
        usageError({"--mode", "area", "--region", "1,2,3,4", "--region", "1,2,3,4", "out.png"},
                   "more than once"),
        usageError({"--mode", "screen", "--region", "1,2,3,4", "out.png"}, "only for --mode area"),
        usageError({"--mode", "window", "--selection-file", "a.txt", "out.png"},
                   "only for --mode area"),
        usageError({"--mode", "area", "--selection-file=", "out.png"}, "file name is empty"),
        usageError({"--mode", "area", "--selection-file", "./out.png", "out.png"},
                   "names another file of the capture"),
        usageError({"--mode", "area", "--thumbnail", "t.ppm", "--selection-file", "t.ppm",
                    "out.png"},
                   "names another file of the capture")));

// Each of these is refused as a --window-box value with a message that quotes it.
class CaptureCommandLineWindowBoxTest : public testing::TestWithParam<std::string> {};

TEST_P(CaptureCommandLineWindowBoxTest, RefusesABadBox) {
    const std::string box = GetParam();

    // Everything except the box is valid here, so the box is the one reason left to refuse the
    // command line.
    const CaptureToolRequest request = CaptureCommandLine::parse(
        {"--backend", "wlroots", "--mode", "window", "--window-box", box, "out.png"});

    ASSERT_EQ(request.action, Action::UsageError);
    // The value has to be quoted exactly as given. For "1,2,3,4 " the message must contain
    // '1,2,3,4 ' with its trailing space, which is the whole mistake in that row.
    EXPECT_NE(request.error.find("bad --window-box '" + box + "'"), std::string::npos)
        << request.error;
}

// Covers a wrong count, empty parts, sizes of zero or less, and stray spaces, signs, bases and
// separators. The last three are about range. 99999999999 does not fit in 32 bits. In the others
// each number fits but the far edge does not: 2147483647 + 1, and 2147483000 + 1000 = 2147484000,
// both lie above the largest value, 2147483647.
INSTANTIATE_TEST_SUITE_P(Values, CaptureCommandLineWindowBoxTest,
                         testing::Values("", "1,2,3", "1,2,3,4,5", "1,2,3,", ",2,3,4", "1,2,0,4",
                                         "1,2,3,0", "1,2,-3,4", "1, 2,3,4", "1,2,3,4 ", "+1,2,3,4",
                                         "0x10,2,3,4", "1.5,2,3,4", "a,b,c,d", "1;2;3;4", "1,2 3x4",
                                         "99999999999,0,1,1", "2147483647,0,1,1",
                                         "0,2147483000,1,1000"));

TEST(CaptureCommandLineUsageTest, NamesEveryModeAndExitStatus) {
    const std::string usage = CaptureCommandLine::usage();

    // Searches for fragments, so the layout and order of the text can change freely. Options, exit
    // outcomes and the names of the external tools must all stay in it.
    for (const char* word :
         {"--mode area|window|screen OUTPUT.png", "--help", "cancelled", "already exists",
          "--backend wlroots", "--backend x11", "--window-box X,Y,W,H", "slurp", "grim",
          "--thumbnail THUMB.ppm", "640", "--region X,Y,W,H", "--selection-file FILE"}) {
        // Continues after a miss and prints the fragment, so one run lists everything that is
        // absent.
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

}  // namespace
