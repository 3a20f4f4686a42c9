#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/KeyRepeatFilter.h"

namespace {

// One key event: a press ('P') or release ('R') at a server time.
struct Step {
    char kind;
    std::uint32_t time;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // For each press in order, whether it is a new press.
    std::vector<bool> newPresses;
};

std::vector<bool> feed(const std::vector<Step>& steps) {
    KeyRepeatFilter filter;
    std::vector<bool> answers;
    for (const Step& step : steps) {
        if (step.kind == 'P') {
            answers.push_back(filter.press(step.time));
        } else {
            filter.release(step.time);
        }
    }
    return answers;
}

class KeyRepeatFilterTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyRepeatFilterTest, OnePressIsOneTrigger) {
    EXPECT_EQ(feed(GetParam().steps), GetParam().newPresses);
}

const std::uint32_t wrap = 0xffffffffu;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyRepeatFilterTest,
    ::testing::Values(
        Case{"SinglePress", {{'P', 100}, {'R', 180}}, {true}},
        Case{"TwoSeparatePresses", {{'P', 100}, {'R', 180}, {'P', 400}, {'R', 470}}, {true, true}},
        // Core auto-repeat: each repeat is a release and a press with the same time.
        Case{"RepeatAsReleasePressPairs",
             {{'P', 100}, {'R', 760}, {'P', 760}, {'R', 800}, {'P', 800}, {'R', 900}},
             {true, false, false}},
        // XKB detectable auto-repeat: presses only, one release at the end.
        Case{"RepeatAsPressesOnly",
             {{'P', 100}, {'P', 760}, {'P', 800}, {'P', 840}, {'R', 900}},
             {true, false, false, false}},
        Case{"NewPressAfterDetectableRepeats",
             {{'P', 100}, {'P', 760}, {'R', 900}, {'P', 1200}},
             {true, false, true}},
        Case{"PressWithoutAnyReleaseYet", {{'P', 0}}, {true}},
        // A press at the very time of an unrelated earlier release is still a repeat.
        Case{"PressAtReleaseTimeIsARepeat", {{'P', 10}, {'R', 50}, {'P', 50}}, {true, false}},
        Case{"ReleaseOnlyThenPress", {{'R', 50}, {'P', 60}}, {true}},
        // A release that never reached us: after a long silence, a press is new.
        Case{"LostReleaseDoesNotBlockForever",
             {{'P', 100}, {'P', 100 + KeyRepeatFilter::staleDownMs}},
             {true, true}},
        Case{"RepeatsAcrossTheServerClockWrap",
             {{'P', wrap - 20}, {'P', 20}, {'R', 60}, {'P', 500}},
             {true, false, true}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(KeyRepeatFilterResetTest, ResetForgetsAHeldKey) {
    KeyRepeatFilter filter;
    ASSERT_TRUE(filter.press(100));
    filter.reset();
    EXPECT_TRUE(filter.press(140));
}

}  // namespace
