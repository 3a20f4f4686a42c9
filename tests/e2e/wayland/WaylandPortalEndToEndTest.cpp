// Capturing through the desktop's Screenshot portal, as on KDE Plasma and
// GNOME: here the real xdg-desktop-portal with its wlr backend, which the
// session bus starts on demand. Clipwren is told the session is a Wayland
// desktop it does not know, so the portal is its only way to the screen.
#include <QFile>

#include "ClipwrenWaylandTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

// Where the wlr backend of the portal writes every picture it takes.
const QString wlrPortalPicture = QStringLiteral("/tmp/out.png");

class WaylandPortalEndToEndTest : public ClipwrenWaylandTest {
protected:
    QProcessEnvironment appEnvironment() const override {
        QProcessEnvironment environment = ClipwrenWaylandTest::appEnvironment();
        environment.insert(QStringLiteral("CLIPWREN_SESSION"), QStringLiteral("wayland"));
        return environment;
    }
};

TEST_F(WaylandPortalEndToEndTest, ScreenCaptureThroughThePortalIsTheScreenAndLeavesNoFileBehind) {
    const auto session = waitForLogLine(QStringLiteral("Clipwren: session "));
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(session->contains(QStringLiteral("capture screenshot portal")))
        << session->toStdString();
    const bool portalFileThere = QFile::exists(wlrPortalPicture);

    const QImage reference = settledScreenshot();
    ASSERT_EQ(reference.size(), layoutSize) << "grim could not take the reference picture";
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);
    const QImage captured = waitForOneSavedImage();
    ASSERT_FALSE(captured.isNull()) << "nothing was saved";

    ASSERT_EQ(captured.size(), reference.size());
    EXPECT_EQ(pictureDifference(captured, reference), QString());
    if (!portalFileThere) {
        EXPECT_FALSE(QFile::exists(wlrPortalPicture)) << "the portal's own file was left behind";
    }
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

// Area: the portal's picture of the whole desktop, frozen under our overlay,
// where a drag with a real pointer (wayvnc's) picks the part that is saved.
TEST_F(WaylandPortalEndToEndTest, AreaDraggedOverTheFrozenScreenIsSavedAsThatPart) {
    const QPoint from{700, 350};
    const QPoint to{1000, 550};
    RfbPointer pointer;
    QString error;
    const auto vnc = connectPointer(pointer, &error);
    ASSERT_TRUE(vnc) << error.toStdString();
    // The pointer rests in a corner, out of the pictures compared.
    ASSERT_TRUE(pointer.moveTo({4, 4}));
    const QImage reference = settledScreenshot();
    ASSERT_EQ(reference.size(), layoutSize) << "grim could not take the reference picture";

    ASSERT_EQ(app_.launchAgain({QStringLiteral("--capture"), QStringLiteral("area")}), 0);
    // The overlay shows once the portal has answered; a drag before it lands
    // on the desktop, so drag again until a file comes.
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            const bool overlay =
                !visibleWindows(QStringLiteral("^Clipwren Area Selection$")).isEmpty();
            if (overlay) {
                EXPECT_TRUE(pointer.drag(from, to)) << "the VNC server stopped taking events";
                pointer.moveTo({4, 4});
            }
            return overlay && e2e::waitUntil([&] { return !savedFiles().isEmpty(); }, 5s);
        },
        60s))
        << "no capture was saved after dragging";

    const QImage captured = waitForOneSavedImage();
    ASSERT_FALSE(captured.isNull());
    const QRect expected(from, to - QPoint(1, 1));
    ASSERT_EQ(captured.size(), expected.size());
    EXPECT_EQ(pictureDifference(captured, reference.copy(expected)), QString())
        << "the picture is not the dragged part of the screen";
}

}  // namespace
