/*
 * Checks the service that turns a global Super+Shift+S into a capture, from registering the keys
 * to the text that tells the user how the shortcut arrives. A press goes from the fake hot keys to
 * the installed handler, which finds the service through a class-wide weak reference and queues a
 * task; only when the scheduler runs does the capture state change. The tests therefore press, run
 * the scheduler, and then read the state. The second fixture covers desktops where the shortcut is
 * an entry in the desktop's own settings, which the user adds and removes, and the service grabs
 * no keys.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "doubles/CaptureServiceHarness.h"
#include "services/ShortcutService.h"

namespace {

using Identity = GlobalHotKeys::HotKeyIdentity;

// Members are built in the order they are declared, so the harness below must stay above the
// service that is constructed from it. The constructor body runs after both exist.
class ShortcutServiceTest : public ::testing::Test {
protected:
    ShortcutServiceTest() {
        // Startup step 8: the class-wide reference points at the new service.
        ShortcutService::instance = service.get();
    }
    // The service goes first, while the harness it was built on is still alive. The reference is
    // static and would otherwise carry over into the next test.
    ~ShortcutServiceTest() override {
        service.reset();
        ShortcutService::instance = nullptr;
        // Objects handed to deleteLater wait for an event loop, and none runs here. Sending the
        // events by hand deletes them before the harness goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CaptureState::Kind state() const { return h.service.state().kind(); }
    FakeGlobalHotKeys& hotKeys() { return h.fakes.globalHotKeys; }

    CaptureServiceHarness h;
    std::unique_ptr<ShortcutService> service =
        std::make_unique<ShortcutService>(h.service, h.fakes.globalHotKeys, h.fakes.scheduler);
};

TEST_F(ShortcutServiceTest, StartsUnregistered) {
    EXPECT_FALSE(service->hotKeyRef().has_value());
    EXPECT_FALSE(service->eventHandlerRef().has_value());
    // Constructing the service must not touch the system's hot keys; only registerHotKey does.
    EXPECT_TRUE(hotKeys().calls.isEmpty());
}

TEST_F(ShortcutServiceTest, RegisterInstallsTheHandlerThenSuperShiftSAsWren1) {
    EXPECT_TRUE(service->registerHotKey());

    // The handler comes first, so a press can't arrive before there is something to receive it.
    EXPECT_EQ(hotKeys().calls, (QStringList{u"install"_qs, u"register"_qs}));
    ASSERT_EQ(hotKeys().handlers.size(), 1);
    ASSERT_EQ(hotKeys().hotKeys.size(), 1);
    const auto hotKey = hotKeys().hotKeys.first();
    EXPECT_EQ(hotKey.keys.key, U's');
    EXPECT_EQ(hotKey.keys.modifiers, quint32(GlobalHotKeys::super | GlobalHotKeys::shift));
    EXPECT_EQ(hotKey.identity.signature, 0x5752454eu);  // 'W' 'R' 'E' 'N'
    EXPECT_EQ(hotKey.identity.id, 1u);
    // The service holds exactly the references the fake gave out, which it needs later to remove
    // these two and nothing else.
    EXPECT_EQ(service->hotKeyRef(), hotKeys().hotKeys.firstKey());
    EXPECT_EQ(service->eventHandlerRef(), hotKeys().handlers.firstKey());
}

// A second call starts over instead of returning early: it takes down the hot key, then the
// handler, and installs both again. Without the takedown, two handlers would answer each press and
// start two captures.
TEST_F(ShortcutServiceTest, RegisteringTwiceLeavesOneHandlerAndOneHotKey) {
    ASSERT_TRUE(service->registerHotKey());
    const auto firstHotKey = service->hotKeyRef();

    EXPECT_TRUE(service->registerHotKey());

    EXPECT_EQ(hotKeys().calls, (QStringList{u"install"_qs, u"register"_qs, u"unregister"_qs,
                                            u"remove"_qs, u"install"_qs, u"register"_qs}));
    EXPECT_EQ(hotKeys().handlers.size(), 1);
    EXPECT_EQ(hotKeys().hotKeys.size(), 1);
    EXPECT_NE(service->hotKeyRef(), firstHotKey);
    EXPECT_EQ(service->hotKeyRef(), hotKeys().hotKeys.firstKey());
}

TEST_F(ShortcutServiceTest, ARefusedHotKeyLeavesNoHandlerInstalled) {
    hotKeys().refuseRegister = true;

    EXPECT_FALSE(service->registerHotKey());

    // The handler was already in when the hot key was refused, so it has to come out again. There
    // is no "unregister" in the list, because no hot key was ever held.
    EXPECT_EQ(hotKeys().calls, (QStringList{u"install"_qs, u"register"_qs, u"remove"_qs}));
    EXPECT_TRUE(hotKeys().handlers.isEmpty());
    EXPECT_TRUE(hotKeys().hotKeys.isEmpty());
    EXPECT_FALSE(service->hotKeyRef().has_value());
    EXPECT_FALSE(service->eventHandlerRef().has_value());
}

TEST_F(ShortcutServiceTest, ARefusedHandlerRegistersNoHotKey) {
    hotKeys().refuseInstall = true;

    EXPECT_FALSE(service->registerHotKey());

    // The first failure ends the attempt, so registering the keys is not even tried.
    EXPECT_EQ(hotKeys().calls, QStringList{u"install"_qs});
    EXPECT_FALSE(service->hotKeyRef().has_value());
    EXPECT_FALSE(service->eventHandlerRef().has_value());
}

// The old registration is taken down before the new attempt and is not put back when that fails.
// After a false return the shortcut is gone, even if it worked before the call.
TEST_F(ShortcutServiceTest, AFailureAfterASuccessHoldsNothing) {
    ASSERT_TRUE(service->registerHotKey());
    hotKeys().refuseRegister = true;

    EXPECT_FALSE(service->registerHotKey());

    EXPECT_TRUE(hotKeys().handlers.isEmpty());
    EXPECT_TRUE(hotKeys().hotKeys.isEmpty());
    EXPECT_FALSE(service->hotKeyRef().has_value());
    EXPECT_FALSE(service->eventHandlerRef().has_value());
}

TEST_F(ShortcutServiceTest, EachPressQueuesOneCaptureOnTheMainQueue) {
    ASSERT_TRUE(service->registerHotKey());
    // Counts are taken relative to this point, because other parts of the harness may have tasks
    // waiting.
    const qsizetype queuedBefore = h.fakes.scheduler.pendingCount();

    hotKeys().press(ShortcutService::hotKeyIdentity);

    // Not inside the handler: one task waits on the main queue.
    EXPECT_EQ(state(), CaptureState::Kind::idle);
    EXPECT_EQ(h.fakes.scheduler.pendingCount(), queuedBefore + 1);

    h.fakes.scheduler.runPending();
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
    EXPECT_EQ(h.service.selectedMode(), CaptureMode::area);

    // Escape goes through the fake key monitor, the way a user would end the session, so the next
    // presses start from idle.
    h.fakes.keyMonitors.pressLocal(KeyMonitors::escapeKeyCode);  // the session ends
    ASSERT_EQ(state(), CaptureState::Kind::idle);
    const qsizetype queuedAgain = h.fakes.scheduler.pendingCount();
    hotKeys().press(ShortcutService::hotKeyIdentity);
    // Presses are not merged: two of them queue two tasks. The second task finds the toolbar
    // already open and leaves it open.
    hotKeys().press(ShortcutService::hotKeyIdentity);
    EXPECT_EQ(h.fakes.scheduler.pendingCount(), queuedAgain + 2);
    h.fakes.scheduler.runPending();
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
}

// The handler looks only at the id, so the ids 2 and 0 are dropped before anything is queued,
// while id 1 with another signature still starts a capture.
TEST_F(ShortcutServiceTest, OnlyId1CountsWhateverTheSignature) {
    ASSERT_TRUE(service->registerHotKey());
    const qsizetype queuedBefore = h.fakes.scheduler.pendingCount();

    hotKeys().press(Identity{GlobalHotKeys::fourCharCode("WREN"), 2});
    hotKeys().press(Identity{GlobalHotKeys::fourCharCode("WREN"), 0});
    hotKeys().press(std::nullopt);  // an unreadable identity is id 0

    EXPECT_EQ(h.fakes.scheduler.pendingCount(), queuedBefore);
    h.fakes.scheduler.runPending();
    EXPECT_EQ(state(), CaptureState::Kind::idle);

    // The same id under a foreign signature, to show that the signature is not compared.
    hotKeys().press(Identity{GlobalHotKeys::fourCharCode("ELSE"), 1});
    h.fakes.scheduler.runPending();
    EXPECT_EQ(state(), CaptureState::Kind::toolbar);
}

// Registering does not depend on onboarding. The press is delivered as usual, and the refusal
// comes only when the capture is asked to start, so the state stays idle.
TEST_F(ShortcutServiceTest, ThePressRespectsTheOnboardingRefusal) {
    h.settings.setHasCompletedOnboarding(false);
    ASSERT_TRUE(service->registerHotKey());

    hotKeys().press(ShortcutService::hotKeyIdentity);
    h.fakes.scheduler.runPending();

    EXPECT_EQ(state(), CaptureState::Kind::idle);
}

TEST_F(ShortcutServiceTest, APressAfterTheServiceIsGoneDoesNothing) {
    ASSERT_TRUE(service->registerHotKey());

    // Destroying the service leaves the handler in place: the service does not
    // take it down, only the weak reference empties.
    service.reset();
    EXPECT_TRUE(ShortcutService::instance.isNull());
    // Makes sure the press below really reaches a handler; with none installed, the test would
    // pass without proving anything.
    ASSERT_EQ(hotKeys().handlers.size(), 1);
    hotKeys().press(ShortcutService::hotKeyIdentity);
    h.fakes.scheduler.runPending();

    EXPECT_EQ(state(), CaptureState::Kind::idle);
}

// Here the press was accepted while the service was alive, and its task outlives it in the queue.
// The task has to notice that when it runs, so checking for the service only in the handler would
// not be enough.
TEST_F(ShortcutServiceTest, TheServiceGoingWhileThePressIsQueuedCancelsIt) {
    ASSERT_TRUE(service->registerHotKey());
    hotKeys().press(ShortcutService::hotKeyIdentity);

    service.reset();
    h.fakes.scheduler.runPending();

    EXPECT_EQ(state(), CaptureState::Kind::idle);
}

TEST_F(ShortcutServiceTest, UnregisterRemovesTheHotKeyAndTheHandler) {
    ASSERT_TRUE(service->registerHotKey());

    service->unregisterHotKey();

    EXPECT_TRUE(hotKeys().handlers.isEmpty());
    EXPECT_TRUE(hotKeys().hotKeys.isEmpty());
    EXPECT_FALSE(service->hotKeyRef().has_value());
    EXPECT_FALSE(service->eventHandlerRef().has_value());
    service->unregisterHotKey();  // nothing left to remove
    // The list stops after one takedown, in the reverse of the order of installing. The second
    // unregister adds no call, so it may be made at any time.
    EXPECT_EQ(hotKeys().calls,
              (QStringList{u"install"_qs, u"register"_qs, u"unregister"_qs, u"remove"_qs}));
}

}  // namespace

TEST_F(ShortcutServiceTest, SaysHowTheShortcutArrivesOnlyWhereItIsNotTheUsualWay) {
    service->registerHotKey();
    EXPECT_TRUE(service->routeDescription().isEmpty());

    // The text is worked out when it is asked for, so a route set after registering shows up
    // without registering again.
    hotKeys().routeText = QStringLiteral("a sway key binding");
    EXPECT_EQ(service->routeDescription(),
              QStringLiteral("Super+Shift+S reaches Clipwren through a sway key binding."));

    // The route text is still set, but a refused registration outranks it: a route must not be
    // described for keys that don't arrive.
    hotKeys().refuseRegister = true;
    service->registerHotKey();
    EXPECT_TRUE(service->routeDescription().startsWith(
        QStringLiteral("Super+Shift+S is not available here.")));
}

namespace {

// Where the desktop runs global shortcuts only from its own keyboard settings.
class DesktopKeyBindingTest : public ::testing::Test {
protected:
    // The tests set this fake's fields to play the user or the desktop changing the settings
    // behind the service's back.
    FakeDesktopKeyBinding& desktop() { return h.fakes.desktopKeyBinding; }

    CaptureServiceHarness h;
    // The fourth argument switches the service to the desktop's settings. The class-wide reference
    // is not set in this fixture, as no press is delivered here.
    ShortcutService service{h.service, h.fakes.globalHotKeys, h.fakes.scheduler,
                            &h.fakes.desktopKeyBinding};
    // Must stay above the connection, whose lambda counts into it, and below the service that
    // sends the signal.
    int changes = 0;
    QMetaObject::Connection counting = QObject::connect(
        &service, &ShortcutService::desktopKeyBindingChanged, [this] { ++changes; });
};

TEST_F(DesktopKeyBindingTest, TheTextsFollowWhatTheSettingsHold) {
    struct Case {
        const char* what;
        bool present;
        bool locked;
        const char* description;
        const char* action;
    };
    const Case cases[] = {
        {"not there", false, false,
         "GNOME runs global shortcuts from its own keyboard settings. Clipwren adds "
         "Super+Shift+S there only when you ask.",
         "Add to GNOME Shortcuts"},
        {"there", true, false,
         "Super+Shift+S is a custom shortcut in GNOME's keyboard settings. Change its keys "
         "there if you like.",
         "Remove from GNOME Shortcuts"},
        {"locked, so nothing to press", false, true,
         "GNOME's keyboard settings are locked on this computer. Ask whoever looks after it "
         "to bind the command clipwren to a key.",
         ""},
    };
    // Registered once, before the rows change the fake, so each text has to come from the
    // desktop's state at the moment of asking and not from a remembered one.
    ASSERT_TRUE(service.registerHotKey());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop().present = c.present;
        desktop().locked = c.locked;
        EXPECT_EQ(service.desktopKeyBindingDescription(), QString::fromUtf8(c.description));
        // The settings' line on how the shortcut arrives is the same sentence.
        EXPECT_EQ(service.routeDescription(), QString::fromUtf8(c.description));
        // An empty action means there is no button to show, which is the case when the settings
        // are locked.
        EXPECT_EQ(service.desktopKeyBindingAction(), QString::fromUtf8(c.action));
    }
}

TEST_F(DesktopKeyBindingTest, ThePressAddsSuperShiftSThenTakesItOut) {
    // An empty result means the change was made; otherwise the result is the sentence to show.
    // Which way the toggle goes depends on whether the desktop holds the shortcut: the first call
    // adds it, the second removes it.
    EXPECT_EQ(service.toggleDesktopKeyBinding(), QString());
    EXPECT_TRUE(desktop().present);
    EXPECT_EQ(desktop().boundKeys, ShortcutService::keyCombination);
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(service.toggleDesktopKeyBinding(), QString());
    EXPECT_FALSE(desktop().present);
    EXPECT_EQ(desktop().addCalls, 1);
    EXPECT_EQ(desktop().removeCalls, 1);
    EXPECT_EQ(changes, 2);
}

TEST_F(DesktopKeyBindingTest, AChangeThatDidNotHappenIsSaidAndChangesNothing) {
    // Another shortcut already owns the keys. It is named and left as it is, and nothing is added.
    desktop().takenBy = QStringLiteral("Grab the screen");
    EXPECT_EQ(
        service.toggleDesktopKeyBinding(),
        QStringLiteral("Super+Shift+S is already “Grab the screen” in GNOME's keyboard settings."));
    EXPECT_FALSE(desktop().present);

    // Long names are cut so the sentence stays short: of 50 characters the first 39 are kept and
    // an ellipsis makes 40.
    desktop().takenBy = QString(50, QLatin1Char('x'));
    EXPECT_EQ(service.toggleDesktopKeyBinding(),
              QStringLiteral("Super+Shift+S is already “%1…” in GNOME's keyboard settings.")
                  .arg(QString(39, QLatin1Char('x'))));

    // The conflict is cleared so that the unwritable settings are the only reason left to fail.
    desktop().takenBy.clear();
    desktop().writable = false;
    EXPECT_EQ(service.toggleDesktopKeyBinding(),
              QStringLiteral("GNOME's keyboard settings could not be changed."));
    EXPECT_FALSE(desktop().present);

    // The same failure on the way out: the shortcut is there, so the toggle tries to remove it,
    // and it stays.
    desktop().present = true;
    EXPECT_EQ(service.toggleDesktopKeyBinding(),
              QStringLiteral("GNOME's keyboard settings could not be changed."));
    EXPECT_TRUE(desktop().present);
    // Listeners hear only about changes that took place, so all the failed attempts above add up
    // to no signal.
    EXPECT_EQ(changes, 0);
}

TEST_F(DesktopKeyBindingTest, NoKeyGrabOfOursCompetesWithTheDesktopsShortcut) {
    // Registering succeeds without installing a handler or grabbing keys, so callers see no
    // failure where the desktop delivers the shortcut itself.
    EXPECT_TRUE(service.registerHotKey());
    EXPECT_TRUE(h.fakes.globalHotKeys.calls.isEmpty());
    EXPECT_FALSE(service.hotKeyRef().has_value());
}

TEST_F(DesktopKeyBindingTest, NothingIsOfferedWhereTheDesktopHasNoSuchSettings) {
    // Built without the fourth argument, the service offers nothing and both texts stay empty, so
    // the user interface can leave the whole choice out.
    ShortcutService plain(h.service, h.fakes.globalHotKeys, h.fakes.scheduler);
    EXPECT_FALSE(plain.offersDesktopKeyBinding());
    EXPECT_TRUE(plain.desktopKeyBindingDescription().isEmpty());
    EXPECT_TRUE(plain.desktopKeyBindingAction().isEmpty());
    EXPECT_TRUE(service.offersDesktopKeyBinding());
}

}  // namespace
