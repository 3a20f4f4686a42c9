/*
 * Drives the control that adds a desktop shortcut or takes it out, as it appears in the onboarding
 * page and in the settings view. A press on its button ends in a fake desktop key binding, and the
 * tests then read both the fake's state and the control's texts. The views are not handed a
 * service; they depend on ShortcutService::instance, which therefore has to be set before a view
 * is built.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "doubles/CaptureServiceHarness.h"
#include "services/ShortcutService.h"
#include "support/MouseClicks.h"
#include "views/common/DesktopShortcutControl.h"
#include "views/common/GlassButton.h"
#include "views/onboarding/ShortcutPage.h"
#include "views/settings/SettingsView.h"

namespace {

using MouseClicks::click;

// The page area of the onboarding window.
const QSize pageArea(640, 400);

// Super+Shift+S offered for GNOME's keyboard settings, on the onboarding
// shortcut page and in the Shortcuts tab.
class DesktopShortcutControlTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the pointer refers to a finished service.
    DesktopShortcutControlTest() { ShortcutService::instance = &service; }
    ~DesktopShortcutControlTest() override {
        ShortcutService::instance = nullptr;
        // Runs the pending deleteLater calls now, while the service and the harness are still
        // alive; left queued, they would run after both are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeDesktopKeyBinding& desktop() { return h.fakes.desktopKeyBinding; }
    static void press(QWidget* button) { click(button, button->rect().center()); }

    // Every text and the button of the control shown whole, inside the page area.
    static void expectWhole(QWidget& page, DesktopShortcutControl& control) {
        page.resize(pageArea);
        // Lets the layout settle after the resize; the widths and heights read below would
        // otherwise be stale.
        QCoreApplication::processEvents();
        EXPECT_LE(page.minimumSizeHint().height(), pageArea.height());
        for (const QWidget* part : control.findChildren<QWidget*>()) {
            // Asks about visibility relative to the page, so parts hidden within it are skipped,
            // whatever the state of the page's own window.
            if (part->isVisibleTo(&page)) {
                SCOPED_TRACE(part->metaObject()->className());
                EXPECT_GE(part->width(), part->sizeHint().width());
                EXPECT_GE(part->height(), part->sizeHint().height());
                // Positions are mapped to page coordinates first, because a nested part's own
                // position is relative to its parent.
                EXPECT_TRUE(QRect(QPoint(), pageArea)
                                .contains(QRect(part->mapTo(&page, QPoint()), part->size())));
            }
        }
    }

    CaptureServiceHarness h;
    // Declared after the harness because it is built from the harness's parts; members are
    // destroyed in reverse, so it also goes first.
    ShortcutService service{h.service, h.fakes.globalHotKeys, h.fakes.scheduler,
                            &h.fakes.desktopKeyBinding};
};

TEST_F(DesktopShortcutControlTest, TheOnboardingPageAddsTheShortcutAndTakesItOut) {
    ShortcutPage page;
    page.resize(pageArea);
    page.show();
    auto* control = page.findChild<DesktopShortcutControl*>();
    ASSERT_NE(control, nullptr);
    GlassButton* button = control->button();
    EXPECT_EQ(button->text(), QStringLiteral("Add to GNOME Shortcuts"));
    EXPECT_TRUE(control->description().startsWith(QStringLiteral("GNOME runs global shortcuts")));
    // One sentence a line, each whole, and the offer within the page.
    EXPECT_EQ(control->description(),
              QStringLiteral("GNOME runs global shortcuts from its own keyboard settings.\n"
                             "Clipwren adds Super+Shift+S there only when you ask."));
    expectWhole(page, *control);

    press(button);

    EXPECT_TRUE(desktop().present);
    EXPECT_EQ(button->text(), QStringLiteral("Remove from GNOME Shortcuts"));
    EXPECT_TRUE(control->description().startsWith(QStringLiteral("Super+Shift+S is a custom")));
    EXPECT_TRUE(control->problem().isEmpty());

    // The same button now does the opposite: its action follows the current state, as its text
    // does.
    press(button);

    EXPECT_FALSE(desktop().present);
    EXPECT_EQ(button->text(), QStringLiteral("Add to GNOME Shortcuts"));
}

TEST_F(DesktopShortcutControlTest, AFailedChangeIsSaidUntilTheNextPress) {
    ShortcutPage page;
    page.show();
    auto* control = page.findChild<DesktopShortcutControl*>();
    ASSERT_NE(control, nullptr);
    // Makes the fake report the key combination as already used under this name, which the message
    // below has to quote.
    desktop().takenBy = QStringLiteral("Grab the screen");

    press(control->button());

    EXPECT_EQ(
        control->problem(),
        QStringLiteral("Super+Shift+S is already “Grab the screen” in GNOME's keyboard settings."));
    // A failed add leaves the button offering to add, so pressing it again is a retry.
    EXPECT_EQ(control->button()->text(), QStringLiteral("Add to GNOME Shortcuts"));
    expectWhole(page, *control);

    desktop().takenBy.clear();
    press(control->button());
    // The second press both removes the old message and carries out the add.
    EXPECT_TRUE(control->problem().isEmpty());
    EXPECT_TRUE(desktop().present);
}

TEST_F(DesktopShortcutControlTest, TheSettingsShowWhatChangedElsewhere) {
    SettingsView settings(h.settings, h.fakes.dialogs, 2);
    settings.setFixedSize(480, 440);
    settings.show();
    auto* control = settings.findChild<DesktopShortcutControl*>();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->button()->text(), QStringLiteral("Add to GNOME Shortcuts"));

    // Added from the onboarding page while the settings are open.
    ShortcutPage page;
    page.show();
    press(page.findChild<DesktopShortcutControl*>()->button());
    // The settings tab is not reselected in between, so the open control has to follow a change
    // made through another one.
    EXPECT_EQ(control->button()->text(), QStringLiteral("Remove from GNOME Shortcuts"));

    // Removed in GNOME's Settings: seen when the tab shows again.
    desktop().present = false;
    desktop().locked = true;
    // The fake was changed directly and not through a press, so the tab is left and selected again
    // to make the control look anew.
    settings.setSelectedTab(0);
    settings.setSelectedTab(2);
    // isHidden reports that the button itself was hidden, where isVisible would also be false
    // because of a hidden parent.
    EXPECT_TRUE(control->button()->isHidden());
    EXPECT_TRUE(
        control->description().startsWith(QStringLiteral("GNOME's keyboard settings are locked")));
}

TEST_F(DesktopShortcutControlTest, NothingIsOfferedWhereTheDesktopTakesNoSuchShortcut) {
    // Leaving out the key binding argument stands for a desktop without such shortcuts.
    ShortcutService plain(h.service, h.fakes.globalHotKeys, h.fakes.scheduler);
    // Has to come before the views are built, since they decide on the control from the current
    // instance.
    ShortcutService::instance = &plain;
    ShortcutPage page;
    EXPECT_EQ(page.findChild<DesktopShortcutControl*>(), nullptr);
    SettingsView settings(h.settings, h.fakes.dialogs, 2);
    EXPECT_EQ(settings.findChild<DesktopShortcutControl*>(), nullptr);
}

}  // namespace
