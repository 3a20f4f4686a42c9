#include "platform/linux/X11GlobalHotKeys.h"

#include <X11/keysym.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/linux/X11Display.h"

// The X connection Qt opened, and what we read from it once.
struct X11GlobalHotKeys::Server {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* keySymbols = nullptr;
    // The first event code of the XKEYBOARD extension; 0 without it.
    uint8_t xkbEventBase = 0;

    ~Server() {
        if (keySymbols != nullptr) {
            xcb_key_symbols_free(keySymbols);
        }
    }
};

namespace {

// XKB event kinds (the second byte of an XKB event) after which keys may have moved.
constexpr uint8_t xkbNewKeyboardNotify = 0;
constexpr uint8_t xkbMapNotify = 1;
// Shift, Lock, Control and Mod1 to Mod5; the higher bits of a key event's state are buttons.
constexpr uint16_t coreModifiers = 0xff;

xcb_keysym_t keysymOf(char32_t key) {
    // Latin-1 keysyms equal their code points; the rest use the Unicode range.
    if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff)) {
        return key;
    }
    return 0x01000000 | key;
}

std::vector<xcb_keycode_t> keycodesOf(xcb_key_symbols_t* keySymbols, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> keycodes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(keySymbols, keysym);
    for (xcb_keycode_t* key = found; key != nullptr && *key != XCB_NO_SYMBOL; ++key) {
        if (std::find(keycodes.begin(), keycodes.end(), *key) == keycodes.end()) {
            keycodes.push_back(*key);
        }
    }
    std::free(found);
    return keycodes;
}

// Which of the eight core modifiers carry Super, Alt and Num Lock in the
// server's modifier map.
struct ModifierMasks {
    uint16_t super = 0;
    uint16_t alt = 0;
    uint16_t numLock = 0;
};

ModifierMasks readModifierMasks(xcb_connection_t* connection, xcb_key_symbols_t* keySymbols) {
    ModifierMasks masks;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply != nullptr) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            const auto mask = static_cast<uint16_t>(1u << modifier);
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
                if (keycode == 0) {
                    continue;
                }
                for (int column = 0; column < 4; ++column) {
                    switch (xcb_key_symbols_get_keysym(keySymbols, keycode, column)) {
                        case XK_Super_L:
                        case XK_Super_R:
                            masks.super |= mask;
                            break;
                        case XK_Alt_L:
                        case XK_Alt_R:
                        case XK_Meta_L:
                        case XK_Meta_R:
                            masks.alt |= mask;
                            break;
                        case XK_Num_Lock:
                            masks.numLock |= mask;
                            break;
                        default:
                            break;
                    }
                }
            }
        }
        std::free(reply);
    }
    // The usual places, when the map does not say.
    if (masks.super == 0) {
        masks.super = XCB_MOD_MASK_4;
    }
    if (masks.alt == 0) {
        masks.alt = XCB_MOD_MASK_1;
    }
    // Lock and Shift are never Num Lock, even on an odd map.
    masks.numLock &= ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_SHIFT);
    return masks;
}

uint8_t xkbEventBase(xcb_connection_t* connection) {
    static constexpr char name[] = "XKEYBOARD";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, std::strlen(name), name), nullptr);
    const uint8_t base = reply != nullptr && reply->present ? reply->first_event : 0;
    std::free(reply);
    return base;
}

}  // namespace

std::vector<uint16_t> X11GlobalHotKeys::KeyGrab::modifierVariants() const {
    std::vector<uint16_t> variants;
    const uint16_t lock = lockMask & XCB_MOD_MASK_LOCK;
    const uint16_t numLock = lockMask & ~XCB_MOD_MASK_LOCK;
    for (const uint16_t extra : {uint16_t(0), lock, numLock, uint16_t(lock | numLock)}) {
        const auto variant = static_cast<uint16_t>(modifiers | extra);
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

bool X11GlobalHotKeys::KeyGrab::matches(xcb_keycode_t keycode, uint16_t state) const {
    return std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end() &&
           (state & coreModifiers & ~lockMask) == modifiers;
}

std::optional<X11GlobalHotKeys::KeyGrab> X11GlobalHotKeys::resolve(xcb_connection_t* connection,
                                                                   xcb_key_symbols_t* keySymbols,
                                                                   KeyCombination keys) {
    KeyGrab keyGrab;
    keyGrab.keycodes = keycodesOf(keySymbols, keysymOf(keys.key));
    if (keyGrab.keycodes.empty()) {
        return std::nullopt;
    }
    const ModifierMasks masks = readModifierMasks(connection, keySymbols);
    const auto add = [&](quint32 modifier, uint16_t mask) {
        if ((keys.modifiers & modifier) != 0) {
            keyGrab.modifiers |= mask;
        }
    };
    add(super, masks.super);
    add(shift, XCB_MOD_MASK_SHIFT);
    add(control, XCB_MOD_MASK_CONTROL);
    add(alt, masks.alt);
    keyGrab.lockMask =
        static_cast<uint16_t>((XCB_MOD_MASK_LOCK | masks.numLock) & ~keyGrab.modifiers);
    return keyGrab;
}

bool X11GlobalHotKeys::grab(xcb_connection_t* connection, xcb_window_t root,
                            const KeyGrab& keyGrab) {
    struct Attempt {
        xcb_keycode_t keycode;
        uint16_t modifiers;
        xcb_void_cookie_t cookie;
    };
    // Send every grab first, then collect the answers: one round trip in all.
    // Events of a grab go to the root window (owner_events false), where the
    // filter recognises them whichever of our windows has the focus.
    std::vector<Attempt> attempts;
    for (const xcb_keycode_t keycode : keyGrab.keycodes) {
        for (const uint16_t modifiers : keyGrab.modifierVariants()) {
            attempts.push_back({keycode, modifiers,
                                xcb_grab_key_checked(connection, 0, root, modifiers, keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)});
        }
    }
    bool refused = attempts.empty();
    std::vector<const Attempt*> made;
    for (const Attempt& attempt : attempts) {
        xcb_generic_error_t* error = xcb_request_check(connection, attempt.cookie);
        if (error == nullptr) {
            made.push_back(&attempt);
        } else {
            // BadAccess (10) when another client holds the combination; any
            // other error refuses the registration just as well.
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        for (const Attempt* attempt : made) {
            xcb_ungrab_key(connection, attempt->keycode, root, attempt->modifiers);
        }
        xcb_flush(connection);
    }
    return !refused;
}

void X11GlobalHotKeys::ungrab(xcb_connection_t* connection, xcb_window_t root,
                              const KeyGrab& keyGrab) {
    for (const xcb_keycode_t keycode : keyGrab.keycodes) {
        for (const uint16_t modifiers : keyGrab.modifierVariants()) {
            xcb_ungrab_key(connection, keycode, root, modifiers);
        }
    }
    xcb_flush(connection);
}

X11GlobalHotKeys::X11GlobalHotKeys() = default;

X11GlobalHotKeys::~X11GlobalHotKeys() {
    if (!server_) {
        return;
    }
    // The grabs end with the connection anyway; while it lasts, give them back.
    if (X11Display::current()) {
        for (const auto& [ref, hotKey] : hotKeys_) {
            ungrab(server_->connection, server_->root, hotKey.keyGrab);
        }
    }
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11GlobalHotKeys::connect() {
    if (server_) {
        return true;
    }
    const auto display = X11Display::current();
    if (!display) {
        return false;
    }
    auto server = std::make_unique<Server>();
    server->connection = display->connection();
    server->root = display->rootWindow();
    server->keySymbols = xcb_key_symbols_alloc(server->connection);
    if (server->keySymbols == nullptr) {
        return false;
    }
    server->xkbEventBase = xkbEventBase(server->connection);
    server_ = std::move(server);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

std::optional<GlobalHotKeys::EventHandlerRef> X11GlobalHotKeys::installEventHandler(
    EventHandler handler) {
    if (!connect()) {
        return std::nullopt;
    }
    const EventHandlerRef ref = nextRef_++;
    handlers_.add(ref, std::move(handler));
    return ref;
}

void X11GlobalHotKeys::removeEventHandler(EventHandlerRef handler) {
    handlers_.remove(handler);
}

std::optional<GlobalHotKeys::HotKeyRef> X11GlobalHotKeys::registerHotKey(KeyCombination keys,
                                                                         HotKeyIdentity identity) {
    if (!connect()) {
        return std::nullopt;
    }
    const auto keyGrab = resolve(server_->connection, server_->keySymbols, keys);
    if (!keyGrab) {
        qWarning("Global hot key: the key is not on the keyboard map");
        return std::nullopt;
    }
    if (!grab(server_->connection, server_->root, *keyGrab)) {
        qWarning(
            "Global hot key: the X server refused the key grab (another application holds it)");
        return std::nullopt;
    }
    const HotKeyRef ref = nextRef_++;
    hotKeys_.emplace(ref, HotKey{keys, identity, *keyGrab, KeyRepeatFilter()});
    return ref;
}

QString X11GlobalHotKeys::route() const {
    if (!onXWayland_) {
        return {};
    }
    return QStringLiteral(
        "a key grab on XWayland, which only hears it while an X11 window has "
        "the focus. For a shortcut that works everywhere, bind the command "
        "clipwren in your desktop's keyboard settings");
}

void X11GlobalHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    const auto found = hotKeys_.find(hotKey);
    if (found == hotKeys_.end()) {
        return;
    }
    ungrab(server_->connection, server_->root, found->second.keyGrab);
    hotKeys_.erase(found);
}

void X11GlobalHotKeys::keyboardMapChanged() {
    // The key may sit on another keycode now, or a modifier on another bit:
    // grab anew what moved. A grab refused now stays away until the next change.
    if (hotKeys_.empty()) {
        return;
    }
    xcb_key_symbols_t* keySymbols = xcb_key_symbols_alloc(server_->connection);
    if (keySymbols == nullptr) {
        return;
    }
    xcb_key_symbols_free(server_->keySymbols);
    server_->keySymbols = keySymbols;
    for (auto& [ref, hotKey] : hotKeys_) {
        const KeyGrab current =
            resolve(server_->connection, server_->keySymbols, hotKey.keys).value_or(KeyGrab{});
        if (current == hotKey.keyGrab) {
            continue;
        }
        ungrab(server_->connection, server_->root, hotKey.keyGrab);
        hotKey.keyGrab = grab(server_->connection, server_->root, current) ? current : KeyGrab{};
        if (hotKey.keyGrab.keycodes.empty()) {
            qWarning("Global hot key: lost after a keyboard map change");
        }
        hotKey.repeats.reset();
    }
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/) {
    if (!server_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t responseType = event->response_type & ~0x80;
    switch (responseType) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            for (auto& [ref, hotKey] : hotKeys_) {
                if (hotKey.keyGrab.matches(press->detail, press->state) &&
                    hotKey.repeats.press(press->time)) {
                    const HotKeyIdentity identity = hotKey.identity;
                    handlers_.deliver(
                        identity);  // may unregister: touch nothing of ours afterwards
                    return false;
                }
            }
            return false;
        }
        case XCB_KEY_RELEASE: {
            // Whatever modifiers are still held: the key is up again.
            const auto* release = reinterpret_cast<const xcb_key_release_event_t*>(event);
            for (auto& [ref, hotKey] : hotKeys_) {
                const auto& keycodes = hotKey.keyGrab.keycodes;
                if (std::find(keycodes.begin(), keycodes.end(), release->detail) !=
                    keycodes.end()) {
                    hotKey.repeats.release(release->time);
                }
            }
            return false;
        }
        case XCB_MAPPING_NOTIFY: {
            const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
            if (mapping->request != XCB_MAPPING_POINTER) {
                keyboardMapChanged();
            }
            return false;
        }
        default:
            // Clients that use XKB, as Qt does, hear of map changes through it instead.
            if (server_->xkbEventBase != 0 && responseType == server_->xkbEventBase) {
                const uint8_t xkbType = reinterpret_cast<const uint8_t*>(event)[1];
                if (xkbType == xkbMapNotify || xkbType == xkbNewKeyboardNotify) {
                    keyboardMapChanged();
                }
            }
            return false;
    }
}
