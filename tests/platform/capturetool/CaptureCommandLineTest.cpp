#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/capturetool/CaptureCommandLine.h"

namespace {

using Action = CaptureToolRequest::Action;

struct CommandLineCase {
    std::vector<std::string> arguments;
    Action action;
    CaptureToolMode mode = CaptureToolMode::Screen;
    std::string outputPath;
    // A word the usage error must contain.
    std::string errorMentions;
};

class CaptureCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CaptureCommandLineTest, ReadsTheRequest) {
    const CommandLineCase& expected = GetParam();

    const CaptureToolRequest request = CaptureCommandLine::parse(expected.arguments);

    ASSERT_EQ(request.action, expected.action) << request.error;
    if (expected.action == Action::Capture) {
        EXPECT_EQ(request.mode, expected.mode);
        EXPECT_EQ(request.outputPath, expected.outputPath);
    }
    if (expected.action == Action::UsageError) {
        EXPECT_NE(request.error.find(expected.errorMentions), std::string::npos) << request.error;
    }
}

CommandLineCase capture(std::vector<std::string> arguments, CaptureToolMode mode,
                        std::string outputPath) {
    return {std::move(arguments), Action::Capture, mode, std::move(outputPath), {}};
}
CommandLineCase help(std::vector<std::string> arguments) {
    return {std::move(arguments), Action::Help, CaptureToolMode::Screen, {}, {}};
}
CommandLineCase usageError(std::vector<std::string> arguments, std::string mentions) {
    return {
        std::move(arguments), Action::UsageError, CaptureToolMode::Screen, {}, std::move(mentions)};
}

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

TEST(CaptureCommandLineUsageTest, NamesEveryModeAndExitStatus) {
    const std::string usage = CaptureCommandLine::usage();

    for (const char* word :
         {"--mode area|window|screen OUTPUT.png", "--help", "cancelled", "already exists"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

}  // namespace
