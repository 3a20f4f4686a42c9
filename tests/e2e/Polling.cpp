/*
 * Repeats a check with sleeps between tries, timed on the steady clock so that a wall-clock change
 * cannot stretch or cut a wait.
 */
#include "Polling.h"

#include <thread>

namespace e2e {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) {
            return true;
        }
        // Comes after the check, so even a zero timeout tests once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

void pollPause(std::chrono::milliseconds interval) {
    std::this_thread::sleep_for(interval);
}

}  // namespace e2e
