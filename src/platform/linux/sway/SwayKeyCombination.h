#pragma once

#include <QString>
#include <optional>

#include "platform/GlobalHotKeys.h"

// Key combinations as sway's bindsym spells them: modifiers and the key's
// keysym name joined by '+', as in "Mod4+Shift+s".
class SwayKeyCombination {
public:
    // Our spelling: Mod4 (Super), Shift, Ctrl, Mod1 (Alt), in that order, then
    // the key. Nothing for a key no keysym name is known for (control characters).
    static std::optional<QString> format(GlobalHotKeys::KeyCombination keys);
    // Any spelling sway accepts: modifier names in any order and case and
    // under each of their names, keysym names in any case ("S" is "s"),
    // Unicode keysyms ("U0073"). Nothing for a combination ours never is:
    // other modifiers (Lock, Mod2, Mod3, Mod5), mouse buttons, several keys,
    // keys that are no character.
    static std::optional<GlobalHotKeys::KeyCombination> parse(const QString& text);

    // The keysym name of a character, and the character of a keysym name.
    static std::optional<QString> keysymName(char32_t key);
    static std::optional<char32_t> keyOfKeysymName(const QString& name);
};
