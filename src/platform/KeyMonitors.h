#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// Observers of key presses: local ones see presses in our own windows and may
// consume them; global ones see presses anywhere on the desktop and cannot.
// Key codes are the program's own virtual key codes (see the constants).
class KeyMonitors {
public:
    using MonitorId = quint64;
    using LocalHandler = std::function<bool(int keyCode)>;  // true consumes the press
    using GlobalHandler = std::function<void(int keyCode)>;

    static constexpr int escapeKeyCode = 53;
    static constexpr int otherKeyCode = -1;  // any key without a code of its own

    virtual ~KeyMonitors() = default;

    // Nothing when the platform cannot provide such a monitor.
    virtual std::optional<MonitorId> addLocalKeyDownMonitor(LocalHandler handler) = 0;
    virtual std::optional<MonitorId> addGlobalKeyDownMonitor(GlobalHandler handler) = 0;
    virtual void removeMonitor(MonitorId id) = 0;
};
