/*
 * Judges each press by the key's held state and last two timestamps.
 */
#include "platform/linux/KeyRepeatFilter.h"

bool KeyRepeatFilter::press(std::uint32_t time) {
    // Unsigned subtraction survives the wrap: 100 after 4294967290 gives 106, under 5000.
    const bool repeatOfHeldKey = down_ && std::uint32_t(time - lastPressTime_) < staleDownMs;
    const bool repeatAfterRelease = lastReleaseTime_ == time;
    down_ = true;
    lastPressTime_ = time;
    return !repeatOfHeldKey && !repeatAfterRelease;
}

void KeyRepeatFilter::release(std::uint32_t time) {
    down_ = false;
    lastReleaseTime_ = time;
}

void KeyRepeatFilter::reset() {
    *this = KeyRepeatFilter();
}
