#include <gtest/gtest.h>

#include "platform/linux/CanberraSystemSounds.h"

namespace {

TEST(CanberraSystemSoundsTest, TheCaptureSoundIsTheFreedesktopScreenCaptureEvent) {
    EXPECT_EQ(CanberraSystemSounds::eventId(QStringLiteral("Tink")),
              QStringLiteral("screen-capture"));
    EXPECT_TRUE(CanberraSystemSounds::eventId(QStringLiteral("Nonexistent")).isEmpty());
}

TEST(CanberraSystemSoundsTest, PlayingWithoutASoundDeviceIsHarmless) {
    // The test machine has no sound server: requests fail quietly, and the
    // sounds object still shuts down cleanly with requests in flight.
    CanberraSystemSounds sounds;
    for (int i = 0; i < 3; ++i) {
        sounds.play(QStringLiteral("Tink"));
    }
    sounds.play(QStringLiteral("Nonexistent"));
}

}  // namespace
