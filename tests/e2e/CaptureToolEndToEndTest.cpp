// Runs of the real capture tool started from the toolbar: the arguments of
// each mode, a dragged area and a click that cancels, the private temporary
// file, and its removal however the run ends.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

using CaptureToolEndToEndTest = ClipwrenDesktopTest;

// The mode, without the paths of the area taken, the thumbnail and the picture.
QStringList argumentsBeforePath(const CaptureToolRecorder::Run& run) {
    QStringList arguments = run.arguments.mid(0, run.arguments.size() - 3);
    const qsizetype selection = arguments.indexOf(QStringLiteral("--selection-file"));
    if (selection >= 0) {
        arguments.remove(selection, 2);
    }
    return arguments;
}

QStringList savedCaptures(const TestHome& home) {
    return QDir(home.home() + QStringLiteral("/Desktop/Clipwren"))
        .entryList({QStringLiteral("*.png")}, QDir::Files);
}

TEST_F(CaptureToolEndToEndTest, ScreenButtonCapturesWholeScreenAndLeavesNoFile) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::screen);

    const auto run = waitForToolEnd();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not run to its end";
    EXPECT_EQ(argumentsBeforePath(*run), QStringList({"--mode", "screen"}));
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
    EXPECT_EQ(argumentsBeforePath(*started), QStringList({"--mode", "window"}));

    // The selector starts listening a moment after the tool starts and polls
    // the pointer, so click the target until the tool has ended, holding each
    // press long enough for a poll to see it (a slow build polls slowly).
    const QPoint onTarget = targetGeometry_.center() - QPoint(0, targetGeometry_.height() / 4);
    driver_.movePointer(onTarget);
    std::optional<CaptureToolRecorder::Run> ended;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            const auto runs = recorder_.runs();
            if (runs.first().exitStatus) {
                ended = runs.first();
                return true;
            }
            driver_.pressButton();
            e2e::pollPause(300ms);
            driver_.releaseButton();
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

TEST_F(CaptureToolEndToEndTest, AreaButtonCapturesTheDraggedRectangle) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::area);
    const auto started = waitForToolStart();
    ASSERT_TRUE(started.has_value()) << "the capture tool did not start";
    EXPECT_EQ(argumentsBeforePath(*started), QStringList({"--mode", "area"}));

    // The drag starts once the selector holds the pointer; it polls the
    // pointer, so each step is held long enough to be seen.
    ASSERT_TRUE(e2e::waitUntil([&] { return driver_.pointerGrabbed(); }))
        << "the area selection never took the pointer";
    const QPoint from(300, 200);
    const QPoint to(700, 450);
    driver_.movePointer(from);
    driver_.pressButton();
    e2e::pollPause(300ms);
    driver_.movePointer((from + to) / 2);
    e2e::pollPause(300ms);
    driver_.movePointer(to);
    e2e::pollPause(300ms);
    driver_.releaseButton();

    const auto ended = waitForToolEnd();
    ASSERT_TRUE(ended.has_value()) << "the area selection never ended";
    EXPECT_EQ(ended->exitStatus, 0);
    QStringList saved;
    ASSERT_TRUE(e2e::waitUntil([&] {
        saved = savedCaptures(home_);
        return !saved.isEmpty();
    })) << "nothing was saved";
    const QSize size =
        QImageReader(home_.home() + QStringLiteral("/Desktop/Clipwren/") + saved.first()).size();
    // The selector may count the corner pixels in or out.
    EXPECT_NEAR(size.width(), to.x() - from.x(), 2);
    EXPECT_NEAR(size.height(), to.y() - from.y(), 2);
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();

    // The same area again, at once and without a selection.
    const QString first = home_.home() + QStringLiteral("/first.png");
    ASSERT_TRUE(
        QFile::rename(home_.home() + QStringLiteral("/Desktop/Clipwren/") + saved.first(), first));
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("last-area")}), 0);
    ASSERT_TRUE(e2e::waitUntil([&] {
        const auto runs = recorder_.runs();
        return runs.size() == 2 && runs.last().exitStatus.has_value();
    })) << app_.log().toStdString();
    const CaptureToolRecorder::Run again = recorder_.runs().last();
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_TRUE(again.arguments.contains(QStringLiteral("--region")));
    EXPECT_FALSE(driver_.pointerGrabbed()) << "a selection runs";
    ASSERT_TRUE(e2e::waitUntil([&] {
        saved = savedCaptures(home_);
        return !saved.isEmpty();
    })) << "nothing was saved";
    const QImage firstPicture(first);
    const QImage secondPicture(home_.home() + QStringLiteral("/Desktop/Clipwren/") + saved.first());
    EXPECT_EQ(secondPicture.size(), firstPicture.size());
    EXPECT_TRUE(secondPicture == firstPicture) << "not the same area's pixels";
}

TEST_F(CaptureToolEndToEndTest, AreaClickWithoutDragCancelsWithoutOutputs) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::area);
    ASSERT_TRUE(waitForToolStart().has_value()) << "the capture tool did not start";

    // Clicked until the selector, which starts a moment later, has seen one;
    // each press is held long enough for its poll to see it.
    driver_.movePointer(QPoint(500, 300));
    std::optional<CaptureToolRecorder::Run> ended;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            const auto runs = recorder_.runs();
            if (runs.first().exitStatus) {
                ended = runs.first();
                return true;
            }
            driver_.pressButton();
            e2e::pollPause(300ms);
            driver_.releaseButton();
            return false;
        },
        20s, 300ms))
        << "the area selection never ended";

    EXPECT_EQ(ended->exitStatus, 1);
    EXPECT_FALSE(QFile::exists(ended->outputPath()));
    e2e::pollPause(500ms);
    EXPECT_TRUE(savedCaptures(home_).isEmpty()) << savedCaptures(home_).join(' ').toStdString();
    EXPECT_TRUE(driver_.visibleWindows(QStringLiteral("^Clipwren Preview$")).isEmpty());
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
    EXPECT_TRUE(app_.isRunning());
    EXPECT_EQ(recorder_.runs().size(), 1);
}

TEST_F(CaptureToolEndToEndTest, QuittingDuringAreaSelectionEndsToolAndRemovesFile) {
    ASSERT_TRUE(recorder_.createOutputFileDuringRun());
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    clickToolbarButton(*toolbar, ToolbarButton::area);
    const auto run = waitForToolStart();
    ASSERT_TRUE(run.has_value()) << "the capture tool did not start";
    EXPECT_EQ(argumentsBeforePath(*run), QStringList({"--mode", "area"}));
    ASSERT_TRUE(e2e::waitUntil([&] { return QFile::exists(run->outputPath()); }));
    ASSERT_TRUE(isProcessAlive(run->pid)) << "the area selection ended by itself";

    EXPECT_TRUE(app_.terminate()) << "clipwren did not end on SIGTERM";

    EXPECT_TRUE(e2e::waitUntil([&] { return !isProcessAlive(run->pid); }))
        << "the capture tool outlived the app";
    EXPECT_FALSE(QFile::exists(run->outputPath()));
    EXPECT_TRUE(captureFilesLeft().isEmpty()) << captureFilesLeft().join(' ').toStdString();
}

}  // namespace
