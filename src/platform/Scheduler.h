#pragma once

#include <chrono>
#include <functional>
#include <utility>

class QObject;

// Deferred work on the main thread. A job runs after its delay, after the
// work already queued; it does nothing once its context object is gone.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual void runAfter(std::chrono::milliseconds delay, QObject* context,
                          std::function<void()> job) = 0;
    // The main queue: after the current work, in submission order.
    void post(QObject* context, std::function<void()> job) {
        runAfter(std::chrono::milliseconds(0), context, std::move(job));
    }
    // Runs `work` off the main thread; the job it returns then runs on the main
    // queue, unless the context object is gone by then. `work` must not touch
    // objects of the main thread.
    virtual void runInBackground(QObject* context, std::function<std::function<void()>()> work) = 0;
};
