#pragma once

#include "platform/DesktopKeyBinding.h"

// The desktop's keyboard settings as a test sets them up: our shortcut there or not,
// the keys another shortcut holds, and writes that fail.
class FakeDesktopKeyBinding : public DesktopKeyBinding {
public:
    QString desktopName() const override { return QStringLiteral("GNOME"); }
    State state() const override {
        return present ? State::present : locked ? State::locked : State::absent;
    }
    Addition add(GlobalHotKeys::KeyCombination keys) override {
        ++addCalls;
        if (!writable) {
            return {Addition::Outcome::failed, {}};
        }
        if (!takenBy.isEmpty()) {
            return {Addition::Outcome::taken, takenBy};
        }
        present = true;
        boundKeys = keys;
        return {Addition::Outcome::added, {}};
    }
    bool remove() override {
        ++removeCalls;
        if (!writable) {
            return false;
        }
        present = false;
        return true;
    }

    // The settings are locked against changes.
    bool locked = false;
    bool writable = true;
    bool present = false;
    // The name of another shortcut that holds the keys, when not empty.
    QString takenBy;
    GlobalHotKeys::KeyCombination boundKeys;
    int addCalls = 0;
    int removeCalls = 0;
};
