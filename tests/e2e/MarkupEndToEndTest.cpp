// Markup on a real desktop: a capture opened from its card's menu, an arrow
// drawn on it with the pointer, and Ctrl+C putting the marked-up picture on
// the clipboard.
#include <QColor>
#include <QImage>

#include "ClipboardReader.h"
#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;
using WindowId = DesktopDriver::WindowId;

const QString previewTitle = QStringLiteral("^Clipwren Preview$");
const QString markupTitle = QStringLiteral(" — Clipwren Markup$");
// Inside the card: the thumbnail's centre.
constexpr QPoint thumbnailCentre{160, 171};

// Pixels of the arrow's colour, the markup tools' first colour, in the picture.
int arrowColouredPixels(const QImage& picture) {
    const QColor arrow(0xE5, 0x32, 0x2D);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (qAbs(pixel.red() - arrow.red()) < 24 && qAbs(pixel.green() - arrow.green()) < 24 &&
                qAbs(pixel.blue() - arrow.blue()) < 24) {
                ++count;
            }
        }
    }
    return count;
}

class MarkupEndToEndTest : public ClipwrenDesktopTest {
protected:
    std::optional<QImage> clipboardPicture() const {
        const auto png = ClipboardReader(desktop_).read(QStringLiteral("image/png"));
        if (!png) {
            return std::nullopt;
        }
        QImage picture;
        if (!picture.loadFromData(*png, "PNG")) {
            return std::nullopt;
        }
        return picture;
    }
};

TEST_F(MarkupEndToEndTest, AnArrowDrawnOnACaptureIsOnTheClipboardAfterCtrlC) {
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);
    std::optional<WindowId> card;
    ASSERT_TRUE(e2e::waitUntil([&] {
        card = driver_.visibleWindow(previewTitle);
        return card.has_value();
    })) << "no preview card appeared";
    std::optional<QImage> captured;
    ASSERT_TRUE(e2e::waitUntil([&] {
        captured = clipboardPicture();
        return captured.has_value();
    })) << "the capture is not on the clipboard";
    const int redBefore = arrowColouredPixels(*captured);

    // The card's thumbnail menu: Markup… is its first item.
    const auto frame = driver_.geometry(*card);
    ASSERT_TRUE(frame.has_value());
    driver_.movePointer(frame->topLeft() + thumbnailCentre);
    desktop_.run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
    // The menu is up once it holds the pointer.
    ASSERT_TRUE(e2e::waitUntil([&] { return driver_.pointerGrabbed(); }))
        << "the thumbnail's menu did not open";
    driver_.pressKey(QStringLiteral("Down"));
    driver_.pressKey(QStringLiteral("Return"));
    std::optional<WindowId> window;
    const bool opened = e2e::waitUntil(
        [&] {
            window = driver_.visibleWindow(markupTitle);
            return window.has_value();
        },
        20s);
    ASSERT_TRUE(opened) << "no markup window opened from the card's menu";
    // The card stays while its capture is marked up.
    EXPECT_TRUE(driver_.visibleWindow(previewTitle).has_value());

    ASSERT_TRUE(e2e::waitUntil([&] {
        if (driver_.activeWindow() != window) {
            driver_.activate(*window);
        }
        return driver_.activeWindow() == window;
    })) << "the markup window did not take the focus";
    const auto area = driver_.geometry(*window);
    ASSERT_TRUE(area.has_value());

    // The arrow tool (the window's first), then a drag across the middle of the picture.
    driver_.pressKey(QStringLiteral("a"));
    const QPoint middle = area->center() + QPoint(0, 30);
    driver_.movePointer(middle - QPoint(200, 60));
    driver_.pressButton();
    for (int step = 1; step <= 8; ++step) {
        driver_.movePointer(middle - QPoint(200, 60) + QPoint(50, 15) * step);
    }
    driver_.releaseButton();

    // Ctrl+C again until the picture is there: a copy repeated is the same copy.
    std::optional<QImage> marked;
    int redAfter = 0;
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            driver_.pressKey(QStringLiteral("ctrl+c"));
            return e2e::waitUntil(
                [&] {
                    marked = clipboardPicture();
                    redAfter = marked ? arrowColouredPixels(*marked) : 0;
                    return redAfter > redBefore + 500;
                },
                3s);
        },
        20s))
        << "the clipboard's picture holds " << redAfter << " pixels of the arrow's colour, "
        << redBefore << " before";
    if (marked) {
        EXPECT_EQ(marked->size(), captured->size())
            << "the marked-up picture is not the capture's size";
    }
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

}  // namespace
