// Super+Shift+S as a user presses it in whatever application has the focus,
// and what happens when another program already owns that combination.
#include <QDir>
#include <QProcess>

#include "ClipwrenDesktopTest.h"
#include "Polling.h"

namespace {

using namespace std::chrono_literals;

using ShortcutEndToEndTest = ClipwrenDesktopTest;

TEST_F(ShortcutEndToEndTest, TheShortcutInAnotherApplicationShowsTheToolbar) {
    ASSERT_EQ(driver_.activeWindow(), target_);
    ASSERT_FALSE(visibleToolbar().has_value());

    // The app grabs the shortcut once it has started; a press before that
    // reaches the focused window instead, so press until the toolbar shows.
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            driver_.pressKey(QStringLiteral("super+shift+s"));
            return e2e::waitUntil([&] { return visibleToolbar().has_value(); }, 1s);
        },
        10s))
        << "Super+Shift+S showed no toolbar";
    EXPECT_EQ(driver_.activeWindow(), target_) << "the toolbar took the focus";

    driver_.pressKey(QStringLiteral("Escape"));
    ASSERT_TRUE(e2e::waitUntil([&] { return !visibleToolbar().has_value(); }));

    // Other combinations with S are left to the application in front.
    for (const QString& keys : {QStringLiteral("super+s"), QStringLiteral("super+shift+alt+s")}) {
        driver_.pressKey(keys);
        EXPECT_FALSE(e2e::waitUntil([&] { return visibleToolbar().has_value(); }, 1s))
            << keys.toStdString() << " showed the toolbar";
    }
}

TEST_F(ShortcutEndToEndTest, WithTheShortcutTakenTheAppRunsOnAndTheCommandLineCaptures) {
    ASSERT_TRUE(app_.terminate());
    // Another program takes the combination first; it says when it holds it.
    QProcess holder;
    holder.setProcessEnvironment(desktop_.environment());
    desktop_.adopt(holder);
    holder.start(QStringLiteral(CLIPWREN_HOTKEY_HOLDER), {});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the other program could not grab the keys";
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    ClipwrenProcess secondRun(desktop_, home_, home_.installedApp());
    QString error;
    ASSERT_TRUE(secondRun.start(&error)) << error.toStdString();
    ASSERT_TRUE(e2e::waitUntil([&] { return secondRun.log().contains("Super+Shift+S"); }))
        << "nothing said that the shortcut is taken:\n"
        << secondRun.log().toStdString();
    EXPECT_TRUE(secondRun.isRunning());

    ASSERT_EQ(secondRun.launchAgain({QStringLiteral("--capture"), QStringLiteral("screen")}), 0);
    const QDir saveFolder(home_.home() + QStringLiteral("/Desktop/Clipwren"));
    EXPECT_TRUE(e2e::waitUntil(
        [&] { return !saveFolder.entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty(); },
        20s))
        << "--capture screen saved nothing";
    EXPECT_TRUE(secondRun.isRunning());

    secondRun.terminate();
    holder.kill();
    holder.waitForFinished(2000);
}

}  // namespace
