#include "platform/linux/BoundEscapeKeyMonitors.h"

#include <utility>

std::optional<KeyMonitors::MonitorId> BoundEscapeKeyMonitors::addLocalKeyDownMonitor(
    LocalHandler handler) {
    const std::optional<MonitorId> x11 = x11_.addLocalKeyDownMonitor(std::move(handler));
    if (!x11) {
        return std::nullopt;
    }
    const MonitorId id = nextId_++;
    monitors_.emplace(id, x11);
    return id;
}

std::optional<KeyMonitors::MonitorId> BoundEscapeKeyMonitors::addGlobalKeyDownMonitor(
    GlobalHandler handler) {
    // Both may report the same press (an XWayland window focused); handlers
    // of a global monitor take a press twice without harm.
    const std::optional<MonitorId> x11 = x11_.addGlobalKeyDownMonitor(handler);
    if (!escapeBound_) {
        escapeBound_ = bindEscape();
    }
    if (!x11 && !escapeBound_) {
        return std::nullopt;
    }
    const MonitorId id = nextId_++;
    monitors_.emplace(id, x11);
    globalHandlers_.emplace(id, std::move(handler));
    return id;
}

void BoundEscapeKeyMonitors::removeMonitor(MonitorId id) {
    const auto found = monitors_.find(id);
    if (found == monitors_.end()) {
        return;
    }
    if (found->second) {
        x11_.removeMonitor(*found->second);
    }
    monitors_.erase(found);
    globalHandlers_.erase(id);
    if (globalHandlers_.empty()) {
        releaseEscape();
    }
}

void BoundEscapeKeyMonitors::escapePressed() {
    if (!escapeBound_) {
        return;
    }
    // Handlers may remove monitors while they run.
    const auto handlers = globalHandlers_;
    for (const auto& [id, handler] : handlers) {
        if (globalHandlers_.count(id) != 0) {
            handler(escapeKeyCode);
        }
    }
}

void BoundEscapeKeyMonitors::bindEscapeAgain() {
    if (escapeBound_) {
        escapeBound_ = bindEscape();
    }
}

void BoundEscapeKeyMonitors::releaseEscape() {
    if (escapeBound_) {
        escapeBound_ = false;
        unbindEscape();
    }
}
