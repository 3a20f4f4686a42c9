#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "app/FloatingPanel.h"
#include "doubles/CaptureServiceHarness.h"
#include "support/MouseClicks.h"
#include "views/capture/OfficialCaptureToolbarView.h"
#include "views/capture/ToolbarModeButton.h"

namespace {

using MouseClicks::click;

struct ButtonCase {
    const char* title;
    CaptureMode mode;
    int x;  // left edge inside the 440 x 70 panel
};

// Left to right: 33 (centring) + 6 (inset), then one button and one gap each.
const ButtonCase buttonCases[] = {
    {"Area", CaptureMode::area, 39},
    {"Window", CaptureMode::window, 161},
    {"Screen", CaptureMode::fullScreen, 283},
};

class OfficialCaptureToolbarViewTest : public ::testing::Test {
protected:
    ~OfficialCaptureToolbarViewTest() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the toolbar the way the hot key does and returns its view.
    OfficialCaptureToolbarView* openToolbar() {
        h.service.startCapture();
        FloatingPanel* panel = h.service.toolbarWindow();
        if (!panel) {
            return nullptr;
        }
        return qobject_cast<OfficialCaptureToolbarView*>(panel->contentView());
    }

    static QList<ToolbarModeButton*> buttonsLeftToRight(QWidget* view) {
        QList<ToolbarModeButton*> buttons = view->findChildren<ToolbarModeButton*>();
        std::sort(buttons.begin(), buttons.end(),
                  [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        return buttons;
    }

    static QStringList selectedTitles(QWidget* view) {
        QStringList titles;
        for (ToolbarModeButton* button : buttonsLeftToRight(view)) {
            if (button->isSelected()) {
                titles.append(button->accessibleName());
            }
        }
        return titles;
    }

    CaptureServiceHarness h;
};

TEST_F(OfficialCaptureToolbarViewTest, LaysOutThreeButtonsOnACentredCapsule) {
    OfficialCaptureToolbarView* view = openToolbar();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(440, 70));
    EXPECT_EQ(view->contentRect(), QRect(33, 9, 374, 52));

    // Exactly the three mode buttons: no close button or anything else.
    EXPECT_EQ(view->findChildren<QAbstractButton*>().size(), 3);
    const QList<ToolbarModeButton*> buttons = buttonsLeftToRight(view);
    ASSERT_EQ(buttons.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(buttonCases[i].title);
        EXPECT_EQ(buttons[i]->accessibleName(), QLatin1String(buttonCases[i].title));
        EXPECT_EQ(buttons[i]->text(), QLatin1String(buttonCases[i].title));
        EXPECT_EQ(buttons[i]->geometry(), QRect(buttonCases[i].x, 15, 118, 40));
    }
}

TEST_F(OfficialCaptureToolbarViewTest, OpensWithAreaMarkedEvenAfterAnotherMode) {
    h.service.selectMode(CaptureMode::window);
    OfficialCaptureToolbarView* view = openToolbar();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(selectedTitles(view), QStringList{QStringLiteral("Area")});
}

TEST_F(OfficialCaptureToolbarViewTest, TheMarkFollowsTheSelectedMode) {
    // A view of its own, so choosing a mode does not take it down with the panel.
    OfficialCaptureToolbarView view(h.service, true);
    view.resize(440, 70);
    for (const ButtonCase& c : buttonCases) {
        SCOPED_TRACE(c.title);
        h.service.selectMode(c.mode);
        EXPECT_EQ(selectedTitles(&view), QStringList{QLatin1String(c.title)});
    }
}

TEST_F(OfficialCaptureToolbarViewTest, OnlyTheSelectedButtonShowsTheOutline) {
    // Opaque glass, so the outline's brightening can be read from the pixels.
    OfficialCaptureToolbarView view(h.service, false);
    view.resize(440, 70);
    const QImage image = view.grab().toImage();
    // The outline runs along the left end of each capsule, at mid-height.
    const auto leftEdge = [&image](const ButtonCase& c) {
        return qGray(image.pixel(c.x, 15 + 20));
    };
    EXPECT_GT(leftEdge(buttonCases[0]), leftEdge(buttonCases[1]) + 15);
    EXPECT_EQ(leftEdge(buttonCases[1]), leftEdge(buttonCases[2]));
}

TEST_F(OfficialCaptureToolbarViewTest, AClickOnAButtonsEmptyMarginCapturesInItsMode) {
    for (const ButtonCase& c : buttonCases) {
        SCOPED_TRACE(c.title);
        OfficialCaptureToolbarView* view = openToolbar();
        ASSERT_NE(view, nullptr);
        ToolbarModeButton* button = buttonsLeftToRight(view).at(&c - buttonCases);
        const qsizetype runsBefore = h.fakes.captureTool.runs.size();

        // Beside the label, well away from the symbol and the text.
        click(button, QPoint(4, 20));

        EXPECT_EQ(h.service.selectedMode(), c.mode);
        EXPECT_EQ(h.service.state().capturingMode(), c.mode);
        // The toolbar is gone before the tool starts.
        EXPECT_EQ(h.service.toolbarWindow(), nullptr);
        EXPECT_EQ(h.fakes.captureTool.runs.size(), runsBefore);
        h.fakes.scheduler.advance(CaptureService::toolStartDelay);
        ASSERT_EQ(h.fakes.captureTool.runs.size(), runsBefore + 1);
        const QStringList arguments = h.fakes.captureTool.runs.last().arguments;
        const QStringList modeArguments = CaptureService::captureToolArguments(c.mode);
        EXPECT_EQ(arguments.mid(0, modeArguments.size()), modeArguments);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OfficialCaptureToolbarViewTest, ACornerOutsideTheCapsuleDoesNotReact) {
    OfficialCaptureToolbarView* view = openToolbar();
    ASSERT_NE(view, nullptr);
    ToolbarModeButton* window = buttonsLeftToRight(view).at(1);

    click(window, QPoint(1, 1));

    EXPECT_EQ(h.service.state().kind(), CaptureState::Kind::toolbar);
    EXPECT_EQ(h.service.selectedMode(), CaptureMode::area);
    EXPECT_NE(h.service.toolbarWindow(), nullptr);
}

TEST_F(OfficialCaptureToolbarViewTest, WithoutACompositorThePanelIsClippedToTheCapsule) {
    h.fakes.panelWindowHints.compositor = false;
    OfficialCaptureToolbarView* view = openToolbar();
    ASSERT_NE(view, nullptr);
    const QRegion mask = h.service.toolbarWindow()->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(QPoint(220, 35)));   // the middle
    EXPECT_TRUE(mask.contains(QPoint(60, 12)));    // inside, near the top
    EXPECT_FALSE(mask.contains(QPoint(10, 35)));   // beside the capsule
    EXPECT_FALSE(mask.contains(QPoint(34, 10)));   // the capsule's rounded corner
    EXPECT_FALSE(mask.contains(QPoint(220, 65)));  // below it
}

TEST_F(OfficialCaptureToolbarViewTest, WithACompositorThePanelIsNotClipped) {
    ASSERT_NE(openToolbar(), nullptr);
    EXPECT_TRUE(h.service.toolbarWindow()->mask().isEmpty());
}

}  // namespace
