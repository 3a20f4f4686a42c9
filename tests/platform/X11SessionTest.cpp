// Behaviour that needs a real X server. Offscreen these tests check only that
// nothing happens; run the binary with QT_QPA_PLATFORM=xcb under Xvfb to
// exercise the X11 side (scripts run it that way as well).
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMargins>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/linux/QtScreens.h"
#include "platform/linux/X11KeyMonitors.h"
#include "platform/linux/X11PanelWindowHints.h"

namespace {

// Upper bound in milliseconds for the waits below. They return as soon as their condition holds,
// so the generous value costs time only when something fails.
constexpr int waitLimitMs = 10000;

// Asks which platform plugin Qt loaded, so a QGuiApplication must exist. An X server that happens
// to be running does not count while the tests use another plugin.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Blocks until the tool exits or the limit passes and returns its standard output alone. A tool
// that cannot start gives an empty string, and the exit status is not looked at, so callers judge
// by the text or by the effect. The arguments go over as a list, without a shell, and need no
// quoting.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(waitLimitMs);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and let the test run on. The argument must be a string literal: it goes into
// QStringLiteral and is joined to the text after it.
#define REQUIRE_X11_WITH(tool)                                            \
    if (!onX11()) {                                                       \
        GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";        \
    }                                                                     \
    if (QStandardPaths::findExecutable(QStringLiteral(tool)).isEmpty()) { \
        GTEST_SKIP() << tool " is not installed";                         \
    }

TEST(X11SessionTest, OffX11PanelHintsDoNothingAndNoCompositorIsReported) {
    if (onX11()) {
        GTEST_SKIP() << "checks the fallback without X";
    }
    X11PanelWindowHints hints;
    QWidget panel;

    hints.prepareFloatingPanel(panel, PanelWindowHints::Keys::escape);
    hints.panelShown(panel);

    EXPECT_FALSE(hints.compositorActive());
    // This flag lives on the Qt side and would show even without an X server, so its absence tells
    // that preparing left it alone.
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
}

TEST(X11SessionTest, MainScreenIsAScreenQtKnows) {
    QtScreens screens;

    const auto main = screens.mainScreen();
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(screens.screens().contains(*main));
    // Runs on either platform: the count has to match Qt's own list whether that comes from X or
    // from the offscreen plugin.
    EXPECT_EQ(screens.screens().size(), QGuiApplication::screens().size());
}

TEST(X11SessionTest, FloatingPanelSkipsTaskbarAndPagerOnEveryDesktop) {
    REQUIRE_X11_WITH("xprop");
    X11PanelWindowHints hints;
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.resize(100, 50);

    // Hints go on before the panel is mapped, since a window manager reads the initial state when
    // the window first appears.
    hints.prepareFloatingPanel(panel, PanelWindowHints::Keys::none);
    // Asking for winId() creates the native window, which lets xprop inspect the properties while
    // the panel is still hidden.
    const QString id = QString::number(panel.winId());
    const QString before =
        runTool(u"xprop"_qs, {u"-id"_qs, id, u"_NET_WM_STATE"_qs, u"_NET_WM_DESKTOP"_qs});
    EXPECT_TRUE(before.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_qs)) << before.toStdString();
    EXPECT_TRUE(before.contains(u"_NET_WM_STATE_SKIP_PAGER"_qs)) << before.toStdString();
    // 4294967295 is 0xFFFFFFFF, the value that puts a window on all desktops.
    EXPECT_TRUE(before.contains(u"_NET_WM_DESKTOP(CARDINAL) = 4294967295"_qs))
        << before.toStdString();

    // Qt adds its own states when showing and keeps ours.
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, waitLimitMs));
    // The id from before show() is used again, so this also fails if showing replaced the native
    // window.
    const QString after = runTool(u"xprop"_qs, {u"-id"_qs, id, u"_NET_WM_STATE"_qs});
    EXPECT_TRUE(after.contains(u"_NET_WM_STATE_ABOVE"_qs)) << after.toStdString();
    EXPECT_TRUE(after.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_qs)) << after.toStdString();
}

// A second client on the X server, listening on the root window as a window
// manager would for the requests clients send there.
class RootListener {
public:
    // Null arguments take the display from the environment. Going through a connection separate
    // from Qt's shows what the server tells other clients, not what Qt remembers about its
    // windows.
    RootListener() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Substructure notify delivers the client messages sent to the root, and property change
        // is what serverTime() waits for. Neither mask is exclusive to one client, so the listener
        // can run beside a real window manager.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // xcb only queues requests; the flush gets the event selection on its way before a test
        // shows a window.
        xcb_flush(connection_);
    }
    ~RootListener() { xcb_disconnect(connection_); }
    // The destructor closes the connection, so a copy would close it a second time.
    RootListener(const RootListener&) = delete;
    RootListener& operator=(const RootListener&) = delete;

    // Makes a round trip to the server. The 0 for only_if_exists creates an atom nobody has used
    // yet, so a valid name gets a number. xcb allocates replies with malloc and leaves them to the
    // caller, hence std::free as the deleter; a failed request gives XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The server's time now, from a property change on the root.
    xcb_timestamp_t serverTime() {
        const xcb_atom_t probe = atom("_CLIPWREN_TEST_TIME");
        // Appending zero elements leaves the property's contents alone but still makes the server
        // send a PropertyNotify with its current time.
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, root_, probe, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection_);
        // Zero stands for no answer yet and is also what a timeout returns, so the caller has to
        // check for it.
        xcb_timestamp_t time = 0;
        QTest::qWaitFor(
            [&] {
                // Takes everything off the queue and drops what does not match. A client message
                // that arrives during this wait is lost to waitForMessage(), so the time must be
                // read before the windows under test are shown.
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                    // The top bit of response_type marks events that a client sent and is masked
                    // off to leave the plain event code. Client messages carry that bit, so the
                    // comparison in waitForMessage() depends on the same mask.
                    if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                        const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                        if (notify->atom == probe) {
                            time = notify->time;
                        }
                    }
                    std::free(event);
                }
                return time != 0;
            },
            waitLimitMs);
        return time;
    }

    // The next client message of this type sent to the root.
    std::optional<xcb_client_message_event_t> waitForMessage(xcb_atom_t type) {
        std::optional<xcb_client_message_event_t> found;
        QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                    if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE &&
                        reinterpret_cast<xcb_client_message_event_t*>(event)->type == type) {
                        // Copied by value, as the event's memory is freed just below.
                        found = *reinterpret_cast<xcb_client_message_event_t*>(event);
                    }
                    std::free(event);
                }
                return found.has_value();
            },
            waitLimitMs);
        return found;
    }

    // How many numbers the window's property holds (0 when it has none).
    uint32_t propertyLength(xcb_window_t window, const char* name) {
        // value_len counts items of the property's own format, so four 32-bit margins give 4. The
        // limit of 64 is in four-byte units, far above what is asked for here. A missing property
        // yields a reply of length 0, the same result as no reply.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr),
            &std::free);
        return reply ? reply->value_len : 0;
    }

    // Asks the server, not Qt, whether the window bypasses the window manager. An
    // override-redirect window is mapped without the manager being consulted.
    bool overrideRedirect(xcb_window_t window) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        return reply && reply->override_redirect;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

TEST(X11SessionTest, OnXWaylandOnlyAPanelListeningForEscapeIsManagedAndAsksForTheFocusNow) {
    if (!onX11()) {
        GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
    }
    // The mode is passed in explicitly, so the XWayland behaviour can be tested on a plain X
    // server.
    X11PanelWindowHints hints(X11PanelWindowHints::Mode::xwaylandFocusForKeys);
    RootListener listener;
    // Both panels start with the same flags and attributes; the keys given to
    // prepareFloatingPanel() are what sets them apart.
    const Qt::WindowFlags nonActivating = Qt::Tool | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    QWidget card(nullptr, nonActivating);
    card.setAttribute(Qt::WA_ShowWithoutActivating);
    card.setGeometry(10, 10, 100, 50);
    QWidget toolbar(nullptr, nonActivating);
    toolbar.setAttribute(Qt::WA_ShowWithoutActivating);
    toolbar.setGeometry(200, 10, 100, 50);

    hints.prepareFloatingPanel(card, PanelWindowHints::Keys::none);
    hints.prepareFloatingPanel(toolbar, PanelWindowHints::Keys::escape);
    EXPECT_TRUE(listener.overrideRedirect(static_cast<xcb_window_t>(card.winId())));
    EXPECT_FALSE(listener.overrideRedirect(static_cast<xcb_window_t>(toolbar.winId())));
    // The flag has to go for the toolbar, because a window that refuses the focus would never
    // receive Escape.
    EXPECT_FALSE(toolbar.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // A managed window's size is the glass's for the compositor once it
    // knows of drawn shadows, which would cut the toolbar.
    hints.setFrameExtents(card, QMargins(4, 4, 4, 4));
    hints.setFrameExtents(toolbar, QMargins(4, 4, 4, 4));
    EXPECT_EQ(
        listener.propertyLength(static_cast<xcb_window_t>(card.winId()), "_GTK_FRAME_EXTENTS"), 4U);
    EXPECT_EQ(
        listener.propertyLength(static_cast<xcb_window_t>(toolbar.winId()), "_GTK_FRAME_EXTENTS"),
        0U);

    // The request must not be older than anything the user did before the
    // toolbar appeared, or the window manager refuses it.
    const xcb_timestamp_t before = listener.serverTime();
    // With a time of 0 the age comparison at the end would hold for any request.
    ASSERT_NE(before, 0U);
    card.show();
    hints.panelShown(card);
    toolbar.show();
    hints.panelShown(toolbar);

    // The card, mapped first, would have asked first.
    const auto request = listener.waitForMessage(listener.atom("_NET_ACTIVE_WINDOW"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->window, static_cast<xcb_window_t>(toolbar.winId()));
    // Format 32 is what makes reading the payload through data32 valid.
    EXPECT_EQ(request->format, 32);
    EXPECT_EQ(request->data.data32[0], 1U) << "from an application";
    // Equal is allowed, since server times count whole milliseconds and the request may fall into
    // the same one.
    EXPECT_GE(request->data.data32[1], before);
}

TEST(X11SessionTest, GlobalMonitorSeesKeysPressedAnywhere) {
    REQUIRE_X11_WITH("xdotool");
    X11KeyMonitors monitors;
    QList<int> seen;
    const auto id = monitors.addGlobalKeyDownMonitor([&](int keyCode) { seen.append(keyCode); });
    ASSERT_TRUE(id.has_value());

    // xdotool injects the key into the server itself and the test shows no window, so the monitor
    // cannot be relying on the focus.
    runTool(u"xdotool"_qs, {u"key"_qs, u"Escape"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, waitLimitMs));
    // Comparing the whole list also catches a press that is reported twice.
    EXPECT_EQ(seen, QList<int>{KeyMonitors::escapeKeyCode});

    runTool(u"xdotool"_qs, {u"key"_qs, u"a"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2; }, waitLimitMs));
    // Keys other than Escape arrive under one shared code, so the monitor does not tell which
    // letter was typed.
    EXPECT_EQ(seen, (QList<int>{KeyMonitors::escapeKeyCode, KeyMonitors::otherKeyCode}));

    // Removed: later presses are not reported. A second monitor added afterwards
    // is the witness that events are flowing again and the first stays silent.
    monitors.removeMonitor(*id);
    QList<int> witness;
    ASSERT_TRUE(monitors.addGlobalKeyDownMonitor([&](int keyCode) { witness.append(keyCode); }));
    runTool(u"xdotool"_qs, {u"key"_qs, u"Escape"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !witness.isEmpty(); }, waitLimitMs));
    // Still 2: the Escape that reached the witness added nothing to the first list.
    EXPECT_EQ(seen.size(), 2);
}

}  // namespace
