#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// System-wide hot keys: a key combination that reaches us whichever
// application is in front. Two steps, as the platform's event manager has
// them: an event handler is installed, which hears every hot key of ours that
// is pressed, and hot keys are registered, each with an identity of our
// choosing that the handler is given back. Either step may be refused.
class GlobalHotKeys {
public:
    using EventHandlerRef = quint64;
    using HotKeyRef = quint64;

    enum Modifier : quint32 {
        noModifier = 0,
        super = 1 << 0,
        shift = 1 << 1,
        control = 1 << 2,
        alt = 1 << 3,
    };

    // A key and the exact modifiers held with it. The key is the character on
    // its cap, lower case ('s'); other modifiers held at the same time make a
    // different combination, the lock keys (Caps Lock, Num Lock) do not.
    struct KeyCombination {
        char32_t key = 0;
        quint32 modifiers = noModifier;

        friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
    };

    // Our own name for a registered hot key: a four-character signature and a number.
    struct HotKeyIdentity {
        quint32 signature = 0;
        quint32 id = 0;

        friend bool operator==(const HotKeyIdentity&, const HotKeyIdentity&) = default;
    };

    // Called on the main thread for each press of a registered hot key, with its
    // identity, or nothing when the identity cannot be read. Releases are not reported.
    using EventHandler = std::function<void(std::optional<HotKeyIdentity> identity)>;

    static constexpr quint32 fourCharCode(const char (&code)[5]) {
        return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) |
               (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
    }

    virtual ~GlobalHotKeys() = default;

    // Nothing when the platform refuses.
    virtual std::optional<EventHandlerRef> installEventHandler(EventHandler handler) = 0;
    virtual void removeEventHandler(EventHandlerRef handler) = 0;
    // Nothing when the platform refuses, for instance because another
    // application holds the same combination.
    virtual std::optional<HotKeyRef> registerHotKey(KeyCombination keys,
                                                    HotKeyIdentity identity) = 0;
    virtual void unregisterHotKey(HotKeyRef hotKey) = 0;

    // How a registered hot key reaches us, for the settings, where the way
    // is not the obvious one ("a sway binding ..."); empty otherwise.
    virtual QString route() const { return {}; }
};
