// The capture tool on a real X server: what it reads from the screen and how
// the selection answers the pointer and the keyboard. Run under Xvfb with
// QT_QPA_PLATFORM=xcb; skipped elsewhere.
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <random>

#include "CaptureToolRunner.h"

namespace {

constexpr int waitLimitMs = 10000;

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void xdotool(const QStringList& arguments) {
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// xdotool's --sync waits for the pointer to move, and waits long when it is
// already there: step aside first.
void movePointer(int x, int y) {
    xdotool({QStringLiteral("mousemove"), QString::number(x + 1), QString::number(y)});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x),
             QString::number(y)});
}

// Drives a started selection with xdotool commands, "pause" holding the
// last one: the selection reads the queued button events and the keys' state
// once a frame, and does not see a press released before its next look. A
// loaded machine can miss even a held press, so the whole gesture is repeated
// until the tool has answered.
CaptureToolRunner::Result driveUntilExit(CaptureToolRunner& tool, const QStringList& steps) {
    constexpr int attempts = 6;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        for (const QString& step : steps) {
            if (step == QLatin1String("pause")) {
                QTest::qWait(300);
            } else {
                xdotool(step.split(QLatin1Char(' ')));
            }
        }
        if (tool.exitsWithin(2000)) {
            break;
        }
    }
    return tool.finish();
}

// The window manager's frame around a window (_NET_FRAME_EXTENTS), none
// while it has not framed the window.
QMargins frameExtents(WId window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                          QStringLiteral("_NET_FRAME_EXTENTS")});
    xprop.waitForFinished(waitLimitMs);
    const QStringList values = QString::fromUtf8(xprop.readAllStandardOutput())
                                   .section(QLatin1Char('='), 1)
                                   .split(QLatin1Char(','));
    if (values.size() != 4) {
        return {};
    }
    // The property lists left, right, top, bottom.
    return {values[0].trimmed().toInt(), values[2].trimmed().toInt(), values[1].trimmed().toInt(),
            values[3].trimmed().toInt()};
}

QImage noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, 0xff000000u | (random() & 0xffffffu));
        }
    }
    return image;
}

// A window outside the window manager's reach, showing a known image at a
// known place on the root.
class PatternWindow {
public:
    PatternWindow(QPoint position, const QImage& image) : image_(image) {
        label_.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                              Qt::WindowStaysOnTopHint);
        label_.setPixmap(QPixmap::fromImage(image));
        label_.setGeometry(QRect(position, image.size()));
        label_.show();
    }
    bool shown() { return QTest::qWaitForWindowExposed(label_.windowHandle(), waitLimitMs); }
    QRect geometry() const { return label_.geometry(); }
    bool isIn(const QImage& capture) const {
        const QImage part = capture.copy(geometry()).convertToFormat(QImage::Format_RGB32);
        return part == image_;
    }

private:
    QImage image_;
    QLabel label_;
};

class CaptureToolOnXvfbTest : public testing::Test {
protected:
    void SetUp() override {
        if (!onX11()) {
            GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "xdotool is not installed";
        }
        output_ = dir_.filePath(QStringLiteral("capture.png"));
    }

    QStringList arguments(const char* mode) const {
        return {QStringLiteral("--mode"), QString::fromLatin1(mode), output_};
    }
    QImage capture() const { return QImage(output_, "PNG"); }
    bool nothingWritten() const { return QDir(dir_.path()).isEmpty(); }

    QTemporaryDir dir_;
    QString output_;
};

TEST_F(CaptureToolOnXvfbTest, ScreenModeReadsExactPixelsOfTheWholeRootWithoutThePointer) {
    PatternWindow pattern(QPoint(41, 30), noise(QSize(97, 61)));
    ASSERT_TRUE(pattern.shown());
    // The pointer sits on the pattern; it must not show up in the capture.
    movePointer(80, 60);

    // Qt paints the window soon after it is exposed; capture until it has.
    CaptureToolRunner::Result result;
    const bool seen = QTest::qWaitFor(
        [&] {
            QFile::remove(output_);
            result = CaptureToolRunner::run(arguments("screen"));
            return result.exitCode == 0 && pattern.isIn(capture());
        },
        waitLimitMs);

    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(seen) << "the pattern was never captured exactly";
    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(capture().size(), screen->virtualGeometry().size() * screen->devicePixelRatio());
}

TEST_F(CaptureToolOnXvfbTest, AreaModeCapturesTheDraggedRectangle) {
    PatternWindow pattern(QPoint(100, 100), noise(QSize(300, 200)));
    ASSERT_TRUE(pattern.shown());
    movePointer(120, 110);
    CaptureToolRunner tool(arguments("area"));
    ASSERT_TRUE(tool.startSelecting()) << tool.finish().standardError.toStdString();

    const auto result = driveUntilExit(tool, {"mousemove 120 110", "mousedown 1", "pause",
                                              "mousemove 320 260", "pause", "mouseup 1"});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QImage image = capture();
    EXPECT_NEAR(image.width(), 200, 1);
    EXPECT_NEAR(image.height(), 150, 1);
}

TEST_F(CaptureToolOnXvfbTest, WindowModeCapturesTheClickedWindowWithItsFrame) {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        GTEST_SKIP() << "openbox is not installed";
    }
    QProcess windowManager;
    windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(windowManager.waitForStarted(waitLimitMs));
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x9a, 0x34));
    window.setPalette(palette);
    window.setGeometry(200, 150, 301, 203);
    // Shown once openbox runs, so that it frames the window.
    const bool managing = QTest::qWaitFor(
        [] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(waitLimitMs);
            return xprop.readAllStandardOutput().contains("window id");
        },
        waitLimitMs);
    window.show();
    QRect frame;
    const bool framed = managing && QTest::qWaitFor(
                                        [&] {
                                            const QMargins extents = frameExtents(window.winId());
                                            frame = window.geometry().marginsAdded(extents);
                                            if (extents.isNull()) {
                                                // Mapped while openbox was still starting:
                                                // map it again for openbox to see.
                                                window.hide();
                                                window.show();
                                            }
                                            return !extents.isNull();
                                        },
                                        waitLimitMs);

    CaptureToolRunner::Result result;
    if (framed) {
        movePointer(window.geometry().center().x(), window.geometry().center().y());
        CaptureToolRunner tool(arguments("window"));
        result = tool.startSelecting() ? driveUntilExit(tool, {"mousedown 1", "pause", "mouseup 1"})
                                       : tool.finish();
    }
    windowManager.terminate();
    windowManager.waitForFinished(waitLimitMs);

    ASSERT_TRUE(managing) << "openbox did not start: "
                          << windowManager.readAllStandardError().toStdString();
    ASSERT_TRUE(framed) << "openbox did not frame the window " << window.winId() << " "
                        << frame.width();
    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QImage image = capture();
    EXPECT_EQ(image.size(), frame.size());
    const QPoint inside = window.geometry().center() - frame.topLeft();
    EXPECT_EQ(image.pixelColor(inside), QColor(0x12, 0x9a, 0x34));
}

struct CancelCase {
    const char* name;
    const char* mode;
    QStringList pointerAndKeys;
};

class CaptureToolCancelOnXvfbTest : public CaptureToolOnXvfbTest,
                                    public testing::WithParamInterface<CancelCase> {};

TEST_P(CaptureToolCancelOnXvfbTest, CancelsWithStatusOneAndNoFile) {
    CaptureToolRunner tool(arguments(GetParam().mode));
    movePointer(500, 400);
    ASSERT_TRUE(tool.startSelecting()) << tool.finish().standardError.toStdString();

    const auto result = driveUntilExit(tool, GetParam().pointerAndKeys);

    EXPECT_EQ(result.exitCode, 1) << result.standardError.toStdString();
    EXPECT_TRUE(nothingWritten());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CaptureToolCancelOnXvfbTest,
    testing::Values(CancelCase{"ClickWithoutDrag", "area", {"mousedown 1", "pause", "mouseup 1"}},
                    CancelCase{"EscapeInArea", "area", {"keydown Escape", "pause", "keyup Escape"}},
                    CancelCase{"AnyKeyInWindow", "window", {"keydown q", "pause", "keyup q"}},
                    CancelCase{"RightClick", "window", {"mousedown 3", "pause", "mouseup 3"}}),
    [](const testing::TestParamInfo<CancelCase>& param) { return std::string(param.param.name); });

}  // namespace
