#include "platform/linux/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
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
