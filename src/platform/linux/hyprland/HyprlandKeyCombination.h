#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "platform/GlobalHotKeys.h"

// Key combinations as Hyprland's bind keyword takes them: the modifier names
// and the key's keysym name, separated by a comma ("SUPER SHIFT,S"), and as
// its bind list (j/binds) reports them: a modifier mask and a key name.
class HyprlandKeyCombination {
public:
    // The modifier mask bits of Hyprland's bind list (those of wlroots).
    enum ModifierBit : quint32 {
        shiftBit = 1 << 0,
        capsBit = 1 << 1,
        controlBit = 1 << 2,
        altBit = 1 << 3,
        mod2Bit = 1 << 4,
        mod3Bit = 1 << 5,
        superBit = 1 << 6,
        mod5Bit = 1 << 7,
    };

    // "SUPER SHIFT CTRL ALT" as far as held, a comma, then the key, letters
    // in capitals as Hyprland's documentation writes them; both bind and
    // unbind take it. Nothing for a key no keysym name is known for.
    static std::optional<QString> format(GlobalHotKeys::KeyCombination keys);
    // The mask the bind list gives a binding of `modifiers` (ours: GlobalHotKeys::Modifier).
    static quint32 modifierMask(quint32 modifiers);
    // Whether a binding of the bind list holds `keys`: one of the default
    // submap, of the same key and exactly the same modifiers, whatever its
    // flags (release, locked, non-consuming still take the keys or run
    // beside ours). Mouse bindings and bindings by key code are not ours to judge.
    static bool bindingHolds(const QJsonObject& binding, GlobalHotKeys::KeyCombination keys);
};
