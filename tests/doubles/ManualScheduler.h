#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "platform/Scheduler.h"

// Deferred work that runs only when the test moves time forward, in due-time
// order and, for equal times, in submission order.
class ManualScheduler : public Scheduler {
public:
    void runAfter(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> job) override {
        jobs.append(
            Job{elapsed + delay, sequence++, context, QPointer<QObject>(context), std::move(job)});
    }

    // The work runs when the test next runs pending jobs, as if another thread
    // had done it then; what it returns is queued behind it.
    void runInBackground(QObject* context, std::function<std::function<void()>()> work) override {
        QPointer<QObject> guard(context);
        runAfter(std::chrono::milliseconds(0), nullptr,
                 [this, context, guard, work = std::move(work)] {
                     std::function<void()> then = work();
                     if (then && (context == nullptr || guard)) {
                         runAfter(std::chrono::milliseconds(0), context, std::move(then));
                     }
                 });
    }

    // Moves time forward by `step` and runs every job that became due, also
    // jobs those jobs queue when they fall due within the step.
    void advance(std::chrono::milliseconds step) {
        const auto until = elapsed + step;
        while (true) {
            qsizetype next = -1;
            for (qsizetype i = 0; i < jobs.size(); ++i) {
                if (jobs[i].due <= until &&
                    (next < 0 || jobs[i].due < jobs[next].due ||
                     (jobs[i].due == jobs[next].due && jobs[i].order < jobs[next].order))) {
                    next = i;
                }
            }
            if (next < 0) {
                break;
            }
            Job job = jobs.takeAt(next);
            elapsed = std::max(elapsed, job.due);
            if (!job.hadContext || job.context) {
                job.work();
            }
        }
        elapsed = until;
    }
    // Runs what is queued now, without moving time.
    void runPending() { advance(std::chrono::milliseconds(0)); }
    qsizetype pendingCount() const { return jobs.size(); }

    std::chrono::milliseconds elapsed{0};

private:
    struct Job {
        std::chrono::milliseconds due;
        quint64 order;
        bool hadContext;
        QPointer<QObject> context;
        std::function<void()> work;

        Job(std::chrono::milliseconds d, quint64 o, QObject* raw, QPointer<QObject> c,
            std::function<void()> w)
            : due(d),
              order(o),
              hadContext(raw != nullptr),
              context(std::move(c)),
              work(std::move(w)) {}
    };

    QList<Job> jobs;
    quint64 sequence = 0;
};
