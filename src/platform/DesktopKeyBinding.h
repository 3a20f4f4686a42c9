#pragma once

#include <QString>

#include "platform/GlobalHotKeys.h"

// A shortcut kept in the desktop's own keyboard settings that runs Clipwren,
// where the desktop gives applications no other way to a global shortcut.
// The desktop runs the command itself, which reaches the running instance
// like any second launch. Written only when the user asks, and removable.
class DesktopKeyBinding {
public:
    enum class State {
        // Not in the desktop's settings.
        absent,
        // Ours is in the desktop's settings (whatever keys the user gave it since).
        present,
        // Not in the desktop's settings, which are locked against changes.
        locked,
    };

    struct Addition {
        enum class Outcome {
            added,
            // Another shortcut of the desktop's settings has these keys; nothing was written.
            taken,
            // The settings could not be written.
            failed,
        };
        Outcome outcome = Outcome::failed;
        // For `taken`: the name of the shortcut holding the keys, as the settings show it.
        QString holder;
    };

    virtual ~DesktopKeyBinding() = default;

    // The desktop whose keyboard settings hold the shortcut, for messages: "GNOME".
    virtual QString desktopName() const = 0;
    virtual State state() const = 0;
    // Adds our shortcut for these keys, or sets its keys when it is there already.
    virtual Addition add(GlobalHotKeys::KeyCombination keys) = 0;
    // Takes ours out of the desktop's settings; true when it is gone (or was never there).
    virtual bool remove() = 0;
};
