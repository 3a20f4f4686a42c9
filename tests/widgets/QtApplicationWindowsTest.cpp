/*
 * Checks the handles through which the application reads and changes its top-level windows:
 * visibility, stacking level and what remains once a window is destroyed. The fixture finds a
 * widget's handle by its position in the list, so windowOf() has to skip the same window types as
 * the class under test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <algorithm>
#include <memory>

#include "app/FloatingPanel.h"
#include "app/QtApplicationWindows.h"
#include "doubles/FakePanelWindowHints.h"

namespace {

class QtApplicationWindowsTest : public ::testing::Test {
protected:
    // With top-level widgets panel, menu and plain, the menu is skipped and plain gets index 1.
    // Positions are counted anew on each call because windows come and go. A skipped or unlisted
    // widget gives null.
    std::shared_ptr<ApplicationWindow> windowOf(const QWidget& widget) const {
        // The handles come in the order of the top-level widgets, menus left out.
        const QWidgetList all = QApplication::topLevelWidgets();
        const auto list = windows.windows();
        qsizetype index = 0;
        for (QWidget* candidate : all) {
            const Qt::WindowType type = candidate->windowType();
            if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop ||
                type == Qt::SplashScreen) {
                continue;
            }
            if (candidate == &widget) {
                return list.at(index);
            }
            ++index;
        }
        return nullptr;
    }

    FakePanelWindowHints hints;
    QtApplicationWindows windows;
};

TEST_F(QtApplicationWindowsTest, PanelsKeepTheirLevelsAndOtherWindowsFollowStayOnTop) {
    FloatingPanel panel(QRect(0, 0, 200, 100), FloatingPanel::Style::titled, hints, "panel");
    panel.setLevel(FloatingPanel::floatingLevel);
    panel.show();
    QWidget plain;
    plain.show();
    QMenu menu;

    auto panelWindow = windowOf(panel);
    auto plainWindow = windowOf(plain);
    ASSERT_NE(panelWindow, nullptr);
    ASSERT_NE(plainWindow, nullptr);
    EXPECT_EQ(windowOf(menu), nullptr) << "menus are not windows to step aside";
    EXPECT_TRUE(panelWindow->isVisible());
    EXPECT_EQ(panelWindow->level(), 3);
    EXPECT_EQ(plainWindow->level(), 0);

    // Qt hides a widget when its window flags change, so a level change has to show it again;
    // hence the visibility checks below.
    panelWindow->setLevel(0);
    plainWindow->setLevel(3);
    EXPECT_EQ(panel.level(), 0);
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(plain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(plain.isVisible()) << "changing the level keeps the window on screen";

    panelWindow->setLevel(3);
    EXPECT_EQ(panel.level(), 3);
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(QtApplicationWindowsTest, AHandleOutlivesItsWindowHarmlessly) {
    auto panel = std::make_unique<FloatingPanel>(QRect(0, 0, 200, 100),
                                                 FloatingPanel::Style::titled, hints, "panel");
    panel->show();
    auto handle = windowOf(*panel);
    ASSERT_NE(handle, nullptr);

    // The handle is still held here, but its window is gone. The later setLevel(3) must neither
    // crash nor be remembered: the level reads 0.
    panel.reset();

    EXPECT_FALSE(handle->isVisible());
    handle->setLevel(3);
    handle->orderBack();
    EXPECT_EQ(handle->level(), 0);
}

}  // namespace
