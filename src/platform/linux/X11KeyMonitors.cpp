#include "platform/linux/X11KeyMonitors.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <vector>

#include "platform/linux/X11Display.h"

// What is needed to receive and read raw key presses while global monitors exist.
struct X11KeyMonitors::RawKeyEvents {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t xinputOpcode = 0;
    xcb_key_symbols_t* keySymbols = nullptr;
};

namespace {

// Selects (or, with an empty mask, deselects) raw key presses of every master keyboard.
// Master devices only: selecting all devices reports each press twice.
void selectRawKeyPresses(xcb_connection_t* connection, xcb_window_t root, bool enabled) {
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = enabled ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS : 0;
    xcb_input_xi_select_events(connection, root, 1, &selection.head);
    xcb_flush(connection);
}

bool serverHasXInput2(xcb_connection_t* connection) {
    xcb_generic_error_t* error = nullptr;
    // Ask for the version Qt itself uses: the server refuses a client that asks
    // for an earlier version than it already agreed. Such a BadValue (a newer
    // Qt agreeing a later 2.x) still means XInput2 is there.
    xcb_input_xi_query_version_reply_t* reply = xcb_input_xi_query_version_reply(
        connection, xcb_input_xi_query_version(connection, 2, 2), &error);
    const bool supported = (reply != nullptr && reply->major_version >= 2) ||
                           (error != nullptr && error->error_code == XCB_VALUE);
    std::free(reply);
    std::free(error);
    return supported;
}

// Whether the key produces Escape in any of its levels (raw events carry no modifiers).
bool isEscape(xcb_key_symbols_t* keySymbols, xcb_keycode_t keycode) {
    xcb_keycode_t* escapeKeys = xcb_key_symbols_get_keycode(keySymbols, XK_Escape);
    bool found = false;
    for (xcb_keycode_t* key = escapeKeys; key != nullptr && *key != XCB_NO_SYMBOL; ++key) {
        found = found || *key == keycode;
    }
    std::free(escapeKeys);
    return found;
}

template <typename Handlers, typename Call>
void callEach(const Handlers& handlers, Call call) {
    // Handlers may add or remove monitors while they run: walk a snapshot and
    // skip the ones removed in the meantime.
    const Handlers snapshot = handlers;
    for (const auto& [id, handler] : snapshot) {
        if (handlers.count(id) != 0 && call(handler)) {
            return;
        }
    }
}

}  // namespace

X11KeyMonitors::X11KeyMonitors() = default;

X11KeyMonitors::~X11KeyMonitors() {
    stopRawKeyEvents();
    if (!localHandlers_.empty() && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

std::optional<KeyMonitors::MonitorId> X11KeyMonitors::addLocalKeyDownMonitor(LocalHandler handler) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return std::nullopt;
    }
    if (localHandlers_.empty()) {
        application->installEventFilter(this);
    }
    const MonitorId id = nextId_++;
    localHandlers_.emplace(id, std::move(handler));
    return id;
}

std::optional<KeyMonitors::MonitorId> X11KeyMonitors::addGlobalKeyDownMonitor(
    GlobalHandler handler) {
    if (globalHandlers_.empty() && !startRawKeyEvents()) {
        return std::nullopt;
    }
    const MonitorId id = nextId_++;
    globalHandlers_.emplace(id, std::move(handler));
    return id;
}

void X11KeyMonitors::removeMonitor(MonitorId id) {
    if (localHandlers_.erase(id) != 0 && localHandlers_.empty() &&
        QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    if (globalHandlers_.erase(id) != 0 && globalHandlers_.empty()) {
        stopRawKeyEvents();
    }
}

bool X11KeyMonitors::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the window first and is then passed on to the focus
    // widget and its parents; looking at the window only sees each press once.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) {
        return false;
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int keyCode =
        keyEvent->key() == Qt::Key_Escape ? KeyMonitors::escapeKeyCode : KeyMonitors::otherKeyCode;
    bool consumed = false;
    callEach(localHandlers_, [&](const LocalHandler& handler) {
        consumed = handler(keyCode) || consumed;
        return false;
    });
    return consumed;
}

bool X11KeyMonitors::startRawKeyEvents() {
    const auto display = X11Display::current();
    if (!display) {
        return false;
    }
    xcb_connection_t* connection = display->connection();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (xinput == nullptr || !xinput->present || !serverHasXInput2(connection)) {
        return false;
    }
    auto raw = std::make_unique<RawKeyEvents>();
    raw->connection = connection;
    raw->root = display->rootWindow();
    raw->xinputOpcode = xinput->major_opcode;
    raw->keySymbols = xcb_key_symbols_alloc(connection);
    if (raw->keySymbols == nullptr) {
        return false;
    }
    raw_ = std::move(raw);
    QCoreApplication::instance()->installNativeEventFilter(this);
    selectRawKeyPresses(raw_->connection, raw_->root, true);
    return true;
}

void X11KeyMonitors::stopRawKeyEvents() {
    if (!raw_) {
        return;
    }
    selectRawKeyPresses(raw_->connection, raw_->root, false);
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    xcb_key_symbols_free(raw_->keySymbols);
    raw_.reset();
}

bool X11KeyMonitors::nativeEventFilter(const QByteArray& eventType, void* message,
                                       qintptr* /*result*/) {
    if (!raw_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t responseType = event->response_type & ~0x80;
    if (responseType == XCB_MAPPING_NOTIFY) {
        // The keyboard layout changed: Escape may sit on another key now.
        xcb_refresh_keyboard_mapping(
            raw_->keySymbols,
            reinterpret_cast<xcb_mapping_notify_event_t*>(const_cast<xcb_generic_event_t*>(event)));
        return false;
    }
    if (responseType != XCB_GE_GENERIC) {
        return false;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != raw_->xinputOpcode ||
        generic->event_type != XCB_INPUT_RAW_KEY_PRESS) {
        return false;
    }
    const auto* press = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
    const auto keycode = static_cast<xcb_keycode_t>(press->detail);
    const int keyCode = isEscape(raw_->keySymbols, keycode) ? KeyMonitors::escapeKeyCode
                                                            : KeyMonitors::otherKeyCode;
    callEach(globalHandlers_, [&](const GlobalHandler& handler) {
        handler(keyCode);
        return false;
    });
    // Observe only: Qt and the other clients see the event as usual.
    return false;
}
