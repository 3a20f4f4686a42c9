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

// Started under nohup (or by anything else that ignores a signal for us): the
// signal was meant not to reach us, so we leave it ignored.
TEST(TerminationSignalsLifetimeTest, ASignalIgnoredAtStartStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    QList<int> received;
    {
        TerminationSignals termination([&](int number) { received.append(number); });
        ASSERT_TRUE(termination.isActive());
        struct sigaction current {};
        ::sigaction(SIGHUP, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_IGN);

        ASSERT_EQ(::raise(SIGHUP), 0);
        // The others are still ours: once SIGTERM has come through, so would SIGHUP have.
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, waitLimitMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(received, QList<int>{SIGTERM});
        // Quitting gives the handled signals their default action back, not this one.
        ::sigaction(SIGHUP, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_IGN);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
