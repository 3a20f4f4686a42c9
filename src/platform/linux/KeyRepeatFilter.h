#pragma once

#include <cstdint>
#include <optional>

// Tells a key's first press from the presses auto-repeat adds while it is
// held, so one press of a hot key is one trigger. The X server repeats either
// as release/press pairs with equal timestamps, or, with XKB detectable
// auto-repeat (which Qt turns on), as presses without releases. Times are X
// server timestamps in milliseconds, which wrap around.
class KeyRepeatFilter {
public:
    // A press held longer than this without a single repeat arriving means its
    // release went elsewhere: the next press is a new one.
    static constexpr std::uint32_t staleDownMs = 5000;

    // True for a new press, false for a repeat.
    bool press(std::uint32_t time);
    void release(std::uint32_t time);
    // Forgets everything, as after the key was grabbed anew.
    void reset();

private:
    bool down_ = false;
    std::uint32_t lastPressTime_ = 0;
    std::optional<std::uint32_t> lastReleaseTime_;
};
