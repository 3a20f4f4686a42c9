#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <csignal>

#include "platform/linux/TerminationSignals.h"

namespace {

constexpr int waitLimitMs = 10000;

bool hasDefaultAction(int number) {
    struct sigaction current {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

class TerminationSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, SignalBecomesAQuitOnTheMainThread) {
    QList<int> received;
    bool onMainThread = false;
    TerminationSignals termination([&](int number) {
        received.append(number);
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(termination.isActive());

    ASSERT_EQ(::raise(GetParam()), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, waitLimitMs));
    EXPECT_EQ(received, QList<int>{GetParam()});
    EXPECT_TRUE(onMainThread);
    // While quitting, a second signal takes its default action again.
    EXPECT_TRUE(hasDefaultAction(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(TerminationSignalsLifetimeTest, PreviousHandlersComeBackWhenDestroyed) {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        ASSERT_TRUE(hasDefaultAction(number));
    }
    {
        TerminationSignals termination([](int) {});
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
            EXPECT_FALSE(hasDefaultAction(number));
        }
    }
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_TRUE(hasDefaultAction(number));
    }
}

}  // namespace
