/*
 * Pins down the text form a launch request takes as a message, in both directions. One
 * parameterized suite sends requests through toMessage and back through fromMessage, a list of
 * literals fixes the exact wording, and a second parameterized suite hands fromMessage near misses
 * that must yield no request at all. The two sides check each other: a wording accepted in one
 * place has close neighbours that are refused in the other. When a parameterized case fails, gtest
 * shows the request through the PrintTo overload of LaunchRequestPrinter.h.
 */
#include <gtest/gtest.h>

#include "LaunchRequestPrinter.h"
#include "app/LaunchRequest.h"
#include "platform/ReopenChannel.h"

namespace {

// --- Every request survives the trip --------------------------------------

class LaunchRequestRoundTripTest : public ::testing::TestWithParam<LaunchRequest> {};

// The parameter is both the input and the expected result. fromMessage returns an optional, so a
// refused message compares unequal to the request and fails as well.
TEST_P(LaunchRequestRoundTripTest, ComesBackAsItWasSentInOneShortLine) {
    const QByteArray message = GetParam().toMessage();

    EXPECT_FALSE(message.isEmpty());
    // The limit is the channel's own constant. The longest message here is the edit with escaped
    // characters in its path.
    EXPECT_LE(message.size(), ReopenChannel::maxMessageLength);
    EXPECT_FALSE(message.contains('\n') || message.contains('\r')) << message.constData();
    EXPECT_EQ(LaunchRequest::fromMessage(message), GetParam()) << message.constData();
}

// Delays 1 and 60 are the two ends of the accepted range: 0 and 61 are refused further down. In
// the last path a space travels as %20, so a literal %20 needs its percent sign escaped too, or
// both would come back as a space.
INSTANTIATE_TEST_SUITE_P(
    Requests, LaunchRequestRoundTripTest,
    ::testing::Values(LaunchRequest::reopen(), LaunchRequest::capture(CaptureMode::area),
                      LaunchRequest::capture(CaptureMode::window),
                      LaunchRequest::capture(CaptureMode::fullScreen),
                      LaunchRequest::capture(CaptureMode::area, 1),
                      LaunchRequest::capture(CaptureMode::fullScreen, 60),
                      LaunchRequest::captureLastArea(), LaunchRequest::captureLastArea(7),
                      LaunchRequest::captureText(CaptureMode::area),
                      LaunchRequest::captureText(CaptureMode::window),
                      LaunchRequest::captureText(CaptureMode::fullScreen),
                      LaunchRequest::captureText(CaptureMode::fullScreen, 5),
                      LaunchRequest::captureLastArea(3, true), LaunchRequest::settings(),
                      LaunchRequest::edit(QStringLiteral("/home/me/Pictures/shot.png")),
                      // Any byte a file name may hold stays within the one word.
                      LaunchRequest::edit(QStringLiteral("/tmp/a b\n%20c d/Grüße 100%.jpg"))));

TEST(LaunchRequestMessageTest, TheMessagesAreTheOnesEveryBuildAgreesOn) {
    // A running instance of another build reads these: they do not change.
    EXPECT_EQ(LaunchRequest::reopen().toMessage(), "reopen");
    EXPECT_EQ(LaunchRequest::capture(CaptureMode::area).toMessage(), "capture area");
    EXPECT_EQ(LaunchRequest::capture(CaptureMode::window).toMessage(), "capture window");
    // The word sent is "screen", not the enumerator's name; "capture fullScreen" is refused below.
    EXPECT_EQ(LaunchRequest::capture(CaptureMode::fullScreen).toMessage(), "capture screen");
    EXPECT_EQ(LaunchRequest::settings().toMessage(), "settings");
    // A capture without a delay is sent as older builds send it.
    EXPECT_EQ(LaunchRequest::capture(CaptureMode::area, 0).toMessage(), "capture area");
    EXPECT_EQ(LaunchRequest::capture(CaptureMode::window, 10).toMessage(),
              "capture window delay 10");
    EXPECT_EQ(LaunchRequest::captureLastArea().toMessage(), "capture last-area");
    EXPECT_EQ(LaunchRequest::captureLastArea(5).toMessage(), "capture last-area delay 5");
    EXPECT_EQ(LaunchRequest::captureText(CaptureMode::area).toMessage(), "capture area text");
    // The order is fixed: mode, delay, then text. "capture area text delay 5" is refused.
    EXPECT_EQ(LaunchRequest::captureText(CaptureMode::area, 4).toMessage(),
              "capture area delay 4 text");
    EXPECT_EQ(LaunchRequest::captureLastArea(0, true).toMessage(), "capture last-area text");
    // Slashes stay readable while the space is escaped, which keeps the path a single word.
    EXPECT_EQ(LaunchRequest::edit(QStringLiteral("/tmp/my shot.png")).toMessage(),
              "edit /tmp/my%20shot.png");
}

// The text flag has to count in the comparison of requests, or the round trip would not notice
// that it got lost.
TEST(LaunchRequestMessageTest, OnlyACaptureOfTextRecognizesText) {
    EXPECT_TRUE(LaunchRequest::captureText(CaptureMode::window).recognizeText());
    EXPECT_FALSE(LaunchRequest::capture(CaptureMode::window).recognizeText());
    EXPECT_NE(LaunchRequest::captureText(CaptureMode::window),
              LaunchRequest::capture(CaptureMode::window));
}

// --- Anything else is no request -----------------------------------------

class UnknownMessageTest : public ::testing::TestWithParam<QByteArray> {};

TEST_P(UnknownMessageTest, IsNoRequest) {
    // Shown percent-encoded because some messages hold control characters, and a zero byte would
    // cut the output short.
    EXPECT_FALSE(LaunchRequest::fromMessage(GetParam()).has_value())
        << GetParam().toPercentEncoding().constData();
}

// Matching is exact in case, spacing and word order, and a delay has no leading zero. Messages
// with a zero byte pass their length, as in 7 for "reopen" plus the zero, since the constructor
// would otherwise stop there. For edit, the path must start with a plain slash, have its spaces
// escaped, and contain neither a broken escape nor an encoded zero byte.
INSTANTIATE_TEST_SUITE_P(
    Messages, UnknownMessageTest,
    ::testing::Values(
        QByteArray(), QByteArray("capture"), QByteArray("capture "), QByteArray("capture bogus"),
        QByteArray("capture fullScreen"), QByteArray("capture Area"), QByteArray("capture  area"),
        QByteArray("capture area "), QByteArray("capture area window"), QByteArray(" reopen"),
        QByteArray("reopen extra"), QByteArray("REOPEN"), QByteArray("reopen\n"),
        QByteArray("settings\r"), QByteArray("reopen\0", 7), QByteArray("settings now"),
        QByteArray(1 << 20, 'x'), QByteArray("capture area delay"),
        QByteArray("capture area delay 0"), QByteArray("capture area delay 05"),
        QByteArray("capture area delay 61"), QByteArray("capture area delay -1"),
        QByteArray("capture area delay 5 "), QByteArray("capture area delay 999"),
        QByteArray("capture area pause 5"), QByteArray("capture delay 5"),
        QByteArray("capture last-area "), QByteArray("capture last-area delay"),
        QByteArray("capture lastarea"), QByteArray("capture text"), QByteArray("capture text area"),
        QByteArray("capture area text text"), QByteArray("capture area text "),
        QByteArray("capture area  text"), QByteArray("capture area TEXT"),
        QByteArray("capture area txt"), QByteArray("settings text"), QByteArray("reopen text"),
        QByteArray(1 << 20, 'x'), QByteArray("capture ") + QByteArray(1 << 16, 'a'),
        QByteArray("capture area text delay 5"), QByteArray("edit"), QByteArray("edit "),
        QByteArray("edit relative.png"), QByteArray("edit /tmp/a b.png"),
        QByteArray("edit /tmp/a%0"), QByteArray("edit /tmp/%00.png"), QByteArray("edit %2Ftmp"),
        QByteArray("\xff\xfe\x00\x01\x1b[2Jreopen", 12)));

}  // namespace
