// The preview card that follows every capture, on a desktop with two monitors
// of different sizes: where it appears, that it leaves the user's focus alone,
// how long it stays, and what its thumbnail and Close button do.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;
using WindowId = DesktopDriver::WindowId;

const QString previewTitle = QStringLiteral("^Clipwren Preview$");

// The card keeps 24 from the right and bottom edges of its monitor's available area.
constexpr QSize previewSize{320, 280};
constexpr int previewEdgeMargin = 24;
// Inside the card: the thumbnail's centre, and the centre of the last of the
// five round buttons above it (Close).
constexpr QPoint thumbnailCentre{160, 171};
constexpr QPoint closeButtonCentre{72 + 44 * 4, 45};

// Longer than the card's own 4-second stay, so a card still shown after it
// was kept on purpose.
constexpr auto longerThanAutoDismiss = 5500ms;
// Generous: the card leaves by itself 4 seconds after it appears or after the
// pointer leaves it; a loaded machine gets all the time it needs.
constexpr auto leavesByItself = 20s;

const QRegularExpression defaultCaptureName(
    QStringLiteral(R"(^Clipwren \d{4}-\d\d-\d\d at \d\d\.\d\d\.\d\d$)"));

class PreviewEndToEndTest : public ClipwrenDesktopTest {
protected:
    explicit PreviewEndToEndTest(QList<std::pair<QString, QString>> settings = {})
        : ClipwrenDesktopTest(VirtualDesktop::Monitors::two, std::move(settings)) {}

    void SetUp() override {
        ClipwrenDesktopTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const QList<QRect> monitors = driver_.monitors();
        ASSERT_EQ(monitors.size(), 2) << "the desktop does not have two monitors";
        secondMonitor_ = monitors.at(1);
        ASSERT_GT(secondMonitor_.left(), 0);
        // The middle of the second monitor: clear of the toolbar above and the card below.
        restingPoint_ = secondMonitor_.center();
    }

    // Where the card belongs on a monitor: in the bottom-right corner of its
    // available area, the monitor cut by the desktop's work area.
    QRect expectedPreviewFrame(QRect monitor) const {
        const QRect available = monitor & driver_.workArea();
        return QRect(available.right() + 1 - previewEdgeMargin - previewSize.width(),
                     available.bottom() + 1 - previewEdgeMargin - previewSize.height(),
                     previewSize.width(), previewSize.height());
    }

    // Captures the whole screen through the toolbar with the pointer resting
    // at `restAt` during the capture, and waits for a card other than
    // `replacing` to show.
    std::optional<WindowId> captureAndWaitForPreview(QPoint restAt,
                                                     std::optional<WindowId> replacing = {}) {
        const qsizetype runsBefore = recorder_.runs().size();
        const auto toolbar = openToolbar();
        if (!toolbar) {
            return std::nullopt;
        }
        clickToolbarButton(*toolbar, ToolbarButton::screen);
        driver_.movePointer(restAt);

        std::optional<int> exitStatus;
        if (!e2e::waitUntil(
                [&] {
                    const auto runs = recorder_.runs();
                    if (runs.size() > runsBefore) {
                        exitStatus = runs.at(runsBefore).exitStatus;
                    }
                    return exitStatus.has_value();
                },
                20s) ||
            exitStatus != 0) {
            ADD_FAILURE() << "the capture tool did not run to a successful end";
            return std::nullopt;
        }

        std::optional<WindowId> card;
        e2e::waitUntil([&] {
            for (const WindowId window : driver_.visibleWindows(previewTitle)) {
                if (window != replacing) {
                    card = window;
                }
            }
            return card.has_value();
        });
        if (!card) {
            ADD_FAILURE() << "no new window titled \"Clipwren Preview\" appeared";
        }
        return card;
    }

    bool isShown(WindowId card) const {
        return driver_.visibleWindows(previewTitle).contains(card);
    }

    // The files in the save folder, by their full paths.
    QStringList savedFiles() const {
        const QDir folder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
        QStringList paths;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            paths.append(folder.filePath(name));
        }
        return paths;
    }

    // Every file in the app's private directory and below it.
    QStringList privateFiles() const {
        QStringList paths;
        QDirIterator files(home_.privateCaptureDirectory(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The running instance holds its start-up lock there for as long as it runs.
            if (files.fileName() != QStringLiteral("reopen.lock")) {
                paths.append(path);
            }
        }
        return paths;
    }

    QStringList waitForViewer() const {
        QStringList opened;
        e2e::waitUntil([&] {
            opened = viewer_.openedFiles();
            return !opened.isEmpty();
        });
        return opened;
    }

    QRect secondMonitor_;
    QPoint restingPoint_;
};

class ClipboardOnlyPreviewEndToEndTest : public PreviewEndToEndTest {
protected:
    ClipboardOnlyPreviewEndToEndTest()
        : PreviewEndToEndTest({{QStringLiteral("clipboardOnly"), QStringLiteral("true")}}) {}
};

TEST_F(PreviewEndToEndTest, CardShowsOnThePointersMonitorWithoutTakingFocusAndLeavesByItself) {
    driver_.movePointer(restingPoint_);
    const auto card = captureAndWaitForPreview(restingPoint_);
    ASSERT_TRUE(card.has_value());

    EXPECT_EQ(driver_.geometry(*card), expectedPreviewFrame(secondMonitor_))
        << "the card is not in the bottom-right corner of the monitor under the pointer";

    const QString properties =
        driver_.properties(*card, {QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_STATE"),
                                   QStringLiteral("_NET_WM_DESKTOP")});
    EXPECT_TRUE(properties.contains(QStringLiteral("\"clipwren\""))) << properties.toStdString();
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
        << properties.toStdString();
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")))
        << properties.toStdString();
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_DESKTOP(CARDINAL) = 4294967295")))
        << "the card is not on every desktop: " << properties.toStdString();

    // Once the window manager lists the card it has also settled the focus.
    EXPECT_TRUE(e2e::waitUntil([&] { return driver_.stackingOrder().contains(*card); }))
        << "the window manager does not manage the card";
    EXPECT_EQ(driver_.activeWindow(), target_) << "the card took the focus";
    const QList<WindowId> stacking = driver_.stackingOrder();
    EXPECT_GT(stacking.indexOf(*card), stacking.indexOf(target_))
        << "the card is below the window the user works in";

    e2e::pollPause(1s);
    EXPECT_TRUE(isShown(*card)) << "the card left at once";
    EXPECT_TRUE(e2e::waitUntil([&] { return !isShown(*card); }, leavesByItself))
        << "the card never left by itself";
    EXPECT_EQ(driver_.activeWindow(), target_);
    EXPECT_TRUE(app_.isRunning());
}

// The work area is one rectangle for the whole desktop; each monitor's
// available area is the monitor cut by it, so nothing opens over the tray strip.
TEST_F(PreviewEndToEndTest, ToolbarOnTheSecondMonitorOpensBelowTheTrayStrip) {
    driver_.movePointer(restingPoint_);
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    const QRect available = secondMonitor_ & driver_.workArea();
    ASSERT_GT(available.top(), secondMonitor_.top()) << "the tray host reserved no strip";
    EXPECT_EQ(driver_.geometry(*toolbar),
              QRect(secondMonitor_.left() + secondMonitor_.width() / 2 - 220, available.top() + 18,
                    440, 70));
}

TEST_F(PreviewEndToEndTest, ThumbnailOpensTheSavedFileAndCardStaysUntilThePointerLeaves) {
    const auto card = captureAndWaitForPreview(restingPoint_);
    ASSERT_TRUE(card.has_value());
    const auto frame = driver_.geometry(*card);
    ASSERT_TRUE(frame.has_value());
    QStringList saved;
    ASSERT_TRUE(e2e::waitUntil([&] {
        saved = savedFiles();
        return !saved.isEmpty();
    })) << "the capture was not saved";
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();

    driver_.click(frame->topLeft() + thumbnailCentre);

    EXPECT_EQ(waitForViewer(), QStringList{saved.first()})
        << "the viewer was not given exactly the saved file";
    EXPECT_TRUE(privateFiles().isEmpty()) << "a file was written for a capture that has one: "
                                          << privateFiles().join(' ').toStdString();

    // The pointer rests on the card, so it stays past its usual time.
    e2e::pollPause(longerThanAutoDismiss);
    EXPECT_TRUE(isShown(*card)) << "the card left while the pointer was on it";

    driver_.movePointer(restingPoint_);
    EXPECT_TRUE(e2e::waitUntil([&] { return !isShown(*card); }, leavesByItself))
        << "the card stayed after the pointer left it";
    EXPECT_EQ(viewer_.openedFiles().size(), 1);
}

TEST_F(ClipboardOnlyPreviewEndToEndTest, ThumbnailOpensAPrivatePngNamedAfterTheCapture) {
    const auto card = captureAndWaitForPreview(restingPoint_);
    ASSERT_TRUE(card.has_value());
    const auto frame = driver_.geometry(*card);
    ASSERT_TRUE(frame.has_value());

    driver_.click(frame->topLeft() + thumbnailCentre);

    const QStringList opened = waitForViewer();
    ASSERT_EQ(opened.size(), 1) << opened.join(' ').toStdString();
    const QFileInfo file(opened.first());
    EXPECT_TRUE(opened.first().startsWith(home_.privateCaptureDirectory() + QLatin1Char('/')))
        << "the file for the viewer is not in the app's private directory: "
        << opened.first().toStdString();
    EXPECT_EQ(file.suffix(), QStringLiteral("png"));
    EXPECT_TRUE(defaultCaptureName.match(file.completeBaseName()).hasMatch())
        << "not named after the capture: " << file.fileName().toStdString();

    // What the viewer got, as it was when it got it.
    QFile copy(viewer_.copyOf(0));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "the viewer found no file to open";
    const QByteArray bytes = copy.readAll();
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << "not a PNG";
    EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), driver_.rootSize())
        << "not the captured screen";
    EXPECT_TRUE(savedFiles().isEmpty()) << "a clipboard-only capture was saved";
    EXPECT_TRUE(isShown(*card)) << "opening the capture closed the card";
}

TEST_F(PreviewEndToEndTest, CloseRemovesTheCardAndANewCaptureReplacesAShownOne) {
    const auto closed = captureAndWaitForPreview(restingPoint_);
    ASSERT_TRUE(closed.has_value());
    const auto closedFrame = driver_.geometry(*closed);
    ASSERT_TRUE(closedFrame.has_value());
    // With the pointer on it the card does not leave by itself: only the button removes it.
    driver_.movePointer(closedFrame->topLeft() + thumbnailCentre);
    driver_.click(closedFrame->topLeft() + closeButtonCentre);
    EXPECT_TRUE(e2e::waitUntil([&] { return driver_.visibleWindows(previewTitle).isEmpty(); }))
        << "the card stayed after Close";

    driver_.movePointer(restingPoint_);
    const auto replaced = captureAndWaitForPreview(restingPoint_);
    ASSERT_TRUE(replaced.has_value());
    const auto replacedFrame = driver_.geometry(*replaced);
    ASSERT_TRUE(replacedFrame.has_value());
    // The pointer keeps the card shown, and returns to it during the next
    // capture, so the card is still there when the next one arrives.
    const QPoint onCard = replacedFrame->topLeft() + thumbnailCentre;
    driver_.movePointer(onCard);
    const auto replacing = captureAndWaitForPreview(onCard, replaced);
    ASSERT_TRUE(replacing.has_value());

    EXPECT_EQ(driver_.visibleWindows(previewTitle), QList<WindowId>{*replacing})
        << "more than one card is shown";
    EXPECT_EQ(driver_.geometry(*replacing), expectedPreviewFrame(secondMonitor_));
    EXPECT_TRUE(app_.isRunning());
}

}  // namespace
