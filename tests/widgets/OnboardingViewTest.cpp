#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "doubles/OnboardingHarness.h"
#include "views/onboarding/OnboardingBackground.h"
#include "views/onboarding/OnboardingPageDots.h"

namespace {

class OnboardingViewTest : public ::testing::Test {
protected:
    OnboardingHarness h;
};

TEST_F(OnboardingViewTest, FrameHasCloseButtonTopRightPagesAndNavigationBelow) {
    OnboardingView& view = h.shown();

    QToolButton* close = view.closeButton();
    EXPECT_EQ(close->size(), QSize(26, 26));
    EXPECT_EQ(close->geometry().topRight(), QPoint(640 - 16 - 1, 14));

    QWidget* container = view.pageContainer();
    EXPECT_EQ(container->width(), 640);
    EXPECT_GT(container->height(), 350);
    EXPECT_EQ(view.pageWidget()->geometry(), container->rect());

    QPushButton* forward = view.forwardButton();
    EXPECT_TRUE(forward->isDefault());
    EXPECT_EQ(forward->geometry().right(), 640 - 32 - 1);
    EXPECT_EQ(forward->geometry().bottom(), 500 - 26 - 1);
    EXPECT_GE(forward->geometry().top(), container->geometry().bottom());
    EXPECT_EQ(view.pageDots()->geometry().left(), 32);

    // The background lies behind everything and lets clicks through.
    EXPECT_EQ(view.background()->geometry(), view.rect());
    EXPECT_TRUE(view.background()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view.children().indexOf(view.background()), 0);
    EXPECT_TRUE(view.background()->isAnimating());
    view.hide();
    EXPECT_FALSE(view.background()->isAnimating());
}

TEST_F(OnboardingViewTest, BackButtonSitsLeftOfForwardFromPageOne) {
    OnboardingView& view = h.shown();
    view.goForward();

    ASSERT_TRUE(view.backButton()->isVisible());
    EXPECT_EQ(view.forwardButton()->geometry().left() - view.backButton()->geometry().right() - 1,
              14);
}

TEST(OnboardingPageDotsTest, TheCurrentPagesDotIsLargerAndSolid) {
    OnboardingPageDots dots(OnboardingView::totalPages);
    dots.setCurrentPage(2);

    for (int i = 0; i < OnboardingView::totalPages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots.dotDiameter(i), i == 2 ? 7.0 : 6.0);
        EXPECT_DOUBLE_EQ(dots.dotOpacity(i), i == 2 ? 1.0 : 0.15);
    }
}

TEST_F(OnboardingViewTest, DotsFollowThePage) {
    OnboardingView& view = h.shown();
    view.goForward();
    view.goForward();
    EXPECT_EQ(view.pageDots()->currentPage(), 2);
    view.goBack();
    EXPECT_EQ(view.pageDots()->currentPage(), 1);
}

// The two slides: forward the new page comes from the right and the old one
// leaves to the left; back it is the other way round. Both fade.
struct SlideCase {
    const char* name;
    bool forward;
    int incomingSign;
};

class OnboardingSlideTest : public OnboardingViewTest,
                            public ::testing::WithParamInterface<SlideCase> {};

TEST_P(OnboardingSlideTest, PagesSlideAndFadeAcrossTheContainer) {
    const SlideCase& c = GetParam();
    h.fakes.preferences.setText(OnboardingView::onboardingPageKey, "3");
    OnboardingView& view = h.shown();
    QWidget* before = view.pageWidget();

    c.forward ? view.goForward() : view.goBack();

    QVariantAnimation* transition = view.pageTransition();
    ASSERT_NE(transition, nullptr);
    QWidget* incoming = view.pageWidget();
    ASSERT_EQ(view.outgoingPageWidget(), before);
    const int width = view.pageContainer()->width();
    EXPECT_EQ(incoming->x(), c.incomingSign * width);
    EXPECT_EQ(before->x(), 0);

    transition->setCurrentTime(transition->duration() / 5);
    const int incomingX = incoming->x();
    const int outgoingX = before->x();
    EXPECT_EQ(incomingX > 0, c.incomingSign > 0);
    EXPECT_LT(std::abs(incomingX), width);
    EXPECT_EQ(outgoingX<0, c.incomingSign> 0) << "the old page leaves the other way";
    EXPECT_NE(outgoingX, 0);
    auto opacity = [](QWidget* page) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    EXPECT_GT(opacity(incoming), 0.0);
    EXPECT_LT(opacity(incoming), 1.0);
    EXPECT_LT(opacity(before), 1.0);

    QPointer<QWidget> old(before);
    transition->setCurrentTime(transition->duration());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(view.pageTransition(), nullptr);
    EXPECT_EQ(incoming->pos(), QPoint(0, 0));
    EXPECT_EQ(incoming->graphicsEffect(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Directions, OnboardingSlideTest,
                         ::testing::Values(SlideCase{"forward", true, 1},
                                           SlideCase{"back", false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnboardingViewTest, AChangeDuringASlideLandsTheFirstOneAtOnce) {
    OnboardingView& view = h.shown();
    view.goForward();
    QPointer<QWidget> first = view.outgoingPageWidget();
    view.goForward();

    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(view.currentPage(), 2);
    EXPECT_EQ(view.pageContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 2);
}

TEST_F(OnboardingViewTest, WithoutACompositorTheWindowIsClippedToTheRoundedShape) {
    OnboardingView& view = h.shown();

    const QRegion mask = view.mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_FALSE(mask.contains(QPoint(638, 498)));
    EXPECT_TRUE(mask.contains(QPoint(320, 250)));
    EXPECT_TRUE(mask.contains(QPoint(60, 1)));
}

// The whole window content on every page, into PNG files for a look by eye.
// Not run by default: --gtest_also_run_disabled_tests --gtest_filter='*WindowShots*';
// CLIPWREN_ONBOARDING_SHOTS names the folder (default /tmp/onb-window-shots).
TEST_F(OnboardingViewTest, DISABLED_WindowShots) {
    const QString folder =
        qEnvironmentVariable("CLIPWREN_ONBOARDING_SHOTS", QStringLiteral("/tmp/onb-window-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    OnboardingView& view = h.shown();
    for (int page = 0; page < OnboardingView::totalPages; ++page) {
        if (page > 0) {
            view.goForward();
            view.pageTransition()->setCurrentTime(view.pageTransition()->duration());
        }
        // Let the layout take the new button label and the dots settle.
        QTest::qWait(250);
        EXPECT_TRUE(view.grab().save(folder + QStringLiteral("/page-%1.png").arg(page)));
    }
}

}  // namespace
