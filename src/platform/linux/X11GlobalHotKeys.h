#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/GlobalHotKeys.h"
#include "platform/linux/HotKeyHandlers.h"
#include "platform/linux/KeyRepeatFilter.h"

// Hot keys as passive key grabs on the root window. A combination becomes one
// grab per keycode that carries its key and per state of the lock keys (Caps
// Lock, Num Lock), since the server matches modifiers exactly; a grab another
// client holds refuses the registration. Presses arrive through Qt's native
// event filter; auto-repeat while the keys are held is not a new press.
// Nothing is available without an X11 connection (offscreen, Wayland).
class X11GlobalHotKeys final : public QAbstractNativeEventFilter, public GlobalHotKeys {
public:
    // A combination as this server's keyboard map spells it.
    struct KeyGrab {
        std::vector<xcb_keycode_t> keycodes;
        uint16_t modifiers = 0;  // the exact core modifier mask
        uint16_t lockMask = 0;   // Lock and Num Lock, which a press may carry or not
        // Every modifier mask to grab: `modifiers` with each subset of the lock masks.
        std::vector<uint16_t> modifierVariants() const;
        bool matches(xcb_keycode_t keycode, uint16_t state) const;

        friend bool operator==(const KeyGrab&, const KeyGrab&) = default;
    };

    // Nothing when the key has no keycode in the current map.
    static std::optional<KeyGrab> resolve(xcb_connection_t* connection,
                                          xcb_key_symbols_t* keySymbols, KeyCombination keys);
    // All of the grab's checked key grabs, or, when the server refuses one
    // (another client holds it), none of them.
    static bool grab(xcb_connection_t* connection, xcb_window_t root, const KeyGrab& keyGrab);
    static void ungrab(xcb_connection_t* connection, xcb_window_t root, const KeyGrab& keyGrab);

    X11GlobalHotKeys();
    ~X11GlobalHotKeys() override;
    X11GlobalHotKeys(const X11GlobalHotKeys&) = delete;
    X11GlobalHotKeys& operator=(const X11GlobalHotKeys&) = delete;

    std::optional<EventHandlerRef> installEventHandler(EventHandler handler) override;
    void removeEventHandler(EventHandlerRef handler) override;
    std::optional<HotKeyRef> registerHotKey(KeyCombination keys, HotKeyIdentity identity) override;
    void unregisterHotKey(HotKeyRef hotKey) override;
    QString route() const override;

    // On XWayland the grab only hears keys while an X11 window has the focus;
    // the settings say so.
    void setOnXWayland(bool onXWayland) { onXWayland_ = onXWayland; }

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Server;
    struct HotKey {
        KeyCombination keys;
        HotKeyIdentity identity;
        KeyGrab keyGrab;  // empty keycodes when the key left the keyboard map
        KeyRepeatFilter repeats;
    };

    bool connect();
    void keyboardMapChanged();

    std::unique_ptr<Server> server_;
    quint64 nextRef_ = 1;
    HotKeyHandlers handlers_;
    std::map<HotKeyRef, HotKey> hotKeys_;
    bool onXWayland_ = false;
};
