/*
 * Drives the settings window with clicks and keystrokes and checks that it and the settings store
 * stay in step in both directions. A user action must reach the store, and through it the fake
 * preferences; a change made directly on the store must show up in the controls. open() has to run
 * before tab() or named(), which use the view it creates. Settings that should already hold when
 * the window appears are put into the store before open().
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "doubles/FakePlatform.h"
#include "services/SettingsStore.h"
#include "support/MouseClicks.h"
#include "views/common/SegmentedControl.h"
#include "views/common/SymbolLabel.h"
#include "views/common/TextLine.h"
#include "views/common/ToggleSwitch.h"
#include "views/onboarding/OnboardingKeyCap.h"
#include "views/settings/SettingsSection.h"
#include "views/settings/SettingsView.h"

namespace {

using MouseClicks::click;
using Keys = SettingsStore::Keys;

// The values are the tab positions themselves, used both to select a page and to fetch it.
enum Tab { general = 0, capture = 1, shortcuts = 2 };

class SettingsViewTest : public ::testing::Test {
protected:
    // Opens the window the way the tray's Settings item does.
    SettingsView& open() {
        // Replaces any earlier view. The fixed size is what makes the exact tab geometry below
        // predictable.
        view = std::make_unique<SettingsView>(store, fakes.dialogs, 0);
        view->setWindowTitle(QStringLiteral("Clipwren Settings"));
        view->setFixedSize(480, 440);
        view->show();
        return *view;
    }

    QWidget* tab(Tab index) {
        // Selecting the page matters as much as returning it: widgets on a page that is not
        // current report isVisible() as false.
        view->setSelectedTab(index);
        return view->tabView()->widget(index);
    }

    template <typename Widget>
    Widget* named(Tab index, const QString& name) {
        // Switches to the tab as a side effect, then returns the first match. A widget without a
        // text property yields an empty string there, so an empty name would match almost
        // anything. Hidden widgets are found too, and no match gives a test failure and null.
        for (Widget* widget : tab(index)->findChildren<Widget*>()) {
            if (widget->accessibleName() == name || widget->property("text").toString() == name) {
                return widget;
            }
        }
        ADD_FAILURE() << "no widget " << name.toStdString();
        return nullptr;
    }

    static void clickCentre(QWidget* widget) { click(widget, widget->rect().center()); }

    // Members are destroyed in reverse order: the view goes first, then the store it shows, then
    // the fakes the store was built on. Keep them in this order.
    FakePlatform fakes;
    SettingsStore store{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, OpensOnGeneralWithTheThreeTabsInsideTheMargins) {
    SettingsView& settings = open();
    EXPECT_EQ(settings.selectedTab(), general);
    QTabWidget* tabs = settings.tabView();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Capture"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Shortcuts"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << i;
    }
    // A margin of 12 on each side of the 480 by 440 window leaves 456 by 416.
    EXPECT_EQ(tabs->geometry(), QRect(12, 12, 456, 416));

    // Switching tabs is view state only.
    const auto written = fakes.preferences.values;
    // Goes through the tab bar rather than setSelectedTab(), so the view has to notice the change
    // by itself.
    tabs->tabBar()->setCurrentIndex(shortcuts);
    EXPECT_EQ(settings.selectedTab(), shortcuts);
    EXPECT_EQ(fakes.preferences.values, written);
}

// Getter and setter are member pointers, so one test body can run the same round trip for several
// settings. The key is spelled out to pin the name under which the value is stored.
struct ToggleCase {
    const char* title;
    const char* key;
    bool (SettingsStore::*get)() const;
    void (SettingsStore::*set)(bool);
};

const ToggleCase toggleCases[] = {
    {"Launch at startup", "launchAtStartup", &SettingsStore::launchAtStartup,
     &SettingsStore::setLaunchAtStartup},
    {"Show notification toast", "showNotification", &SettingsStore::showNotification,
     &SettingsStore::setShowNotification},
    {"Play capture sound", "captureSound", &SettingsStore::captureSound,
     &SettingsStore::setCaptureSound},
};

TEST_F(SettingsViewTest, TogglesStoreAClickAndFollowTheStore) {
    open();
    for (const ToggleCase& c : toggleCases) {
        SCOPED_TRACE(c.title);
        auto* toggle = named<ToggleSwitch>(general, QLatin1String(c.title));
        ASSERT_NE(toggle, nullptr);
        // The round trip starts from whatever the default is: a click flips it, then the setter
        // puts it back.
        const bool before = (store.*c.get)();
        EXPECT_EQ(toggle->isChecked(), before);

        clickCentre(toggle);
        EXPECT_EQ((store.*c.get)(), !before);
        EXPECT_EQ(fakes.preferences.values.value(QLatin1String(c.key)).toString(),
                  !before ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(toggle->isChecked(), !before);

        // Changed elsewhere (the onboarding window): the switch follows.
        (store.*c.set)(before);
        EXPECT_EQ(toggle->isChecked(), before);
    }
    // The launch setting changed twice, once on and once off, so each call happened once. The
    // other switches must not touch the login items.
    EXPECT_EQ(fakes.loginItems.registerCalls, 1);
    EXPECT_EQ(fakes.loginItems.unregisterCalls, 1);
}

TEST_F(SettingsViewTest, RefusedLoginItemTurnsLaunchAtStartupBackOff) {
    open();
    // The registration is attempted and refused, so the switch the user has just turned on must go
    // back to off.
    fakes.loginItems.failChanges = true;
    auto* toggle = named<ToggleSwitch>(general, QStringLiteral("Launch at startup"));
    ASSERT_NE(toggle, nullptr);

    clickCentre(toggle);

    EXPECT_EQ(fakes.loginItems.registerCalls, 1);
    EXPECT_FALSE(store.launchAtStartup());
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(SettingsViewTest, ChoosingAFolderShowsItsPathAndLeavesClipboardOnlyMode) {
    // Set first, so the later checks show that choosing a folder is what switches file saving on
    // again.
    store.setClipboardOnly(true);
    open();
    QTemporaryDir folder;
    // The answer is queued before the click, because the fake dialog replies during it.
    fakes.dialogs.openPanelAnswer = folder.path();
    EXPECT_TRUE(named<TextLine>(general, QStringLiteral("No folder selected"))->isVisible());

    clickCentre(named<QPushButton>(general, QStringLiteral("Choose...")));

    ASSERT_EQ(fakes.dialogs.openPanelRequests.size(), 1);
    const Dialogs::OpenPanelRequest& request = fakes.dialogs.openPanelRequests.first();
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_TRUE(request.canCreateDirectories);
    EXPECT_EQ(request.prompt, QStringLiteral("Choose"));

    EXPECT_EQ(store.saveFolderURL(), QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(store.clipboardOnly());
    EXPECT_EQ(fakes.preferences.values.value(Keys::clipboardOnly).toString(),
              QStringLiteral("false"));

    // The placeholder still exists and is found by its text; it is just hidden.
    EXPECT_FALSE(named<TextLine>(general, QStringLiteral("No folder selected"))->isVisible());
    const QList<SymbolLabel*> symbols = tab(general)->findChildren<SymbolLabel*>();
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols.first()->symbol(), QStringLiteral("folder.fill"));
    EXPECT_EQ(symbols.first()->colour(), Palette::Colour::blue);
    EXPECT_TRUE(symbols.first()->isVisible());
    // Found by the full path, even if the label shortens its middle when drawn.
    TextLine* path = named<TextLine>(general, folder.path());
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->isVisible());
    EXPECT_EQ(path->elideMode(), Qt::ElideMiddle);
    EXPECT_EQ(path->font().pixelSize(), 12);

    // Kept for last: this lookup switches to the Capture tab, after which nothing on General
    // counts as visible.
    EXPECT_TRUE(named<QRadioButton>(capture, QStringLiteral("Save + Clipboard"))->isChecked());
}

TEST_F(SettingsViewTest, CancellingTheFolderPanelChangesNothing) {
    store.setClipboardOnly(true);
    open();
    // Taken after the clipboard mode was stored, so the comparison covers just what the cancelled
    // panel does.
    const auto written = fakes.preferences.values;
    fakes.dialogs.openPanelAnswer.reset();

    clickCentre(named<QPushButton>(general, QStringLiteral("Choose...")));

    EXPECT_EQ(fakes.dialogs.openPanelRequests.size(), 1);
    EXPECT_TRUE(store.saveFolderURL().isEmpty());
    EXPECT_TRUE(store.clipboardOnly());
    EXPECT_EQ(fakes.preferences.values, written);
    EXPECT_TRUE(named<TextLine>(general, QStringLiteral("No folder selected"))->isVisible());
}

TEST_F(SettingsViewTest, SaveModeRadiosStoreTheChoiceAndFollowTheStore) {
    open();
    auto* clipboardOnly = named<QRadioButton>(capture, QStringLiteral("Clipboard Only"));
    auto* saveAndClipboard = named<QRadioButton>(capture, QStringLiteral("Save + Clipboard"));
    ASSERT_TRUE(clipboardOnly && saveAndClipboard);
    EXPECT_TRUE(saveAndClipboard->isChecked()) << "the default saves files";

    clickCentre(clipboardOnly);
    EXPECT_TRUE(store.clipboardOnly());
    EXPECT_EQ(fakes.preferences.values.value(Keys::clipboardOnly).toString(),
              QStringLiteral("true"));

    // Setting the store directly must move the selection as well, and the pair stays exclusive.
    store.setClipboardOnly(false);
    EXPECT_TRUE(saveAndClipboard->isChecked());
    EXPECT_FALSE(clipboardOnly->isChecked());
}

TEST_F(SettingsViewTest, FormatSegmentsStoreTheFormatAndFollowTheStore) {
    open();
    auto* format = tab(capture)->findChild<SegmentedControl*>();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->segments(), (QStringList{QStringLiteral("PNG"), QStringLiteral("JPG")}));
    EXPECT_EQ(format->currentIndex(), 0);

    // Segment 1 is JPG, and its rectangle is in the control's own coordinates, as click() needs
    // here.
    click(format, format->segmentRect(1).center());
    EXPECT_EQ(store.imageFormat(), ImageFormat::jpg);
    EXPECT_EQ(fakes.preferences.values.value(Keys::imageFormat).toString(), QStringLiteral("JPG"));

    store.setImageFormat(ImageFormat::png);
    EXPECT_EQ(format->currentIndex(), 0);
}

TEST_F(SettingsViewTest, FilenameFieldStoresEveryEditTheEmptyPatternIncluded) {
    open();
    auto* field = tab(capture)->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), SettingsStore::defaultFilenameFormat);

    field->selectAll();
    // With everything selected, one key press empties the field in a single edit.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(store.filenameFormat(), QString());
    EXPECT_EQ(fakes.preferences.values.value(Keys::filenameFormat).toString(), QString());
    // A missing key would also read as an empty string, so this is the check that proves the empty
    // pattern was really stored and did not fall back to the default.
    EXPECT_TRUE(fakes.preferences.values.contains(Keys::filenameFormat));

    QTest::keyClicks(field, QStringLiteral("Shot {time}"));
    EXPECT_EQ(store.filenameFormat(), QStringLiteral("Shot {time}"));

    store.setFilenameFormat(QStringLiteral("From elsewhere"));
    EXPECT_EQ(field->text(), QStringLiteral("From elsewhere"));

    auto* hint = named<TextLine>(capture, QStringLiteral("Available tokens: {date}, {time}"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->level(), Palette::TextLevel::tertiary);
    EXPECT_EQ(hint->font().pixelSize(), 11);
}

TEST_F(SettingsViewTest, ShortcutTabShowsTheSuperShiftSKeyCapsScaledDown) {
    open();
    QWidget* shortcutTab = tab(shortcuts);
    auto caps = shortcutTab->findChildren<OnboardingKeyCap*>();
    // findChildren() does not go by position on screen, so the caps are sorted from left to right
    // before they are compared with the labels.
    std::sort(caps.begin(), caps.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    ASSERT_EQ(caps.size(), 3);
    const QStringList labels{QStringLiteral("Super"), QStringLiteral("⇧"), QStringLiteral("S")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caps[i]->symbol(), labels[i]);
        EXPECT_EQ(caps[i]->capSize(), KeyCapSize::small);
        EXPECT_EQ(caps[i]->scale(), 0.75);
        // A scale of 0.75 gives 28.5, so the unscaled small cap is 38 wide and high.
        EXPECT_EQ(caps[i]->capRect().size(), QSizeF(28.5, 28.5));
        if (i > 0) {
            // QRect::right() is the last column inside, hence the extra 1. A cap at 100 with width
            // 30 ends at 129, so the next must start at 134 for a gap of 4.
            EXPECT_EQ(caps[i]->x() - caps[i - 1]->geometry().right() - 1, 4);
        }
    }
    // The caps sit at the right end of the row, inside the window.
    const QRect lastCap(caps[2]->mapTo(view.get(), QPoint()), caps[2]->size());
    EXPECT_TRUE(view->rect().contains(lastCap));

    QStringList headers;
    for (const SettingsSection* section : shortcutTab->findChildren<SettingsSection*>()) {
        headers.append(section->header());
    }
    // The second section has no heading and reports an empty string.
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Global Shortcut"), QString()}));
    auto* note = named<TextLine>(
        shortcuts, QStringLiteral("Shortcut customization coming in a future update."));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->level(), Palette::TextLevel::tertiary);
    EXPECT_EQ(note->font().pixelSize(), 12);
}

}  // namespace
