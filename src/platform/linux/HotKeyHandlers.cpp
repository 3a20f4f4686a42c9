/*
 * Stores callbacks by reference and passes each hot-key press to them.
 */
#include "platform/linux/HotKeyHandlers.h"

#include <utility>

void HotKeyHandlers::add(GlobalHotKeys::EventHandlerRef ref, GlobalHotKeys::EventHandler handler) {
    handlers_.emplace(ref, std::move(handler));
}

void HotKeyHandlers::remove(GlobalHotKeys::EventHandlerRef ref) {
    handlers_.erase(ref);
}

void HotKeyHandlers::deliver(GlobalHotKeys::HotKeyIdentity identity) const {
    // A handler may add or erase entries, which could invalidate the iterator; the copy stays
    // whole.
    const auto snapshot = handlers_;
    for (const auto& [ref, handler] : snapshot) {
        if (handlers_.count(ref) != 0) {
            handler(identity);
        }
    }
}
