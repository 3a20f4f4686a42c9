#pragma once

#include "platform/Scheduler.h"

// Deferred work on the Qt main thread: queued calls for immediate work, precise
// single-shot timers for delays, each bound to its context object; background
// work on the global thread pool.
class QtScheduler final : public Scheduler {
public:
    void runAfter(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> job) override;
    void runInBackground(QObject* context, std::function<std::function<void()>()> work) override;
};
