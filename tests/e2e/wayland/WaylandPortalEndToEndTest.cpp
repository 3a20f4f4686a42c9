// Capturing through the desktop's Screenshot portal, as on KDE Plasma and
// GNOME: here the real xdg-desktop-portal with its wlr backend, which the
// session bus starts on demand. Clipwren is told the session is a Wayland
// desktop it does not know, so the portal is its only way to the screen.
#include <QFile>

#include "ClipwrenWaylandTest.h"

namespace {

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

}  // namespace
