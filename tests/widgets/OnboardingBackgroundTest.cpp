/*
 * Checks when the onboarding background moves, where its orbs lie and how strongly they colour the
 * page, without waiting for time to pass. The motion tests switch animating and visibility and
 * then count the running clocks among the widget's children. The geometry and paint tests read
 * frames at fixed drift values and pixels from an offscreen image. Each test builds its own 640 x
 * 500 widget, so no state carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QImage>
#include <QTimer>

#include "views/onboarding/OnboardingBackground.h"

namespace {

// Whatever keeps the background busy: a running animation or an active timer.
int runningClocks(const OnboardingBackground& background) {
    // findChildren walks the object tree, so a clock is counted only if the background or one of
    // its descendants owns it. A paused animation counts as stopped.
    int running = 0;
    for (const QAbstractAnimation* animation : background.findChildren<QAbstractAnimation*>()) {
        running += animation->state() == QAbstractAnimation::Running ? 1 : 0;
    }
    for (const QTimer* timer : background.findChildren<QTimer*>()) {
        running += timer->isActive() ? 1 : 0;
    }
    return running;
}

TEST(OnboardingBackgroundTest, DriftsOnlyWhileAnimatingAndShown) {
    OnboardingBackground background;
    background.resize(640, 500);
    EXPECT_TRUE(background.testAttribute(Qt::WA_TransparentForMouseEvents));

    // Shown but not animating: still.
    background.show();
    EXPECT_FALSE(background.isAnimating());
    EXPECT_EQ(runningClocks(background), 0);

    background.setAnimating(true);
    EXPECT_TRUE(background.isDrifting());
    // Exactly one: a second clock started beside the first would give 2 and fail.
    EXPECT_EQ(runningClocks(background), 1);

    // Hidden: nothing runs, and it picks up again when shown.
    background.hide();
    // isAnimating() reports what was asked for and survives hiding; only the clock stops. That is
    // how show() can resume without another setAnimating(true).
    EXPECT_TRUE(background.isAnimating());
    EXPECT_EQ(runningClocks(background), 0);
    background.show();
    EXPECT_EQ(runningClocks(background), 1);

    // Off: the orbs go back to rest and nothing runs.
    background.setAnimating(false);
    EXPECT_EQ(runningClocks(background), 0);
    EXPECT_EQ(background.drift(), 0);
}

TEST(OnboardingBackgroundTest, AnimatingWhileHiddenWaitsUntilShown) {
    OnboardingBackground background;
    background.resize(640, 500);
    background.setAnimating(true);
    EXPECT_EQ(runningClocks(background), 0);
    background.show();
    EXPECT_EQ(runningClocks(background), 1);
    // One way takes eight seconds; it then turns round (a period of sixteen).
    EXPECT_EQ(OnboardingBackground::driftMilliseconds, 8000);
}

struct OrbCase {
    QPointF resting;
    QPointF drifted;
    qreal side;
};

TEST(OnboardingBackgroundTest, OrbsLieAboutTheCentreAtTheirTwoOffsets) {
    const OrbCase cases[] = {
        {{-50, 40}, {50, -40}, 220},
        {{60, -50}, {-60, 50}, 160},
        {{-20, -60}, {80, 20}, 120},
    };
    OnboardingBackground background;
    background.resize(640, 500);
    const QPointF centre(320, 250);
    for (int orb = 0; orb < 3; ++orb) {
        SCOPED_TRACE(orb);
        const OrbCase& c = cases[orb];
        // For the first orb the centre is (320, 250) + (-50, 40) = (270, 290). Taking off half of
        // 220 puts the frame's corner at (160, 180).
        EXPECT_EQ(
            background.orbFrame(orb, 0),
            QRectF(centre + c.resting - QPointF(c.side / 2, c.side / 2), QSizeF(c.side, c.side)));
        EXPECT_EQ(background.orbFrame(orb, 1).center(), centre + c.drifted);
        // Halfway is the mean of both offsets: (0, 0) for the first two orbs and (30, -20) for the
        // third, whose centre is then (350, 230).
        EXPECT_EQ(background.orbFrame(orb, 0.5).center(), centre + (c.resting + c.drifted) / 2);
    }
}

TEST(OnboardingBackgroundTest, PaintsFaintColourNearTheOrbsAndNothingFarAway) {
    OnboardingBackground background;
    background.resize(640, 500);
    QImage image(background.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's own background out of the
    // image, so any alpha comes from the painting.
    background.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // The largest orb rests at (270, 290): tinted there, but only faintly.
    const int centreAlpha = qAlpha(image.pixel(270, 290));
    EXPECT_GT(centreAlpha, 0);
    EXPECT_LT(centreAlpha, 40);
    // At rest the three frames together span 160 to 460 across and 120 to 400 down, so both corner
    // points lie outside them all.
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(image.pixel(635, 495)), 0);
}

}  // namespace
