#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <memory>

#include "platform/linux/QtScheduler.h"

namespace {

using std::chrono::milliseconds;

constexpr int waitLimitMs = 10000;

TEST(QtSchedulerTest, PostedJobsRunLaterInSubmissionOrder) {
    QtScheduler scheduler;
    QObject context;
    QList<int> order;

    for (int i = 0; i < 5; ++i) {
        scheduler.post(&context, [&order, i] { order.append(i); });
    }
    EXPECT_TRUE(order.isEmpty()) << "posted work must not run inside post()";

    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 5; }, waitLimitMs));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
}

TEST(QtSchedulerTest, JobsWithEqualDelaysRunInSubmissionOrder) {
    QtScheduler scheduler;
    QObject context;
    QList<int> order;

    for (int i = 0; i < 20; ++i) {
        scheduler.runAfter(milliseconds(30), &context, [&order, i] { order.append(i); });
    }

    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 20; }, waitLimitMs));
    QList<int> expected;
    for (int i = 0; i < 20; ++i) {
        expected.append(i);
    }
    EXPECT_EQ(order, expected);
}

TEST(QtSchedulerTest, ShorterDelayRunsFirst) {
    QtScheduler scheduler;
    QObject context;
    QList<int> order;

    scheduler.runAfter(milliseconds(150), &context, [&order] { order.append(150); });
    scheduler.runAfter(milliseconds(20), &context, [&order] { order.append(20); });
    scheduler.post(&context, [&order] { order.append(0); });

    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, waitLimitMs));
    EXPECT_EQ(order, (QList<int>{0, 20, 150}));
}

TEST(QtSchedulerTest, JobsOfADestroyedContextNeverRun) {
    QtScheduler scheduler;
    auto context = std::make_unique<QObject>();
    QObject witness;
    bool ranImmediate = false;
    bool ranDelayed = false;
    bool witnessRan = false;

    scheduler.post(context.get(), [&] { ranImmediate = true; });
    scheduler.runAfter(milliseconds(10), context.get(), [&] { ranDelayed = true; });
    context.reset();
    // Queued after both: once it has run, both would have run too.
    scheduler.runAfter(milliseconds(40), &witness, [&] { witnessRan = true; });

    EXPECT_TRUE(QTest::qWaitFor([&] { return witnessRan; }, waitLimitMs));
    EXPECT_FALSE(ranImmediate);
    EXPECT_FALSE(ranDelayed);
}

TEST(QtSchedulerTest, JobWithoutContextStillRuns) {
    QtScheduler scheduler;
    bool ran = false;

    scheduler.post(nullptr, [&] { ran = true; });

    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, waitLimitMs));
}

TEST(QtSchedulerTest, BackgroundWorkRunsOffTheMainThreadAndReportsBackOnIt) {
    QtScheduler scheduler;
    QObject context;
    QThread* workThread = nullptr;
    QThread* reportThread = nullptr;
    int result = 0;

    scheduler.runInBackground(&context, [&]() -> std::function<void()> {
        workThread = QThread::currentThread();
        const int computed = 6 * 7;
        return [&, computed] {
            reportThread = QThread::currentThread();
            result = computed;
        };
    });

    EXPECT_TRUE(QTest::qWaitFor([&] { return result == 42; }, waitLimitMs));
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(reportThread, QThread::currentThread());
}

TEST(QtSchedulerTest, BackgroundWorkDoesNotReportToAContextThatIsGone) {
    QtScheduler scheduler;
    auto context = std::make_unique<QObject>();
    QSemaphore started;
    QSemaphore release;
    bool workDone = false;
    bool reported = false;

    scheduler.runInBackground(context.get(), [&]() -> std::function<void()> {
        started.release();
        release.acquire();
        workDone = true;
        return [&] { reported = true; };
    });
    started.acquire();
    context.reset();  // gone while the work is still running
    release.release();

    EXPECT_TRUE(QTest::qWaitFor([&] { return workDone; }, waitLimitMs));
    // Anything it queued has been delivered (or dropped) once a later post runs.
    bool flushed = false;
    QObject witness;
    scheduler.post(&witness, [&] { flushed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return flushed; }, waitLimitMs));
    EXPECT_FALSE(reported);
}

}  // namespace
