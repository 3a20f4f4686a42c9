// Runs of the real capture tool started from the toolbar: the arguments of
// each mode, the private temporary file, and its removal however the run ends.
#include <sys/stat.h>

#include <QFile>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

using CaptureToolEndToEndTest = ClipwrenDesktopTest;

QStringList argumentsBeforePath(const CaptureToolRecorder::Run& run) {
    return run.arguments.mid(0, run.arguments.size() - 1);
}

TEST_F(CaptureToolEndToEndTest, ScreenButtonCapturesWholeScreenAndLeavesNoFile) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::screen);

    const auto run = waitForToolEnd();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not run to its end";
    EXPECT_EQ(argumentsBeforePath(*run), QStringList({"-q", "-u", "-f", "png"}));
    EXPECT_EQ(run->exitStatus, 0);
    EXPECT_TRUE(run->outputPath().startsWith(home_.privateCaptureDirectory() + QLatin1Char('/')))
        << run->outputPath().toStdString();
    EXPECT_FALSE(visibleToolbar().has_value()) << "the toolbar stayed during the capture";

    struct stat directory {};
    ASSERT_EQ(::stat(QFile::encodeName(home_.privateCaptureDirectory()).constData(), &directory),
              0);
    EXPECT_EQ(directory.st_mode & 0777, 0700u);
    EXPECT_TRUE(e2e::waitUntil([&] { return !QFile::exists(run->outputPath()); }))
        << "the capture file outlived the session";
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
    EXPECT_TRUE(app_.isRunning());
}

TEST_F(CaptureToolEndToEndTest, WindowButtonCapturesClickedWindowAndLeavesNoFile) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::window);
    const auto started = waitForToolStart();
    ASSERT_TRUE(started.has_value()) << "the capture tool did not start";
    EXPECT_EQ(argumentsBeforePath(*started),
              QStringList({"-s", "-t", "9999999", "-o", "-q", "-u", "-f", "png"}));

    // The selector starts listening a moment after the tool starts and polls
    // the pointer, so click the target until the tool has ended.
    const QPoint onTarget = targetGeometry_.center() - QPoint(0, targetGeometry_.height() / 4);
    std::optional<CaptureToolRecorder::Run> ended;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            const auto runs = recorder_.runs();
            if (runs.first().exitStatus) {
                ended = runs.first();
                return true;
            }
            driver_.click(onTarget);
            return false;
        },
        20s, 300ms))
        << "the window selection never ended";

    EXPECT_EQ(ended->exitStatus, 0);
    EXPECT_TRUE(e2e::waitUntil([&] { return !QFile::exists(ended->outputPath()); }))
        << "the capture file outlived the session";
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
    EXPECT_TRUE(app_.isRunning());
}

TEST_F(CaptureToolEndToEndTest, QuittingDuringAreaSelectionEndsToolAndRemovesFile) {
    ASSERT_TRUE(recorder_.createOutputFileAtStart());
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::area);
    const auto run = waitForToolStart();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not start";
    EXPECT_EQ(argumentsBeforePath(*run),
              QStringList({"-s", "-t", "0", "-o", "-q", "-u", "-f", "png"}));
    ASSERT_TRUE(isProcessAlive(run->pid)) << "the area selection ended by itself";
    ASSERT_TRUE(QFile::exists(run->outputPath()));

    EXPECT_TRUE(app_.terminate()) << "clipwren did not end on SIGTERM";

    EXPECT_TRUE(e2e::waitUntil([&] { return !isProcessAlive(run->pid); }))
        << "the capture tool outlived the app";
    EXPECT_FALSE(QFile::exists(run->outputPath()));
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
}

}  // namespace
