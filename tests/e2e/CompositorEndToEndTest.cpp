// The panels under a real compositor: xcompmgr with client-side shadows
// draws a shadow under every window it takes for opaque. Our clear panels
// draw their own shadow, so around the toolbar the desktop must stay as it
// is, and the toolbar says where its own shadow lies (_GTK_FRAME_EXTENTS).
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

const QString backdropTitle = QStringLiteral("clipwren-e2e-white");

class CompositorEndToEndTest : public ClipwrenDesktopTest {
protected:
    void TearDown() override {
        for (auto* process : {compositor_.get(), backdrop_.get()}) {
            if (process != nullptr) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
        ClipwrenDesktopTest::TearDown();
    }

    // A plain white window where the toolbar appears, so any shade shows.
    void showWhiteBackdrop() {
        backdrop_ = desktop_.launch(
            QStringLiteral("xmessage"),
            {QStringLiteral("-title"), backdropTitle, QStringLiteral("-bg"),
             QStringLiteral("white"), QStringLiteral("-fg"), QStringLiteral("white"),
             QStringLiteral("-geometry"), QStringLiteral("1000x300+460+0"), QStringLiteral(" ")},
            desktop_.environment());
        ASSERT_TRUE(e2e::waitUntil([&] {
            return driver_.visibleWindow(QLatin1Char('^') + backdropTitle + QLatin1Char('$'))
                .has_value();
        })) << "the white window did not appear";
    }

    // Starts xcompmgr with client-side shadows and waits until it composites.
    void startShadowingCompositor() {
        compositor_ = desktop_.launch(QStringLiteral("xcompmgr"), {QStringLiteral("-c")},
                                      desktop_.environment());
        ASSERT_TRUE(e2e::waitUntil([&] {
            // It names the window that holds its compositing selection.
            return desktop_
                .run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                .output.contains(QStringLiteral("\"xcompmgr\""));
        })) << "xcompmgr did not take over the screen";
    }

    // The screen's pixels in this rectangle.
    QImage grab(const QRect& area) const {
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("screen.png"));
        const auto result = desktop_.run(
            QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4")
                 .arg(area.width())
                 .arg(area.height())
                 .arg(area.x())
                 .arg(area.y()),
             QStringLiteral("+repage"), QStringLiteral("png:") + file});
        return result.exitCode == 0 ? QImage(file) : QImage();
    }

    std::unique_ptr<QProcess> compositor_;
    std::unique_ptr<QProcess> backdrop_;
};

TEST_F(CompositorEndToEndTest, UnderXcompmgrTheToolbarCastsNoBoxAroundItsGlass) {
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()) {
        GTEST_SKIP() << "xcompmgr is not installed";
    }
    showWhiteBackdrop();
    startShadowingCompositor();

    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    // Left, right, top, bottom: the capsule (374 x 52) centred in the panel.
    // Right after mapping, the panel grows by a pixel for a moment to make
    // the compositor look at its frame again: wait until it is back.
    QString properties;
    e2e::waitUntil([&] {
        properties = driver_.properties(*toolbar, {QStringLiteral("_GTK_FRAME_EXTENTS"),
                                                   QStringLiteral("_NET_WM_WINDOW_TYPE")});
        return properties.contains(QStringLiteral("_GTK_FRAME_EXTENTS(CARDINAL) = 33, 33, 9, 9"));
    });
    EXPECT_TRUE(properties.contains(QStringLiteral("_GTK_FRAME_EXTENTS(CARDINAL) = 33, 33, 9, 9")))
        << properties.toStdString();
    const std::optional<QRect> geometry = driver_.geometry(*toolbar);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_TRUE(properties.contains(
        QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_UTILITY")))
        << properties.toStdString();

    // Left and right of the capsule, beyond the 20-point reach of its
    // shadow, inside the panel's clear margin, on the row through the middle:
    // a shadow xcompmgr casts under the whole panel shows there. Just outside
    // the panel xcompmgr may keep, until something else is drawn there, a
    // few pixels of the shadow it drew in the moment before the panel's
    // first change of size; that is its own repaint, not the panel's shadow.
    const int row = geometry->center().y();
    const QList<QPoint> clearPoints = {QPoint(geometry->left() + 3, row),
                                       QPoint(geometry->left() + 8, row),
                                       QPoint(geometry->right() - 3, row)};
    QImage screen;
    int darkest = 255;
    QString shades;
    // Compositing follows the panel's first paint: allow it a moment.
    e2e::waitUntil([&] {
        screen = grab(geometry->adjusted(-20, -20, 20, 20));
        darkest = 255;
        shades.clear();
        for (const QPoint& point : clearPoints) {
            const QPoint local = point - geometry->topLeft() + QPoint(20, 20);
            const int shade = screen.isNull() ? 0 : qGray(screen.pixel(local));
            darkest = std::min(darkest, shade);
            shades += QStringLiteral(" (%1,%2): %3").arg(point.x()).arg(point.y()).arg(shade);
        }
        return !screen.isNull() && darkest >= 245;
    });
    ASSERT_FALSE(screen.isNull()) << "cannot photograph the screen";
    EXPECT_GE(darkest, 245) << "the white window is darkened beside the toolbar's glass, panel at "
                            << geometry->x() << "," << geometry->y() << " " << geometry->width()
                            << "x" << geometry->height() << ", grey at" << shades.toStdString();
}

TEST_F(CompositorEndToEndTest, WithoutACompositorTheToolbarHasNoFrameExtents) {
    const auto toolbar = openToolbar();
    ASSERT_TRUE(toolbar.has_value());

    const QString properties = driver_.properties(*toolbar, {QStringLiteral("_GTK_FRAME_EXTENTS")});
    EXPECT_FALSE(properties.contains(QStringLiteral("_GTK_FRAME_EXTENTS(CARDINAL)")))
        << properties.toStdString();
}

}  // namespace
