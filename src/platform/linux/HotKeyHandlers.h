#pragma once

#include <map>

#include "platform/GlobalHotKeys.h"

// The event handlers installed on a hot-key implementation, each under the
// reference it was given, and the call of all of them for one press.
class HotKeyHandlers {
public:
    void add(GlobalHotKeys::EventHandlerRef ref, GlobalHotKeys::EventHandler handler);
    void remove(GlobalHotKeys::EventHandlerRef ref);
    // Calls each handler with the identity of the hot key pressed. Handlers
    // may remove themselves or others while they run: one removed is not
    // called any more.
    void deliver(GlobalHotKeys::HotKeyIdentity identity) const;

private:
    std::map<GlobalHotKeys::EventHandlerRef, GlobalHotKeys::EventHandler> handlers_;
};
