// The hot-key grabs on a real X server: run the binary with QT_QPA_PLATFORM=xcb
// under Xvfb (ctest's X11SessionOnXvfb does). Offscreen only the refusal is checked.
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include "platform/linux/X11Display.h"
#include "platform/linux/X11GlobalHotKeys.h"

namespace {

using Identity = GlobalHotKeys::HotKeyIdentity;
using Keys = GlobalHotKeys::KeyCombination;

// An upper bound only: the waits end as soon as their condition holds.
constexpr int waitLimitMs = 10000;
constexpr Keys superShiftS{U's', GlobalHotKeys::super | GlobalHotKeys::shift};
// The fixture's handler records just the id, so a press of this key shows up as 1 in `seen` and
// the witness as 2.
constexpr Identity wren1{GlobalHotKeys::fourCharCode("WREN"), 1};
// A second hot key whose press proves that everything sent before it was seen.
constexpr Keys superShiftD{U'd', GlobalHotKeys::super | GlobalHotKeys::shift};
constexpr Identity wren2{GlobalHotKeys::fourCharCode("WREN"), 2};

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool run(const QString& program, const QStringList& arguments) {
    // A program that cannot start, crashes, exits with another code or outlasts the limit counts
    // as failed. One still running is killed when the QProcess is destroyed.
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(waitLimitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Success means that xdotool has exited, not that our connection has read the resulting key
// events; pressWitness waits for those.
bool xdotool(const QStringList& arguments) {
    return run(u"xdotool"_qs, arguments);
}

// Until the server has handled everything we sent on Qt's connection.
void syncWithServer() {
    // The server handles the requests of one connection in order, so the reply to this query
    // proves that the earlier ones are done. It says nothing about other connections. The content
    // of the reply is not needed, but the caller has to free it.
    xcb_connection_t* connection = X11Display::current()->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Another X client of its own, as a rival application would be.
class OtherClient {
public:
    OtherClient() {
        int screenNumber = 0;
        // A null name means the display in DISPLAY, and screenNumber receives its default screen.
        // The loop below steps that many times to reach the screen whose root window is used for
        // the grabs.
        connection_ = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber; ++i) {
            xcb_screen_next(&screens);
        }
        root_ = screens.data->root;
        keySymbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~OtherClient() {
        // The symbols were allocated for this connection, so they go before it. Disconnecting also
        // makes the server drop the grabs this client still holds.
        xcb_key_symbols_free(keySymbols_);
        xcb_disconnect(connection_);
    }
    // A copy would free the symbols and close the connection a second time.
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // Goes through the static functions of the class under test, only on this connection, so both
    // sides mean the same keycodes and modifiers.
    X11GlobalHotKeys::KeyGrab resolve(Keys keys) {
        return X11GlobalHotKeys::resolve(connection_, keySymbols_, keys).value();
    }
    bool grab(const X11GlobalHotKeys::KeyGrab& keyGrab) {
        return X11GlobalHotKeys::grab(connection_, root_, keyGrab);
    }
    void ungrab(const X11GlobalHotKeys::KeyGrab& keyGrab) {
        X11GlobalHotKeys::ungrab(connection_, root_, keyGrab);
        // Waits until the server has handled the ungrab; otherwise a grab sent next on another
        // connection could still be refused.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_key_symbols_t* keySymbols_ = nullptr;
};

// Counts every press of one keycode our connection receives, repeats included.
class KeyPressCounter : public QAbstractNativeEventFilter {
public:
    explicit KeyPressCounter(xcb_keycode_t keycode) : keycode_(keycode) {
        // The base class destructor takes the filter out again, so the counter can live on a
        // test's stack.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type only marks events sent by another client, so it is masked
        // out before the type is compared. For a key press, `detail` is the keycode.
        if (eventType == "xcb_generic_event_t" && (event->response_type & ~0x80) == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == keycode_) {
            ++presses;
        }
        // Letting the event pass keeps the counting from changing what the hot keys see.
        return false;
    }
    int presses = 0;

private:
    xcb_keycode_t keycode_;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave the helper and the test would go on. `tool` must be a string literal, as it is
// joined with the message.
#define REQUIRE_X11_WITH(tool)                                            \
    if (!onX11()) {                                                       \
        GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";        \
    }                                                                     \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty()) { \
        GTEST_SKIP() << tool " is not installed";                         \
    }

class X11GlobalHotKeysTest : public ::testing::Test {
protected:
    // The handler installed, Super+Shift+S as WREN 1 and the witness Super+Shift+D as WREN 2.
    void registerBoth() {
        // An event without an identity is stored as -1, which makes the exact comparisons of
        // `seen` fail.
        ASSERT_TRUE(hotKeys.installEventHandler([this](std::optional<Identity> identity) {
            seen.append(identity ? int(identity->id) : -1);
        }));
        ASSERT_TRUE(hotKeys.registerHotKey(superShiftS, wren1));
        ASSERT_TRUE(hotKeys.registerHotKey(superShiftD, wren2));
    }
    // Presses the witness and waits for it: every earlier key event has been handled.
    void pressWitness() {
        // Counted before the press, so that witnesses from earlier calls cannot end the wait.
        const qsizetype witnesses = seen.count(2);
        ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+d"_qs}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.count(2) > witnesses; }, waitLimitMs));
    }

    X11GlobalHotKeys hotKeys;
    QList<int> seen;
};

TEST_F(X11GlobalHotKeysTest, OffX11NothingCanBeInstalledOrRegistered) {
    if (onX11()) {
        GTEST_SKIP() << "checks the refusal without X";
    }
    EXPECT_FALSE(hotKeys.installEventHandler([](std::optional<Identity>) {}).has_value());
    EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, wren1).has_value());
}

TEST_F(X11GlobalHotKeysTest, TheCombinationIsGrabbedWithEachLockVariant) {
    REQUIRE_X11_WITH("xdotool");
    OtherClient client;
    const auto keyGrab = client.resolve(superShiftS);

    EXPECT_FALSE(keyGrab.keycodes.empty());
    EXPECT_TRUE(keyGrab.modifiers & XCB_MOD_MASK_SHIFT);
    EXPECT_TRUE(keyGrab.modifiers & XCB_MOD_MASK_4) << "Super is Mod4 on Xvfb";
    EXPECT_EQ(keyGrab.lockMask, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) << "Num Lock is Mod2 on Xvfb";
    // Caps Lock and Num Lock can each be on or off, which gives 2 x 2 = 4 modifier sets. All are
    // needed because an X grab matches the modifier state exactly.
    EXPECT_EQ(keyGrab.modifierVariants().size(), 4u);
}

TEST_F(X11GlobalHotKeysTest, EachPressOfSuperShiftSIsOneEventWithId1) {
    REQUIRE_X11_WITH("xdotool");
    registerBoth();

    ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs}));
    pressWitness();
    EXPECT_EQ(seen, (QList<int>{1, 2}));

    // Two presses sent in one go must not merge into one: `seen` grows by 1, 1 and the witness's
    // 2.
    ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs, u"super+shift+s"_qs}));
    pressWitness();
    EXPECT_EQ(seen, (QList<int>{1, 2, 1, 1, 2}));
}

TEST_F(X11GlobalHotKeysTest, OtherModifiersDoNotTrigger) {
    REQUIRE_X11_WITH("xdotool");
    registerBoth();

    // The first three lack a required modifier, the last two hold one too many. Only the witness
    // may show up afterwards.
    ASSERT_TRUE(xdotool({u"key"_qs, u"super+s"_qs, u"shift+s"_qs, u"s"_qs, u"super+shift+alt+s"_qs,
                         u"ctrl+super+shift+s"_qs}));
    pressWitness();

    EXPECT_EQ(seen, QList<int>{2});
}

TEST_F(X11GlobalHotKeysTest, CapsLockAndNumLockDoNotMatter) {
    REQUIRE_X11_WITH("xdotool");
    registerBoth();
    struct LocksOff {
        bool caps = false;
        bool num = false;
        // The lock state belongs to the server and would outlast this test. The flags follow each
        // toggle, so even after a failed ASSERT only the locks that are still on get pressed
        // again.
        ~LocksOff() {
            if (caps) xdotool({u"key"_qs, u"Caps_Lock"_qs});
            if (num) xdotool({u"key"_qs, u"Num_Lock"_qs});
        }
    } locks;

    ASSERT_TRUE(xdotool({u"key"_qs, u"Caps_Lock"_qs}));
    locks.caps = true;
    ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs}));
    pressWitness();
    ASSERT_TRUE(xdotool({u"key"_qs, u"Num_Lock"_qs}));
    locks.num = true;
    ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs}));
    pressWitness();
    // Turns Caps Lock off again and leaves Num Lock on alone. With the two rounds above, each
    // combination with at least one lock on has been pressed once.
    ASSERT_TRUE(xdotool({u"key"_qs, u"Caps_Lock"_qs}));
    locks.caps = false;
    ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs}));
    pressWitness();

    EXPECT_EQ(seen, (QList<int>{1, 2, 1, 2, 1, 2}));
}

TEST_F(X11GlobalHotKeysTest, AGrabHeldElsewhereRefusesTheRegistrationAndLeavesNoneOfOurs) {
    REQUIRE_X11_WITH("xdotool");
    OtherClient rival;
    auto keyGrab = rival.resolve(superShiftS);
    // The rival holds only the last variant we try, so our first ones succeed
    // and have to be taken back.
    const auto variants = keyGrab.modifierVariants();
    // A lockMask of 0 adds no variants, so the rival holds exactly this one modifier set.
    X11GlobalHotKeys::KeyGrab lastVariant{keyGrab.keycodes, variants.back(), 0};
    ASSERT_TRUE(rival.grab(lastVariant));

    EXPECT_FALSE(hotKeys.registerHotKey(superShiftS, wren1).has_value());

    rival.ungrab(lastVariant);
    // The grabs we took back were sent on Qt's connection and have to be handled before another
    // client tries the keys.
    syncWithServer();
    OtherClient fresh;
    // This asks for all four variants at once, so a single one still held by us would be enough to
    // refuse it.
    EXPECT_TRUE(fresh.grab(keyGrab)) << "a grab of ours was left behind";
    fresh.ungrab(keyGrab);
}

TEST_F(X11GlobalHotKeysTest, AGrabOfOursRefusesOtherClientsUntilUnregistered) {
    REQUIRE_X11_WITH("xdotool");
    const auto hotKey = hotKeys.registerHotKey(superShiftS, wren1);
    ASSERT_TRUE(hotKey.has_value());
    // Our grab has to be in place at the server before the other client competes for it on its own
    // connection.
    syncWithServer();
    OtherClient other;
    const auto keyGrab = other.resolve(superShiftS);
    EXPECT_FALSE(other.grab(keyGrab));

    hotKeys.unregisterHotKey(*hotKey);
    syncWithServer();

    EXPECT_TRUE(other.grab(keyGrab));
    other.ungrab(keyGrab);
}

TEST_F(X11GlobalHotKeysTest, HoldingTheKeysIsOnePress) {
    REQUIRE_X11_WITH("xset");
    if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    registerBoth();
    // Repeats after 100 ms, every 20 ms (Xvfb's own delay is 660 ms).
    ASSERT_TRUE(run(u"xset"_qs, {u"r"_qs, u"rate"_qs, u"100"_qs, u"50"_qs}));
    // The repeat rate applies to the whole server, so it is put back on every way out of the test,
    // a failed ASSERT included.
    struct RateBack {
        ~RateBack() { run(u"xset"_qs, {u"r"_qs, u"rate"_qs, u"660"_qs, u"25"_qs}); }
    } rateBack;
    OtherClient client;
    KeyPressCounter counter(client.resolve(superShiftS).keycodes.front());

    ASSERT_TRUE(xdotool({u"keydown"_qs, u"super+shift+s"_qs}));
    // With a delay of 100 ms and an interval of 20 ms, 300 ms leave room for about ten repeats.
    // The check below asks for just more than two presses, so a slow machine still passes.
    QTest::qWait(300);  // the server makes the repeats in real time
    ASSERT_TRUE(xdotool({u"keyup"_qs, u"super+shift+s"_qs}));
    pressWitness();

    // Without this proof that repeats arrived, the single 1 in `seen` would show nothing.
    EXPECT_GT(counter.presses, 2) << "the server repeated the key";
    EXPECT_EQ(seen, (QList<int>{1, 2}));
}

TEST_F(X11GlobalHotKeysTest, TheGrabFollowsTheKeyToAnotherKeycode) {
    REQUIRE_X11_WITH("xmodmap");
    if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    registerBoth();
    OtherClient client;
    const auto before = client.resolve(superShiftS);
    // Only this one keycode is emptied below; a second one carrying s would keep the old grab
    // useful and spoil the test.
    ASSERT_EQ(before.keycodes.size(), 1u);
    const QString oldKeycode = QString::number(before.keycodes.front());
    const QString newKeycode = u"93"_qs;  // empty on Xvfb's map
    // The keyboard map is shared by all clients of the server, so the destructor empties the new
    // keycode and gives s back to the old one, also after a failed ASSERT.
    struct MapBack {
        QString oldKeycode, newKeycode;
        ~MapBack() {
            run(u"xmodmap"_qs, {u"-e"_qs, u"keycode "_qs + newKeycode + u" = NoSymbol"_qs, u"-e"_qs,
                                u"keycode "_qs + oldKeycode + u" = s S s S"_qs});
        }
    } mapBack{oldKeycode, newKeycode};

    ASSERT_TRUE(run(u"xmodmap"_qs, {u"-e"_qs, u"keycode "_qs + oldKeycode + u" = NoSymbol"_qs,
                                    u"-e"_qs, u"keycode "_qs + newKeycode + u" = s S"_qs}));
    // `client` has already looked up its symbols in the old map, so a new connection is used to
    // read the changed one.
    OtherClient afterwards;
    ASSERT_EQ(afterwards.resolve(superShiftS).keycodes, std::vector<xcb_keycode_t>{93});
    // xdotool now types s on the new keycode; once we have heard of the change
    // and grabbed it anew, the press reaches us.
    for (int attempt = 0; attempt < 50 && !seen.contains(1); ++attempt) {
        // Presses made before the new grab exists are lost to us, hence up to 50 tries. The
        // witness's key has not moved, so it arrives in each round, and waiting for it runs the
        // event loop in which we learn of the change.
        ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs}));
        pressWitness();
    }
    ASSERT_TRUE(seen.contains(1));
    // The tries leave a varying number of witnesses behind; without them the last comparison can
    // be exact.
    seen.clear();
    ASSERT_TRUE(xdotool({u"key"_qs, u"super+shift+s"_qs}));
    pressWitness();

    EXPECT_EQ(seen, (QList<int>{1, 2}));
}

}  // namespace
