// Capturing on sway: the picture comes from the compositor (what grim sees),
// in the output's physical pixels, and the clipboard holds it for Wayland
// programs while someone else's window has the focus.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ClipwrenWaylandTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

const QStringList captureScreen{QStringLiteral("--capture"), QStringLiteral("screen")};
const QString imagePng = QStringLiteral("image/png");

// The name of the focused container in sway's tree, if one has the focus.
std::optional<QString> focusedName(const QJsonObject& node) {
    // The search goes depth first and ends at the first focused node. A focused node without a
    // name gives an empty string, which still counts as found.
    if (node.value(QStringLiteral("focused")).toBool()) {
        return node.value(QStringLiteral("name")).toString();
    }
    // sway lists floating windows apart from tiled ones, so both lists have to be searched.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QString::fromLatin1(children)).toArray()) {
            if (auto name = focusedName(child.toObject())) {
                return name;
            }
        }
    }
    return std::nullopt;
}

using WaylandCaptureEndToEndTest = ClipwrenWaylandTest;

TEST_F(WaylandCaptureEndToEndTest, ScreenCaptureIsThePictureGrimTakesOfTheScreen) {
    // Taken before the capture is asked for, so nothing the capture brings up on the screen can be
    // in the reference.
    const QImage reference = settledScreenshot();
    ASSERT_EQ(reference.size(), layoutSize) << "grim could not take the reference picture";

    ASSERT_EQ(app_.launchAgain(captureScreen), 0);
    const QImage captured = waitForOneSavedImage();
    ASSERT_FALSE(captured.isNull());

    ASSERT_EQ(captured.size(), reference.size());
    EXPECT_EQ(pictureDifference(captured, reference), QString())
        << "the capture is not the screen: a wrong crop, scale or an empty X11 picture";
    EXPECT_TRUE(app_.isRunning()) << app_.describeState().toStdString();
}

TEST_F(WaylandCaptureEndToEndTest, ClipboardOffersTheCaptureAsPngWhileAnotherWindowHasTheFocus) {
    // An X11 program the user works in, focused by sway.
    const QString title = QStringLiteral("clipwren-wayland-target");
    // Held until the test ends: destroying a QProcess kills its program, and the window would go
    // with it.
    const auto target =
        desktop().launch(QStringLiteral("xmessage"),
                         {QStringLiteral("-title"), title, QStringLiteral("Working here")},
                         desktop().environment(home_));
    const auto swayFocus = [&] {
        // If swaymsg gives no usable JSON, the parsed object is empty and the result is nullopt,
        // which differs from the title, so the polling below just tries again.
        const auto tree = desktop().run(QStringLiteral("swaymsg"),
                                        {QStringLiteral("-t"), QStringLiteral("get_tree")});
        return focusedName(QJsonDocument::fromJson(tree.output).object());
    };
    ASSERT_TRUE(e2e::waitUntil([&] { return swayFocus() == title; }, 30s))
        << "the target window did not get the focus";
    // Without this check, a picture left from earlier could pass for the one this capture puts
    // there.
    ASSERT_FALSE(clipboardTypes().contains(imagePng)) << "the clipboard holds a picture already";

    ASSERT_EQ(app_.launchAgain(captureScreen), 0);
    const QImage captured = waitForOneSavedImage();
    ASSERT_FALSE(captured.isNull());

    QStringList types;
    // The saved file does not prove that the clipboard is filled yet, so poll for the type.
    // `types` lives outside the lambda so that a failure shows the last list seen.
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            types = clipboardTypes();
            return types.contains(imagePng);
        },
        30s))
        << "the clipboard offers: " << types.join(QLatin1Char(' ')).toStdString();
    // A newline added to the output would not belong to the PNG, so wl-paste is told to leave it
    // out.
    const auto pasted =
        desktop().run(QStringLiteral("wl-paste"),
                      {QStringLiteral("--no-newline"), QStringLiteral("--type"), imagePng});
    ASSERT_EQ(pasted.exitCode, 0);
    const QImage fromClipboard = QImage::fromData(pasted.output, "PNG");
    ASSERT_FALSE(fromClipboard.isNull()) << "the clipboard's image/png does not decode";
    ASSERT_EQ(fromClipboard.size(), captured.size());
    // Compares decoded pixels, not file bytes, so the two PNGs may be encoded differently.
    EXPECT_EQ(pictureDifference(fromClipboard, captured), QString());
    EXPECT_EQ(swayFocus(), title) << "the capture took the focus from the user's window";
}

// An output at scale 2: the layout is still 1600x900, the picture is in the
// output's 3200x1800 pixels.
class ScaledOutputEndToEndTest : public ClipwrenWaylandTest {
protected:
    // Divided by the scale of 2 this is 1600x900, the same layout as on the unscaled output.
    static constexpr QSize physicalSize{3200, 1800};

    void prepareDesktop() override {
        ASSERT_TRUE(desktop().setOutput(physicalSize.width(), physicalSize.height(), 2));
        // Set before the size check, so TearDown() restores the output even when that check fails;
        // a failed ASSERT returns from this method at once.
        scaled_ = true;
        ASSERT_EQ(settledScreenshot().size(), physicalSize) << "sway did not change the output";
    }

    void TearDown() override {
        // The base class ends this test's programs first, and only then does the output change
        // back. The desktop is shared, so a scale left at 2 would reach the tests that follow.
        ClipwrenWaylandTest::TearDown();
        if (scaled_) {
            EXPECT_TRUE(desktop().setOutput(layoutSize.width(), layoutSize.height(), 1));
            EXPECT_EQ(settledScreenshot().size(), layoutSize) << "the output stays scaled";
        }
    }

    bool scaled_ = false;
};

TEST_F(ScaledOutputEndToEndTest, ScreenCaptureHasTheOutputsPhysicalPixels) {
    const QImage reference = settledScreenshot();
    ASSERT_EQ(reference.size(), physicalSize);

    ASSERT_EQ(app_.launchAgain(captureScreen), 0);
    const QImage captured = waitForOneSavedImage();
    ASSERT_FALSE(captured.isNull());

    // A capture taken in layout units would be 1600x900 and fail here, before the pixels are
    // compared.
    ASSERT_EQ(captured.size(), physicalSize) << "not in the output's physical pixels";
    EXPECT_EQ(pictureDifference(captured, reference), QString());
}

}  // namespace
