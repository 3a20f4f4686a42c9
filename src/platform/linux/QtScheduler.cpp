#include "platform/linux/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

void QtScheduler::runAfter(std::chrono::milliseconds delay, QObject* context,
                           std::function<void()> job) {
    // Without a context the job belongs to the application: it runs unless we are quitting.
    QObject* owner = context != nullptr ? context : QCoreApplication::instance();
    if (owner == nullptr) {
        return;
    }
    if (delay <= std::chrono::milliseconds(0)) {
        // Posted events keep strict submission order, which "the main queue" promises.
        QMetaObject::invokeMethod(owner, std::move(job), Qt::QueuedConnection);
        return;
    }
    // Precise timers are never regrouped, so jobs with equal delays run in submission order.
    QTimer::singleShot(delay, Qt::PreciseTimer, owner, std::move(job));
}

void QtScheduler::runInBackground(QObject* context, std::function<std::function<void()>()> work) {
    QObject* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // The guard is made here, on the main thread, and only read there again.
    const bool hadContext = context != nullptr;
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [application, hadContext, guard, work = std::move(work)]() mutable {
            std::function<void()> then = work();
            // The application outlives the pool's jobs: it waits for them on exit.
            QMetaObject::invokeMethod(
                application,
                [hadContext, guard, then = std::move(then)] {
                    if ((!hadContext || guard) && then) {
                        then();
                    }
                },
                Qt::QueuedConnection);
        });
}
