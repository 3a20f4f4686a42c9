// The tray icon and its menu as a user meets them: the icon sits in the
// desktop's tray, a click opens the menu, the recent captures can be copied
// again, Quit ends the app, and a tray host that restarts gets the icon back.
#include <signal.h>

#include <QDir>
#include <QFile>

#include "ClipboardReader.h"
#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

const QString appClass = QStringLiteral("clipwren");

class TrayEndToEndTest : public ClipwrenDesktopTest {
protected:
    std::optional<DesktopDriver::WindowId> waitForTrayIcon() const {
        std::optional<DesktopDriver::WindowId> icon;
        e2e::waitUntil([&] {
            icon = driver_.trayIcon(appClass);
            return icon.has_value();
        });
        return icon;
    }

    // The app's visible windows that are neither the tray icon nor a panel.
    QList<DesktopDriver::WindowId> menuWindows(DesktopDriver::WindowId icon) const {
        QList<DesktopDriver::WindowId> menus;
        for (const DesktopDriver::WindowId window : driver_.visibleWindowsOfClass(appClass)) {
            const auto geometry = driver_.geometry(window);
            if (window != icon && geometry && geometry->height() > 100) {
                menus.append(window);
            }
        }
        return menus;
    }

    // Clicks the tray icon and waits for the menu it opens.
    std::optional<DesktopDriver::WindowId> openMenu() {
        const auto icon = waitForTrayIcon();
        if (!icon) {
            ADD_FAILURE() << "the tray holds no icon of the app";
            return std::nullopt;
        }
        const auto geometry = driver_.geometry(*icon);
        if (!geometry) {
            ADD_FAILURE() << "the tray icon has no geometry";
            return std::nullopt;
        }
        driver_.click(geometry->center());
        std::optional<DesktopDriver::WindowId> menu;
        e2e::waitUntil([&] {
            const auto menus = menuWindows(*icon);
            if (menus.size() == 1) {
                menu = menus.first();
            }
            return menu.has_value();
        });
        if (!menu) {
            ADD_FAILURE() << "a click on the tray icon opened no menu";
        }
        return menu;
    }

    // Keys one at a time, as a user walks through a menu.
    void pressKeys(const QStringList& keys) const {
        for (const QString& key : keys) {
            driver_.pressKey(key);
            e2e::pollPause(100ms);
        }
    }

    QStringList savedFiles() const {
        return QDir(home_.home() + QStringLiteral("/Desktop/Clipwren")).entryList(QDir::Files);
    }

    void captureTheScreen() {
        const auto toolbar = openToolbar();
        ASSERT_TRUE(toolbar.has_value());
        clickToolbarButton(*toolbar, ToolbarButton::screen);
        ASSERT_TRUE(e2e::waitUntil([&] { return savedFiles().size() == 1; }, 20s))
            << "the capture was not saved";
        // The file is written before the capture joins the recent list, and
        // the preview card comes only after that: wait for the card, then for
        // it to go by itself so that it does not count as a menu.
        const auto cardShown = [&] {
            return !driver_.visibleWindows(QStringLiteral("^Clipwren Preview$")).isEmpty();
        };
        ASSERT_TRUE(e2e::waitUntil(cardShown, 20s)) << "no preview card followed the capture";
        ASSERT_TRUE(e2e::waitUntil([&] { return !cardShown(); }, 15s))
            << "the preview card did not go by itself";
    }
};

TEST_F(TrayEndToEndTest, TheIconSitsInTheTrayAndAClickOpensTheMenu) {
    const auto icon = waitForTrayIcon();
    ASSERT_TRUE(icon.has_value()) << "the tray holds no icon of the app";
    const auto iconGeometry = driver_.geometry(*icon);
    ASSERT_TRUE(iconGeometry.has_value());
    EXPECT_LT(iconGeometry->top(), driver_.workArea().top()) << "the icon is not in the tray strip";

    const auto menu = openMenu();
    ASSERT_TRUE(menu.has_value());
    const auto menuGeometry = driver_.geometry(*menu);
    ASSERT_TRUE(menuGeometry.has_value());
    EXPECT_GE(menuGeometry->top(), iconGeometry->top());

    driver_.pressKey(QStringLiteral("Escape"));
    EXPECT_TRUE(e2e::waitUntil([&] { return menuWindows(*icon).isEmpty(); }));
    EXPECT_TRUE(app_.isRunning());
}

TEST_F(TrayEndToEndTest, CopyAgainPutsARecentCaptureBackOnTheClipboard) {
    captureTheScreen();
    QFile file(QDir(home_.home() + QStringLiteral("/Desktop/Clipwren")).filePath(savedFiles()[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = file.readAll();

    // Another program takes the clipboard.
    desktop_.run(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("printf other | xclip -selection clipboard -i")});
    const ClipboardReader clipboard(desktop_);
    ASSERT_TRUE(e2e::waitUntil([&] {
        const auto targets = clipboard.targets();
        return targets && !targets->contains(QStringLiteral("image/png"));
    })) << "the other program did not take the clipboard";

    ASSERT_TRUE(openMenu().has_value());
    // Capture, Area, Window, Full Screen, Timed Capture, then the recent
    // captures (Capture Last Area, with no area yet, and the heading above
    // the list are greyed out and skipped); into the list, into the newest
    // capture's actions, and Copy Again.
    pressKeys({"Down", "Down", "Down", "Down", "Down", "Down", "Right", "Right", "Return"});

    // The other program answers a request for any type with its text, so
    // read only once the clipboard offers a picture again.
    std::optional<QByteArray> png;
    EXPECT_TRUE(e2e::waitUntil([&] {
        const auto targets = clipboard.targets();
        if (!targets || !targets->contains(QStringLiteral("image/png"))) {
            return false;
        }
        png = clipboard.read(QStringLiteral("image/png"));
        return png.has_value();
    })) << "the capture did not come back onto the clipboard";
    EXPECT_EQ(png.value_or(QByteArray()), fileBytes);
}

TEST_F(TrayEndToEndTest, QuitEndsTheAppAndTakesTheIconAway) {
    ASSERT_TRUE(openMenu().has_value());
    // Up from the top wraps to the last item.
    pressKeys({"Up", "Return"});

    EXPECT_TRUE(e2e::waitUntil([&] { return !app_.isRunning(); })) << "the app still runs";
    EXPECT_EQ(app_.exitCode(), 0);
    EXPECT_FALSE(driver_.trayIcon(appClass).has_value()) << "the icon stayed in the tray";
}

TEST_F(TrayEndToEndTest, SettingsFromTheMenuAndTheCommandLineShareOneWindow) {
    ASSERT_TRUE(openMenu().has_value());
    // Up from the top wraps to Quit; one more is Settings...
    pressKeys({"Up", "Up", "Return"});

    const QString title = QStringLiteral("^Clipwren Settings$");
    std::optional<DesktopDriver::WindowId> window;
    ASSERT_TRUE(e2e::waitUntil([&] {
        window = driver_.visibleWindow(title);
        return window.has_value();
    })) << "Settings... opened no window";
    const auto geometry = driver_.geometry(*window);
    ASSERT_TRUE(geometry.has_value());
    EXPECT_EQ(geometry->size(), QSize(480, 440));
    EXPECT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == window; }))
        << "the settings window did not get the focus";

    driver_.activate(target_);
    ASSERT_EQ(app_.launchAgain({QStringLiteral("--settings")}), 0);
    EXPECT_TRUE(e2e::waitUntil([&] { return driver_.activeWindow() == window; }))
        << "--settings did not bring the open window to the front";
    EXPECT_EQ(driver_.visibleWindows(title).size(), 1);
}

TEST_F(TrayEndToEndTest, ATrayHostThatRestartsGetsTheIconBack) {
    ASSERT_TRUE(waitForTrayIcon().has_value());
    const auto host = driver_.trayHostProcess();
    ASSERT_TRUE(host.has_value()) << "cannot tell which process hosts the tray";
    ASSERT_EQ(::kill(static_cast<pid_t>(*host), SIGTERM), 0);
    ASSERT_TRUE(e2e::waitUntil([&] { return !driver_.trayIcon(appClass).has_value(); }));

    const auto trayer = desktop_.launch(
        QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
         QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
         QStringLiteral("true")},
        desktop_.environment());

    EXPECT_TRUE(waitForTrayIcon().has_value()) << "the icon did not come back to the new tray";
    EXPECT_TRUE(app_.isRunning());
    ASSERT_TRUE(openMenu().has_value());
    trayer->kill();
    trayer->waitForFinished(2000);
}

TEST_F(TrayEndToEndTest, WithoutATrayTheAppSaysHowToCaptureAndStillOpensTheToolbar) {
    ASSERT_TRUE(app_.terminate());
    const auto host = driver_.trayHostProcess();
    ASSERT_TRUE(host.has_value());
    ASSERT_EQ(::kill(static_cast<pid_t>(*host), SIGTERM), 0);
    ASSERT_TRUE(e2e::waitUntil([&] { return !driver_.trayHostProcess().has_value(); }));

    ClipwrenProcess withoutTray(desktop_, home_, home_.installedApp());
    QString error;
    ASSERT_TRUE(withoutTray.start(&error)) << error.toStdString();
    ASSERT_TRUE(e2e::waitUntil([&] {
        return withoutTray.log().contains(QStringLiteral("no system tray is available"));
    })) << withoutTray.log().toStdString();
    EXPECT_EQ(withoutTray.log().count(QStringLiteral("no system tray")), 1);

    ASSERT_EQ(withoutTray.launchAgain(), 0);
    EXPECT_TRUE(e2e::waitUntil([&] { return visibleToolbar().has_value(); }))
        << "without a tray a second launch showed no toolbar";
    EXPECT_TRUE(withoutTray.isRunning());
    withoutTray.terminate();
}

}  // namespace
