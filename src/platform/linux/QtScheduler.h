#pragma once

#include "platform/Scheduler.h"

// Deferred work on the Qt main thread: queued calls for immediate work, precise
// single-shot timers for delays, each bound to its context object.
class QtScheduler final : public Scheduler {
public:
    void runAfter(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> job) override;
};
