#pragma once

#include <chrono>
#include <functional>

// End-to-end tests wait for the desktop and the app by polling a condition in
// short steps instead of sleeping a fixed time, so a fast machine is not slowed
// down and a slow one gets the whole allowance.
namespace e2e {

using namespace std::chrono_literals;

// Answers true as soon as the condition holds, false once the timeout has passed.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s,
               std::chrono::milliseconds interval = 50ms);

// Sleeps one poll step; for loops that must act between checks (e.g. retrying a click).
void pollPause(std::chrono::milliseconds interval = 50ms);

}  // namespace e2e
