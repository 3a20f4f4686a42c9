// Renders every onboarding page as the window shows it, in the light and the
// dark theme, into PNG files for a look by eye. Not run by default: run it
// with --gtest_also_run_disabled_tests --gtest_filter='*OnboardingPageShots*';
// CLIPWREN_ONBOARDING_SHOTS names the folder (default /tmp/onb-shots).
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include "doubles/CaptureServiceHarness.h"
#include "doubles/FakeAccessibilityTrust.h"
#include "doubles/FakeApplicationWindows.h"
#include "doubles/FakePlatform.h"
#include "services/PermissionService.h"
#include "services/SettingsStore.h"
#include "services/ShortcutService.h"
#include "views/common/GlassPainter.h"
#include "views/onboarding/OnboardingBackground.h"
#include "views/onboarding/OnboardingPages.h"

namespace {

// Only these three roles differ between the themes. The others keep the application's default
// palette, whichever theme is drawn.
QPalette themePalette(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x24, 0x24, 0x24) : QColor(0xef, 0xef, 0xef));
    palette.setColor(QPalette::WindowText,
                     dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Mid, dark ? QColor(0x40, 0x40, 0x40) : QColor(0xb8, 0xb8, 0xb8));
    return palette;
}

// The window's opaque glass, as without a compositor, behind a page.
class GlassFrame : public QWidget {
public:
    GlassFrame() : glass_(false) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The glass has rounded corners of radius 24, so this flat colour is what shows in the
        // corners outside them.
        painter.fillRect(rect(), QColor(0x70, 0x80, 0x90));
        glass_.paint(painter, GlassPainter::roundedRect(QRectF(rect()), 24), palette());
    }

private:
    GlassPainter glass_;
};

// Nothing compares the pictures. The test fails only if the folder cannot be made or a file cannot
// be saved.
TEST(OnboardingPageShots, DISABLED_RendersEveryPageInBothThemes) {
    const QString folder =
        qEnvironmentVariable("CLIPWREN_ONBOARDING_SHOTS", QStringLiteral("/tmp/onb-shots"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // The store and the permission service are built on these fakes, so the fakes come first and
    // are destroyed last. Both permissions start as not granted, which is the state the first
    // shots of pages 1 and 2 show.
    FakePlatform fakes;
    SettingsStore store{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
    FakeAccessibilityTrust trust;
    trust.answer = FakePermissionAnswer::notGranted();
    fakes.screenCaptureAccess.answer = FakePermissionAnswer::notGranted();
    FakeApplicationWindows windows;
    PermissionService service{
        PermissionService::Facilities{fakes.screenCaptureAccess, trust, windows, fakes.scheduler}};
    const OnboardingPageContext context{store, service, [] {}};

    // Each shot builds a new frame, which owns the background and the page and deletes them when
    // it goes out of scope. The page reads the shared store and service as it is made, so any
    // state a shot needs must be set before the call.
    const auto shoot = [&](const QString& name, int index, bool dark) {
        GlassFrame frame;
        frame.setPalette(themePalette(dark));
        frame.resize(640, 500);
        // Made before the page, so it is stacked beneath it. It is not told to animate, so the
        // orbs stay at rest and the picture does not depend on timing.
        auto* background = new OnboardingBackground(&frame);
        background->setGeometry(frame.rect());
        QWidget* page = makeOnboardingPage(index, context, &frame);
        // Leaves 40 above the page and 60 below it, the 640 x 400 area of a 640 x 500 window.
        page->setGeometry(0, 40, 640, 400);
        frame.show();
        const QString path =
            QStringLiteral("%1/%2-%3.png")
                .arg(folder, name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
        EXPECT_TRUE(frame.grab().save(path)) << path.toStdString();
    };

    const char* const names[] = {
        "0-welcome",   "1-screen-recording", "2-accessibility", "3-shortcut",
        "4-clipboard", "5-save-folder",      "6-startup",       "7-ready"};
    for (const bool dark : {false, true}) {
        // The index picks both the file name and the page, so the names must stay in the factory's
        // order.
        for (int index = 0; index < 8; ++index) {
            shoot(QLatin1String(names[index]), index, dark);
        }
        // The other states of the pages that have them.
        QTemporaryDir chosen;
        store.setSaveFolderURL(QUrl::fromLocalFile(chosen.path() + QStringLiteral("/Screenshots")));
        QDir().mkpath(chosen.path() + QStringLiteral("/Screenshots"));
        // Clipboard-only is switched on with the folder still chosen, so one picture shows the
        // folder row and the ticked box together.
        store.setClipboardOnly(true);
        shoot(QStringLiteral("5-save-folder-chosen"), 5, dark);
        // The store is shared by both themes. Without this reset the dark round would take its
        // plain save-folder picture with a folder already chosen.
        store.setSaveFolderURL({});
        store.setClipboardOnly(false);
        fakes.screenCaptureAccess.answer = FakePermissionAnswer{};
        trust.answer = FakePermissionAnswer{};
        // The service has to ask again after the answers change; the pages read their state from
        // it, not from the fakes.
        service.checkAllPermissions();
        shoot(QStringLiteral("1-screen-recording-granted"), 1, dark);
        shoot(QStringLiteral("2-accessibility-granted"), 2, dark);
        // Back to not granted, so that the dark round starts from the same state as the light one.
        fakes.screenCaptureAccess.answer = FakePermissionAnswer::notGranted();
        trust.answer = FakePermissionAnswer::notGranted();
        service.checkAllPermissions();
        // GNOME, where the shortcut page offers to add Super+Shift+S to its settings.
        CaptureServiceHarness gnome;
        // Holds references into the harness, so it is declared after it and destroyed before it.
        ShortcutService shortcuts(gnome.service, gnome.fakes.globalHotKeys, gnome.fakes.scheduler,
                                  &gnome.fakes.desktopKeyBinding);
        // The page is given no shortcut service by the context, so it is reached through this
        // static pointer. The plain shots of page 3 are taken with it unset in both rounds.
        ShortcutService::instance = &shortcuts;
        shoot(QStringLiteral("3-shortcut-gnome"), 3, dark);
        gnome.fakes.desktopKeyBinding.present = true;
        shoot(QStringLiteral("3-shortcut-gnome-added"), 3, dark);
        // Must be cleared before the end of the round, when the service it points to is destroyed;
        // the next round's pages would otherwise reach a dead object.
        ShortcutService::instance = nullptr;
    }
}

}  // namespace
