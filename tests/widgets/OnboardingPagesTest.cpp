/*
 * Checks the content, layout and behaviour of the onboarding pages on a real store backed by
 * fakes. A page is handed to the fixture, which sizes it, shows it and delivers pending layout
 * requests, so geometry can be read at once. Content is gathered by searching the page's child
 * widgets and compared with a table. Behaviour is checked by clicking and then reading the store,
 * the fakes and the widget. After a store change that alters the layout, the requests must be
 * delivered again before anything is measured.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "doubles/FakeAccessibilityTrust.h"
#include "doubles/FakeApplicationWindows.h"
#include "doubles/FakePlatform.h"
#include "services/PermissionService.h"
#include "services/SettingsStore.h"
#include "support/MouseClicks.h"
#include "views/common/GlassButton.h"
#include "views/common/SymbolLabel.h"
#include "views/common/TextBlock.h"
#include "views/common/TextLine.h"
#include "views/common/ToggleSwitch.h"
#include "views/onboarding/AccessibilityPage.h"
#include "views/onboarding/ClipboardPage.h"
#include "views/onboarding/OnboardingCheckBox.h"
#include "views/onboarding/OnboardingFeatureRow.h"
#include "views/onboarding/OnboardingFolderRow.h"
#include "views/onboarding/OnboardingGlassCircle.h"
#include "views/onboarding/OnboardingGlow.h"
#include "views/onboarding/OnboardingKeyCap.h"
#include "views/onboarding/OnboardingPageHeader.h"
#include "views/onboarding/OnboardingPages.h"
#include "views/onboarding/OnboardingWorkflowArrow.h"
#include "views/onboarding/OnboardingWorkflowStep.h"
#include "views/onboarding/ReadyPage.h"
#include "views/onboarding/SaveFolderPage.h"
#include "views/onboarding/ScreenRecordingPage.h"
#include "views/onboarding/ShortcutPage.h"
#include "views/onboarding/StartupPage.h"
#include "views/onboarding/WelcomePage.h"

namespace {

using MouseClicks::click;

// The page area of the onboarding window: its width, and its height less the
// close button's bar and the navigation bar.
const QSize pageArea(640, 400);

// Every text a page shows, in no particular order.
QStringList textsOf(const QWidget& page) {
    QStringList texts;
    for (const TextLine* line : page.findChildren<TextLine*>()) {
        // isVisibleTo() asks whether the line would show if the page did, so a line inside a
        // hidden row is left out. On the save-folder page this drops the folder's name until a
        // folder is chosen.
        if (line->isVisibleTo(&page)) {
            texts << line->text();
        }
    }
    // Text blocks are taken whether hidden or not, unlike the lines and buttons.
    for (const TextBlock* block : page.findChildren<TextBlock*>()) {
        texts << block->text();
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty() && button->isVisibleTo(&page)) {
            texts << button->text();
        }
    }
    // Sorting makes the result independent of the order in which widgets were created. Repeated
    // texts stay in the list, so showing one twice is noticed.
    texts.sort();
    return texts;
}

// Every symbol a page draws, with its colour where it has a named one.
QStringList symbolsOf(const QWidget& page) {
    QStringList symbols;
    const auto named = [](Palette::Colour colour) {
        // Indexed by the numeric value of Palette::Colour, so the names must keep the order of
        // that enum and cover each of its values.
        static const char* const names[] = {"blue",   "green",  "red", "orange",
                                            "yellow", "purple", "cyan"};
        return QLatin1String(names[static_cast<int>(colour)]);
    };
    for (const SymbolLabel* label : page.findChildren<SymbolLabel*>()) {
        if (label->isVisibleTo(&page)) {
            symbols << label->symbol() + QLatin1Char(' ') + named(label->colour());
        }
    }
    // Glass circles are listed without a visibility check, and so are the glows below.
    for (const OnboardingGlassCircle* circle : page.findChildren<OnboardingGlassCircle*>()) {
        symbols << circle->symbol() + QLatin1Char(' ') + named(circle->colour());
    }
    for (const OnboardingGlow* glow : page.findChildren<OnboardingGlow*>()) {
        // The glow on the welcome page carries a mark instead of a symbol, so it adds nothing to
        // that page's list.
        if (!glow->symbol().isEmpty()) {
            symbols << glow->symbol() + QLatin1Char(' ') + named(glow->symbolColour());
        }
    }
    // Buttons and check boxes report a symbol without a colour, for example "folder.badge.plus" or
    // "square".
    for (const GlassButton* button : page.findChildren<GlassButton*>()) {
        if (!button->symbol().isEmpty() && button->isVisibleTo(&page)) {
            symbols << button->symbol();
        }
    }
    for (const OnboardingCheckBox* box : page.findChildren<OnboardingCheckBox*>()) {
        symbols << box->symbol();
    }
    // The arrows are reported as one entry with their number, so the clipboard page gives
    // "chevron.right x2" for its two arrows.
    if (!page.findChildren<OnboardingWorkflowArrow*>().isEmpty()) {
        symbols << QStringLiteral("chevron.right x%1")
                       .arg(page.findChildren<OnboardingWorkflowArrow*>().size());
    }
    symbols.sort();
    return symbols;
}

// Each cap becomes its label and width, for example "Super 48". The list is not sorted: it keeps
// the order of the child widgets, which the test takes as left to right.
QStringList keyCapsOf(const QWidget& page) {
    QStringList caps;
    for (const OnboardingKeyCap* cap : page.findChildren<OnboardingKeyCap*>()) {
        caps << QStringLiteral("%1 %2").arg(cap->symbol()).arg(cap->width());
    }
    return caps;
}

// Takes the list by value, so the table's own list keeps its reading order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// One page and what it should show in its initial state. The maker returns a widget without a
// parent, which the caller must take over. Texts and symbols may be listed in any order, as they
// are sorted before comparing, but key caps must be listed from left to right.
struct PageCase {
    const char* name;
    std::function<QWidget*(SettingsStore&)> make;
    QStringList texts;
    QStringList symbols;
    QStringList keyCaps;
};

const QString superShiftS[] = {QStringLiteral("Super"), QStringLiteral("⇧"), QStringLiteral("S")};

// Covers the pages that need at most the store; the two permission pages have no case here. The
// save-folder case expects a store without a folder and with clipboard-only off, hence "Choose
// Folder" and the empty "square".
std::vector<PageCase> pageCases() {
    return {
        {"welcome",
         [](SettingsStore&) { return new WelcomePage; },
         {"Welcome to Clipwren", "The premium screenshot experience for Linux",
          "Lightning-fast capture", "Clipboard-first workflow", "Beautiful native experience"},
         {"bolt.fill yellow", "doc.on.clipboard.fill green", "sparkles blue"},
         {}},
        {"shortcut",
         [](SettingsStore&) { return new ShortcutPage; },
         {"Your Shortcut", "Press anytime to start capturing",
          "Works globally from anywhere on your desktop"},
         {"keyboard orange"},
         {"Super 48", "⇧ 48", "S 48"}},
        {"clipboard",
         [](SettingsStore&) { return new ClipboardPage; },
         {"Clipboard First",
          "Every screenshot is instantly copied to your clipboard.\nJust paste anywhere.",
          "Capture", "Clipboard", "Paste"},
         {"doc.on.clipboard.fill green", "camera.viewfinder blue", "doc.on.clipboard blue",
          "doc.on.doc blue", "chevron.right x2"},
         {}},
        {"save folder",
         [](SettingsStore& store) { return new SaveFolderPage(store, [] {}); },
         {"Save Location", "Choose where to save screenshots,\nor use clipboard-only mode.",
          "Choose Folder", "Clipboard only — don't save files"},
         {"folder.fill blue", "folder.badge.plus", "square"},
         {}},
        {"startup",
         [](SettingsStore& store) { return new StartupPage(store); },
         {"Launch at Startup", "Have Clipwren ready whenever you need it",
          "Open Clipwren when you log in"},
         {"sunrise.fill orange"},
         {}},
        {"ready",
         [](SettingsStore&) { return new ReadyPage; },
         {"You're All Set", "Clipwren is running in your menu bar.\nCapture anytime with:"},
         {"checkmark.circle.fill green"},
         {"Super 38", "⇧ 38", "S 38"}},
    };
}

// GoogleTest makes a new fixture for each test, so settings and call counts start afresh every
// time. Within a test, all pages share the one store.
class OnboardingPagesTest : public ::testing::Test {
protected:
    // A page laid out in the onboarding window's page area.
    std::unique_ptr<QWidget> shown(QWidget* page) {
        // Takes ownership before anything else happens. The page is then deleted at the end of the
        // caller's scope, before the store it may refer to.
        std::unique_ptr<QWidget> owned(page);
        owned->resize(pageArea);
        owned->show();
        // Layout changes are posted as events and no event loop runs here, so they must be
        // delivered by hand before geometry is read.
        settle();
        return owned;
    }

    // Lays out again what a change of the settings asked for.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

    // Declared before the store, which is built on them and must be destroyed first.
    FakePlatform fakes;
    SettingsStore store{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
};

TEST_F(OnboardingPagesTest, EachPageShowsItsTextsSymbolsAndKeys) {
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        // Building a page changes no setting, so the cases can run one after another on the same
        // store.
        const auto page = shown(c.make(store));
        EXPECT_EQ(textsOf(*page), sorted(c.texts));
        EXPECT_EQ(symbolsOf(*page), sorted(c.symbols));
        EXPECT_EQ(keyCapsOf(*page), c.keyCaps) << "left to right";
    }
}

TEST_F(OnboardingPagesTest, EachPageSitsInTheVerticalMiddleWithinTheWindow) {
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.name);
        const auto page = shown(c.make(store));
        QRect content;
        for (const QWidget* child : page->findChildren<QWidget*>()) {
            // findChildren goes all the way down, but only a direct child's geometry is in page
            // coordinates. A grandchild's is relative to its own parent and would spoil the union.
            if (child->isVisibleTo(page.get()) && child->parentWidget() == page.get()) {
                content |= child->geometry();
            }
        }
        // Without any visible child there would be no edges to measure below.
        ASSERT_FALSE(content.isEmpty());
        // QRect::bottom() is the last row inside, so the space below is height - 1 - bottom.
        // Content from row 50 to row 349 leaves 50 above and 400 - 1 - 349 = 50 below. The
        // tolerance of 2 allows for rounding.
        EXPECT_NEAR(content.top(), pageArea.height() - 1 - content.bottom(), 2);
        EXPECT_GE(content.top(), 0);
        EXPECT_LE(content.right(), pageArea.width() - 1);
    }
}

// Where a widget lies in the page.
QRect placeOf(const QWidget* widget, const QWidget* page) {
    // Maps through all parents in between, so widgets at different depths can be compared. The
    // page must be an ancestor of the widget.
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

TEST_F(OnboardingPagesTest, HeaderSpacesFollowTheSymbolAndTheTitle) {
    const auto page = shown(new ShortcutPage);
    auto* header = page->findChild<OnboardingPageHeader*>();
    ASSERT_NE(header, nullptr);
    const QRect symbol = placeOf(header->symbol(), page.get());
    const QRect title = placeOf(header->title(), page.get());
    const QRect subtitle = placeOf(header->subtitle(), page.get());
    EXPECT_EQ(symbol.size(), QSize(40, 40));
    // The free rows between two widgets are top - bottom - 1, since bottom() is still inside the
    // upper one. A symbol ending at row 99 and a title starting at row 128 are 28 apart.
    EXPECT_EQ(title.top() - symbol.bottom() - 1, 28);
    EXPECT_EQ(subtitle.top() - title.bottom() - 1, 8);
    EXPECT_EQ(header->title()->font().pixelSize(), 26);
    EXPECT_EQ(header->title()->font().weight(), QFont::Bold);
    EXPECT_EQ(header->subtitle()->font().pixelSize(), 14);
    EXPECT_EQ(header->subtitle()->level(), Palette::TextLevel::secondary);
    // 32 below the subtitle come the keys, 16 below them the note.
    const QList<OnboardingKeyCap*> caps = page->findChildren<OnboardingKeyCap*>();
    ASSERT_EQ(caps.size(), 3);
    const QRect keys = placeOf(caps.first(), page.get());
    EXPECT_EQ(keys.top() - subtitle.bottom() - 1, 32);
    EXPECT_EQ(placeOf(caps.at(1), page.get()).left() - keys.right() - 1, 10);
    for (const OnboardingKeyCap* cap : caps) {
        EXPECT_EQ(placeOf(cap, page.get()).center().y(), keys.center().y());
    }
    // The three caps are centred on the page.
    const QRect row = placeOf(caps.first(), page.get()) | placeOf(caps.last(), page.get());
    // Three caps of 48 with gaps of 10 make 164, so the row runs from 238 to 401. QRect::center()
    // rounds its middle down to 319, one off 320, which is why 1 is allowed.
    EXPECT_NEAR(row.center().x(), pageArea.width() / 2, 1);
}

TEST_F(OnboardingPagesTest, FeatureRowsAreLeftAlignedInsideTheirPadding) {
    const auto page = shown(new WelcomePage);
    const QList<OnboardingFeatureRow*> rows = page->findChildren<OnboardingFeatureRow*>();
    ASSERT_EQ(rows.size(), 3);
    // A negative value marks the first row, which has no row above it to measure from. The rows
    // must come from top to bottom for the gaps to be right.
    int previousBottom = -1;
    for (const OnboardingFeatureRow* row : rows) {
        const QRect place = placeOf(row, page.get());
        EXPECT_EQ(place.left(), 80);
        // The last column of the page is 639, so the row ends at 559 and is 480 wide.
        EXPECT_EQ(place.right(), pageArea.width() - 1 - 80);
        if (previousBottom >= 0) {
            EXPECT_EQ(place.top() - previousBottom - 1, 16);
        }
        previousBottom = place.bottom();
        const QRect icon = placeOf(row->icon(), page.get());
        EXPECT_EQ(icon.size(), QSize(30, 30));
        EXPECT_EQ(icon.left(), 80);
        EXPECT_EQ(placeOf(row->text(), page.get()).left() - icon.right() - 1, 14);
        EXPECT_EQ(row->icon()->tintOpacity(), 0.15);
    }
    // The fixture returns a plain QWidget; the cast is valid because the page was made as a
    // WelcomePage above.
    const OnboardingGlow* icon = static_cast<WelcomePage*>(page.get())->icon();
    EXPECT_EQ(icon->size(), QSize(140, 140));
    EXPECT_EQ(icon->markSide(), 88);
    EXPECT_EQ(icon->glowColour(), Palette::Colour::blue);
    EXPECT_EQ(icon->glowOpacity(), 0.18);
}

TEST_F(OnboardingPagesTest, WorkflowStepsShareTheRowBetweenTheirArrows) {
    const auto page = shown(new ClipboardPage);
    const QList<OnboardingWorkflowStep*> steps = page->findChildren<OnboardingWorkflowStep*>();
    const QList<OnboardingWorkflowArrow*> arrows = page->findChildren<OnboardingWorkflowArrow*>();
    ASSERT_EQ(steps.size(), 3);
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_EQ(placeOf(steps.first(), page.get()).left(), 40);
    EXPECT_EQ(placeOf(steps.last(), page.get()).right(), pageArea.width() - 1 - 40);
    for (const OnboardingWorkflowStep* step : steps) {
        // 640 less two paddings of 40 and two arrows of 20 leaves 520, and 520 / 3 is 173 in whole
        // numbers. One pixel is left over, so a step may be one wider.
        EXPECT_NEAR(step->width(), (pageArea.width() - 80 - 2 * 20) / 3, 1);
        EXPECT_EQ(step->icon()->size(), QSize(42, 42));
        EXPECT_EQ(step->label()->font().pixelSize(), 11);
    }
    for (const OnboardingWorkflowArrow* arrow : arrows) {
        EXPECT_EQ(arrow->width(), 20);
    }
}

TEST_F(OnboardingPagesTest, FolderButtonAsksTheViewToChooseAFolder) {
    int choices = 0;
    // The chooser only counts and gives no folder back, so any stored value would have to come
    // from the page itself.
    const auto page = shown(new SaveFolderPage(store, [&choices] { ++choices; }));
    auto* saveFolder = static_cast<SaveFolderPage*>(page.get());
    EXPECT_FALSE(saveFolder->folderRow()->isVisibleTo(page.get()));
    EXPECT_EQ(saveFolder->folderButton()->text(), QStringLiteral("Choose Folder"));

    click(saveFolder->folderButton(), saveFolder->folderButton()->rect().center());
    EXPECT_EQ(choices, 1);
    EXPECT_TRUE(fakes.preferences.values.isEmpty()) << "the view stores the choice, not the page";
}

TEST_F(OnboardingPagesTest, ChosenFolderShowsItsNameOnOneLineWithTheCheckMarkAtTheEnd) {
    QTemporaryDir root;
    // Must be wider than the row in the page's font, or neither the eliding nor the fixed row
    // width would be put to the test.
    const QString longName = QStringLiteral(
        "A folder with a very long name for screenshots "
        "that will not fit on one line of the page");
    ASSERT_TRUE(QDir(root.path()).mkdir(longName));
    const auto page = shown(new SaveFolderPage(store, [] {}));
    auto* saveFolder = static_cast<SaveFolderPage*>(page.get());

    // Set after the page is shown, so this checks that an open page follows the store and not only
    // that it starts out right.
    store.setSaveFolderURL(QUrl::fromLocalFile(root.path() + QLatin1Char('/') + longName));
    // The row has just become visible, so the page must be laid out again before positions are
    // read.
    settle();

    OnboardingFolderRow* row = saveFolder->folderRow();
    EXPECT_TRUE(row->isVisibleTo(page.get()));
    EXPECT_EQ(row->folderName(), longName);
    EXPECT_EQ(saveFolder->folderButton()->text(), QStringLiteral("Change Folder"));
    const QRect place = placeOf(row, page.get());
    EXPECT_EQ(place.left(), 60);
    // 639 - 60 = 579, which keeps the row at 520 however long the name is.
    EXPECT_EQ(place.right(), pageArea.width() - 1 - 60) << "the name does not widen the row";
    const QList<SymbolLabel*> symbols = row->findChildren<SymbolLabel*>();
    // The check mark is taken as the last of the two, which relies on its being created after the
    // folder symbol.
    ASSERT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols.last()->symbol(), QStringLiteral("checkmark.circle.fill"));
    // 14 is the row's inner padding, so the mark ends at 579 - 14 = 565.
    EXPECT_EQ(placeOf(symbols.last(), page.get()).right(), place.right() - 14);
    auto* name = row->findChild<TextLine*>();
    ASSERT_NE(name, nullptr);
    // A wrapped name would make the line at least twice as high as the font.
    EXPECT_EQ(name->height(), name->fontMetrics().height()) << "one line";
    EXPECT_EQ(name->elideMode(), Qt::ElideRight);
}

TEST_F(OnboardingPagesTest, CheckBoxInvertsClipboardOnlyAndStoresEachClick) {
    const QUrl folder = QUrl::fromLocalFile(QDir::tempPath());
    // Chosen first, so that the loop can show that clipboard-only mode leaves the folder alone.
    store.setSaveFolderURL(folder);
    const auto page = shown(new SaveFolderPage(store, [] {}));
    OnboardingCheckBox* box = static_cast<SaveFolderPage*>(page.get())->clipboardOnlyBox();
    EXPECT_EQ(box->symbol(), QStringLiteral("square"));

    // The box starts clear, so the first click turns the mode on and the second turns it off
    // again.
    for (const bool expected : {true, false}) {
        click(box, box->rect().center());
        EXPECT_EQ(store.clipboardOnly(), expected);
        // Read from the fake preferences as well as the store, so a change kept only in memory
        // would fail.
        EXPECT_EQ(fakes.preferences.values.value(SettingsStore::Keys::clipboardOnly).toString(),
                  expected ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_EQ(box->symbol(),
                  expected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
        EXPECT_EQ(store.saveFolderURL(), folder) << "the folder stays chosen";
    }
    // Changed elsewhere (choosing a folder leaves clipboard-only mode): the box follows.
    store.setClipboardOnly(true);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(OnboardingPagesTest, LaunchSwitchStoresTheSettingAndRegistersTheLoginItem) {
    const auto page = shown(new StartupPage(store));
    ToggleSwitch* toggle = static_cast<StartupPage*>(page.get())->launchSwitch();
    // The switch starts off because the new store has no saved setting, so the first click turns
    // it on.
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Open Clipwren when you log in"));

    click(toggle, toggle->rect().center());
    EXPECT_TRUE(store.launchAtStartup());
    EXPECT_TRUE(toggle->isChecked());
    // Exactly one call: setting the switch from the store must not register the item a second
    // time.
    EXPECT_EQ(fakes.loginItems.registerCalls, 1);
    EXPECT_EQ(fakes.preferences.values.value(SettingsStore::Keys::launchAtStartup).toString(),
              QStringLiteral("true"));

    click(toggle, toggle->rect().center());
    EXPECT_FALSE(store.launchAtStartup());
    // Turning it off goes through the other call, so the two counters show which way each click
    // went.
    EXPECT_EQ(fakes.loginItems.unregisterCalls, 1);

    // The switch sits at the right end of its row, 100 points in from the edge.
    EXPECT_EQ(placeOf(toggle, page.get()).right(), pageArea.width() - 1 - 100);
}

TEST_F(OnboardingPagesTest, RefusedLoginItemFlipsTheLaunchSwitchBackOff) {
    const auto page = shown(new StartupPage(store));
    ToggleSwitch* toggle = static_cast<StartupPage*>(page.get())->launchSwitch();
    // Set after the page is built, so only the change caused by the click is refused.
    fakes.loginItems.failChanges = true;

    click(toggle, toggle->rect().center());

    // The attempt is made once and not repeated. The refusal then shows in both the setting and
    // the switch, so the page does not claim something the system turned down.
    EXPECT_EQ(fakes.loginItems.registerCalls, 1);
    EXPECT_FALSE(store.launchAtStartup());
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(OnboardingPagesTest, TheFactoryMakesThePagesInOrderAndAnEmptyOneForAnyOtherIndex) {
    FakeAccessibilityTrust trust;
    FakeApplicationWindows windows;
    // The service, the context and the counter are all declared before the parent widget, so they
    // outlive the pages that the parent deletes.
    PermissionService service{
        PermissionService::Facilities{fakes.screenCaptureAccess, trust, windows, fakes.scheduler}};
    int choices = 0;
    const OnboardingPageContext context{store, service, [&choices] { ++choices; }};
    // The position in this array is the page index, so a page moved or added in the factory needs
    // the same change here and in the loop's limit.
    const std::function<bool(QWidget*)> isPage[] = {
        [](QWidget* w) { return qobject_cast<WelcomePage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<ScreenRecordingPage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<AccessibilityPage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<ShortcutPage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<ClipboardPage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<SaveFolderPage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<StartupPage*>(w) != nullptr; },
        [](QWidget* w) { return qobject_cast<ReadyPage*>(w) != nullptr; },
    };
    QWidget parent;
    for (int index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        QWidget* page = makeOnboardingPage(index, context, &parent);
        EXPECT_TRUE(isPage[index](page));
        // With a parent given, the parent owns the page, so nothing here deletes it.
        EXPECT_EQ(page->parentWidget(), &parent);
    }
    // One below the range, the first one above it and one far above.
    for (const int index : {-1, 8, 42}) {
        SCOPED_TRACE(index);
        // No parent is passed, so the test has to own this page itself.
        std::unique_ptr<QWidget> page(makeOnboardingPage(index, context));
        // The class name must match exactly. A qobject_cast to QWidget would also accept any of
        // the real pages.
        EXPECT_STREQ(page->metaObject()->className(), "QWidget");
        EXPECT_TRUE(page->children().isEmpty());
    }

    // The save-folder page made here asks the context's chooser.
    auto* saveFolder = static_cast<SaveFolderPage*>(makeOnboardingPage(5, context, &parent));
    click(saveFolder->folderButton(), saveFolder->folderButton()->rect().center());
    // The count is 1 in all, so making the pages did not itself call the chooser.
    EXPECT_EQ(choices, 1);
}

}  // namespace
