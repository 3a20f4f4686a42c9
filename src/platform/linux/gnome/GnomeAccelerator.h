#pragma once

#include <QString>
#include <optional>

#include "platform/GlobalHotKeys.h"

// Key combinations as GNOME's keyboard settings write them: modifiers in angle
// brackets, then the key's name ("<Shift><Super>s").
class GnomeAccelerator {
public:
    // The form GNOME's own settings write; nothing for a key other than a
    // letter or a digit.
    static std::optional<QString> format(GlobalHotKeys::KeyCombination keys);
    // The combination an accelerator names, reading the modifier spellings
    // GNOME accepts (<Ctrl>, <Primary>, <Mod4> …) in any order and case.
    // Nothing for an empty or disabled one, for modifiers we have no name
    // for, and for keys other than a letter or a digit (Print, F1, slash).
    static std::optional<GlobalHotKeys::KeyCombination> parse(const QString& accelerator);
};
