// The command line as scripts and desktop shortcuts use it: a second launch
// with a request makes the running Clipwren act on it and exits 0; help,
// version and usage errors answer on their own, without a display.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

using CommandLineEndToEndTest = ClipwrenDesktopTest;

// Follows the request from the tool's run to the saved file. The folder is polled even though the
// tool has ended, because the app may need more time to put the picture there.
TEST_F(CommandLineEndToEndTest, CaptureScreenFromASecondLaunchSavesAFileWithoutAToolbar) {
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);

    const auto run = waitForToolEnd();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not run to its end\n"
                                 << app_.log().toStdString();
    EXPECT_EQ(run->exitStatus, 0);
    // Only the mode is compared; the arguments after it, of which the last is the output path, are
    // left open.
    EXPECT_EQ(run->arguments.mid(0, 2), QStringList({"--mode", "screen"}))
        << "not a whole-screen capture";

    const QDir saveFolder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
    QStringList saved;
    ASSERT_TRUE(e2e::waitUntil([&] {
        saved = saveFolder.entryList({QStringLiteral("*.png")}, QDir::Files);
        return !saved.isEmpty();
    })) << "no file appeared in "
        << saveFolder.path().toStdString();
    EXPECT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    EXPECT_FALSE(visibleToolbar().has_value()) << "a direct capture shows no toolbar";
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

// The one capture file that appears in the save folder, moved out of it so
// that the next capture can be told apart; empty when none appeared.
QString takeSavedCapture(const QString& home, const QString& takenName) {
    const QDir saveFolder(home + QStringLiteral("/Desktop/Clipwren"));
    QStringList saved;
    // The limit has to cover a countdown that is still running as well as the capture and the
    // saving.
    if (!e2e::waitUntil(
            [&] {
                saved = saveFolder.entryList({QStringLiteral("*.png")}, QDir::Files);
                return !saved.isEmpty();
            },
            30s)) {
        return {};
    }
    const QString taken = home + QLatin1Char('/') + takenName;
    // A failed move gives an empty string too. QFile::rename() does not overwrite, so each call
    // within a test needs a takenName of its own.
    return QFile::rename(saveFolder.filePath(saved.first()), taken) ? taken : QString();
}

// The order of the steps carries the proof: the countdown is seen, a new window is opened and
// visible, and the tool has still not run. Only then does finding that window in the picture show
// that the capture waited. A second capture without delay serves as the reference for the place
// where the countdown stood.
TEST_F(CommandLineEndToEndTest, ADelayedCaptureShowsAWindowOpenedMeanwhileAndNotItsCountdown) {
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen"),
                                QStringLiteral("--delay"), QStringLiteral("3")}),
              0);
    std::optional<DesktopDriver::WindowId> pill;
    ASSERT_TRUE(e2e::waitUntil([&] {
        pill = driver_.visibleWindow(QStringLiteral("^Clipwren Countdown$"));
        return pill.has_value();
    })) << "no countdown\n"
        << app_.log().toStdString();
    // Read while the countdown is still on the screen; the comparison at the end needs the place
    // after the window has gone.
    const QRect pillGeometry = driver_.geometry(*pill).value_or(QRect());
    ASSERT_FALSE(pillGeometry.isEmpty());

    // A window the user opens while the countdown runs, in a colour of its own.
    const QString lateTitle = QStringLiteral("Opened during the countdown");
    auto late = desktop_.launch(
        QStringLiteral("xmessage"),
        {QStringLiteral("-title"), lateTitle, QStringLiteral("-bg"), QStringLiteral("#ff00ff"),
         QStringLiteral("-geometry"), QStringLiteral("400x200+1300+300"), QStringLiteral("late")},
        desktop_.environment());
    std::optional<DesktopDriver::WindowId> lateWindow;
    ASSERT_TRUE(e2e::waitUntil([&] {
        lateWindow = driver_.visibleWindow(QLatin1Char('^') + lateTitle + QLatin1Char('$'));
        return lateWindow.has_value();
    }));
    const QRect lateGeometry = driver_.geometry(*lateWindow).value_or(QRect());
    ASSERT_TRUE(recorder_.runs().isEmpty())
        << "the capture ran before the window appeared: the countdown did not wait";

    const QString delayed = takeSavedCapture(home_.home(), QStringLiteral("delayed.png"));
    ASSERT_FALSE(delayed.isEmpty()) << app_.log().toStdString();
    const QImage picture(delayed);
    ASSERT_FALSE(picture.isNull());
    // Screen coordinates serve as picture coordinates because the whole screen was captured. The
    // sample lies just inside the lower left corner: QRect::bottom() is the last row, so a window
    // of 400x200 at 1300,300 has its bottom at 499 and is sampled at (1304, 495).
    EXPECT_EQ(picture.pixelColor(lateGeometry.left() + 4, lateGeometry.bottom() - 4),
              QColor(255, 0, 255))
        << "the window opened during the countdown is not in the picture";

    // The same place in a capture taken at once, without any countdown.
    ASSERT_TRUE(waitForToolEnd().has_value());
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);
    const QString direct = takeSavedCapture(home_.home(), QStringLiteral("direct.png"));
    ASSERT_FALSE(direct.isEmpty()) << app_.log().toStdString();
    // The late window is closed only after this comparison, so it stands in both pictures and
    // cannot itself make them differ.
    EXPECT_EQ(picture.copy(pillGeometry), QImage(direct).copy(pillGeometry))
        << "the countdown is in the picture";
    late->kill();
    late->waitForFinished(2000);
}

// --- Answers that need no display and no running Clipwren ------------------

struct Answer {
    // Keeps -1 when the binary did not start, ran too long or crashed, so such a run matches none
    // of the exit codes the tests expect.
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// Runs the binary with nothing in its environment but a search path: no
// display, no session bus, no home.
Answer runWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    QProcess process;
    // Replaces the inherited environment as a whole, so that a display or session bus of whoever
    // runs the tests cannot reach the binary.
    process.setProcessEnvironment(bare);
    process.setStandardInputFile(QProcess::nullDevice());
    // Starts the built binary itself rather than one installed in a test home, as these tests use
    // no fixture.
    process.start(QStringLiteral(CLIPWREN_BINARY), arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return Answer{process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                  QString::fromLocal8Bit(process.readAllStandardError())};
}

// Help has to begin with this text, while a usage error has to contain it after its own message. A
// change to the start of the binary's usage text must be repeated here.
const QString usageLine = QStringLiteral(
    "Usage: clipwren [--capture area|window|screen|last-area [--delay SECONDS] [--text]");

TEST(CommandLineWithoutDisplayTest, HelpGoesToStandardOutputWithSuccess) {
    const Answer answer = runWithoutDisplay({QStringLiteral("--help")});

    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_TRUE(answer.standardOutput.startsWith(usageLine)) << answer.standardOutput.toStdString();
    EXPECT_TRUE(answer.standardError.isEmpty()) << answer.standardError.toStdString();
}

TEST(CommandLineWithoutDisplayTest, VersionGoesToStandardOutputWithSuccess) {
    const Answer answer = runWithoutDisplay({QStringLiteral("--version")});

    EXPECT_EQ(answer.exitCode, 0);
    // Anchored at both ends: "clipwren 1.2.3" with its newline matches, while a suffix as in
    // "1.2.3-rc1", a missing newline or a further line of text does not.
    static const QRegularExpression version(QStringLiteral(R"(^clipwren \d+\.\d+\.\d+\n$)"));
    EXPECT_TRUE(version.match(answer.standardOutput).hasMatch())
        << answer.standardOutput.toStdString();
    EXPECT_TRUE(answer.standardError.isEmpty()) << answer.standardError.toStdString();
}

TEST(CommandLineWithoutDisplayTest, UsageErrorsGoToStandardErrorWithCodeTwo) {
    // Covers an unknown mode, a missing mode, an unknown option and a stray word. The checks are
    // EXPECTs, so one failing case does not keep the others from running.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--capture"), QStringLiteral("bogus")},
          QStringList{QStringLiteral("--capture")}, QStringList{QStringLiteral("--frobnicate")},
          QStringList{QStringLiteral("stray")}}) {
        const Answer answer = runWithoutDisplay(arguments);

        EXPECT_EQ(answer.exitCode, 2) << arguments.join(' ').toStdString();
        // Standard output stays empty on an error, so a script that reads it cannot take the
        // message for an answer.
        EXPECT_TRUE(answer.standardOutput.isEmpty()) << answer.standardOutput.toStdString();
        EXPECT_TRUE(answer.standardError.startsWith(QStringLiteral("clipwren: ")))
            << answer.standardError.toStdString();
        EXPECT_TRUE(answer.standardError.contains(usageLine)) << answer.standardError.toStdString();
    }
}

}  // namespace
