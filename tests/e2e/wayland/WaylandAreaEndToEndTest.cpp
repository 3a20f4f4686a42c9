// An area capture on sway: the user drags a rectangle (slurp) with a real
// pointer, here wayvnc's virtual one, and the saved picture is that rectangle
// of the screen.
#include <QPainter>

#include "ClipwrenWaylandTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

// The picture with a box painted over in one colour.
QImage withoutBox(const QImage& picture, QRect box) {
    QImage painted = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&painted);
    painter.fillRect(box, Qt::black);
    return painted;
}

using WaylandAreaEndToEndTest = ClipwrenWaylandTest;

TEST_F(WaylandAreaEndToEndTest, DraggedAreaIsSavedAsThatPartOfTheScreen) {
    // Across the middle of the screen, so it holds a piece of every quadrant.
    const QPoint from{700, 350};
    const QPoint to{1000, 550};
    // slurp's rectangle holds both the pixel pressed on and the one released on.
    const QRect expected{from, to};

    const QImage reference = settledScreenshot();
    ASSERT_EQ(reference.size(), layoutSize) << "grim could not take the reference picture";

    RfbPointer pointer;
    QString error;
    const auto vnc = connectPointer(pointer, &error);
    ASSERT_TRUE(vnc) << error.toStdString();
    ASSERT_EQ(pointer.screenSize(), layoutSize);

    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("area")}), 0);
    ASSERT_TRUE(e2e::waitUntil([&] { return !recorder_.runs().isEmpty(); }, 30s))
        << "the capture tool did not start";
    // The selection may not be on the screen yet when the tool starts; a drag
    // before it lands on the background, so drag again until a file comes.
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            EXPECT_TRUE(pointer.drag(from, to)) << "the VNC server stopped taking pointer events";
            return e2e::waitUntil([&] { return !savedFiles().isEmpty(); }, 5s);
        },
        60s))
        << "no capture was saved after dragging";

    const QImage captured = waitForOneSavedImage();
    ASSERT_FALSE(captured.isNull());
    ASSERT_EQ(captured.size(), expected.size());
    // sway draws the pointer into the screen's pixels here, and it rests on the
    // area's last pixel in one shape or another (slurp's cross, the arrow):
    // leave its surroundings out.
    const QRect pointerBox(to - expected.topLeft() - QPoint(32, 32), QSize(64, 64));
    EXPECT_EQ(pictureDifference(withoutBox(captured, pointerBox),
                                withoutBox(reference.copy(expected), pointerBox)),
              QString())
        << "the picture is not the dragged part of the screen";
}

}  // namespace
