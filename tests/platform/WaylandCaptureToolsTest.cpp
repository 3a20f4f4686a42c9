/*
 * Checks two capture tools without taking a capture. One adds arguments and hands the launch to
 * another tool, here a fake that records its runs; the tests look at the arguments and at when
 * window rectangles are asked for. The other fails its runs with a fixed reason, delivered through
 * the event loop, so its tests compare the state before and after the loop has run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRect>
#include <QTest>
#include <optional>

#include "doubles/FakeCaptureTool.h"
#include "platform/linux/session/UnavailableCaptureTool.h"
#include "platform/linux/session/WlrootsCaptureTool.h"

namespace {

TEST(WlrootsCaptureToolTest, ThePathStaysLastAndOnlyWindowsThatCanBePickedAreGiven) {
    const QStringList window{QStringLiteral("--mode"), QStringLiteral("window"),
                             QStringLiteral("/run/c/capture.png")};
    // Three rectangles go in and two come out as x,y,width,height: the one of width 0 is dropped,
    // while 1 by 1 is large enough and a negative x is kept.
    EXPECT_EQ(WlrootsCaptureTool::programArguments(
                  window, {QRect(-1600, 20, 800, 600), QRect(5, 5, 0, 10), QRect(0, 0, 1, 1)}),
              (QStringList{"--backend", "wlroots", "--mode", "window", "--window-box",
                           "-1600,20,800,600", "--window-box", "0,0,1,1", "/run/c/capture.png"}));
    const QStringList screen{QStringLiteral("--mode"), QStringLiteral("screen"),
                             QStringLiteral("/run/c/capture.png")};
    EXPECT_EQ(WlrootsCaptureTool::programArguments(screen, {}),
              (QStringList{"--backend", "wlroots", "--mode", "screen", "/run/c/capture.png"}));
}

TEST(WlrootsCaptureToolTest, AsksForTheWindowsOnlyForAWindowCapture) {
    FakeCaptureTool program;
    int asked = 0;
    WlrootsCaptureTool tool(program, [&asked] {
        ++asked;
        return QList<QRect>{QRect(10, 20, 300, 200)};
    });
    tool.launch({QStringLiteral("--mode"), QStringLiteral("area"), QStringLiteral("/o.png")}, {});
    EXPECT_EQ(asked, 0);
    tool.launch({QStringLiteral("--mode"), QStringLiteral("window"), QStringLiteral("/o.png")}, {});
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(program.runs.size(), 2);
    EXPECT_TRUE(program.runs.last().arguments.contains(QStringLiteral("10,20,300,200")));
}

TEST(UnavailableCaptureToolTest, EveryRunFailsWithTheReasonAfterLaunchReturns) {
    UnavailableCaptureTool tool(QStringLiteral("no screen here"));
    std::optional<std::pair<int, QString>> ended;
    const CaptureTool::Launch launch = tool.launch(
        {},
        [&ended](int status, const QString& complaint) { ended = std::pair(status, complaint); });
    EXPECT_TRUE(launch.started);
    // The failure must not arrive inside launch, so a caller can finish its own bookkeeping before
    // the callback runs.
    EXPECT_FALSE(ended.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended.has_value(); }));
    EXPECT_EQ(ended->first, UnavailableCaptureTool::failedStatus);
    EXPECT_EQ(ended->second, QStringLiteral("no screen here"));
}

TEST(UnavailableCaptureToolTest, RunsEndedBeforeTheirAnswerAreNeverAnswered) {
    UnavailableCaptureTool tool(QStringLiteral("no screen here"));
    bool answered = false;
    tool.launch({}, [&answered](int, const QString&) { answered = true; });
    // The event loop has not run since launch, so the answer is still pending here and has to be
    // dropped.
    tool.terminateAll();
    // The first pass would deliver an answer already queued, the second one that was only queued
    // during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

}  // namespace
