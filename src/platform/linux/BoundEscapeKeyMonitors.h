#pragma once

#include <QObject>
#include <map>
#include <optional>

#include "platform/KeyMonitors.h"

// Key monitors in a Wayland compositor that can bind Escape for us. Our X11
// monitors only hear keys while an XWayland window has the focus, so while
// a global monitor is installed Escape is also bound in the compositor
// itself, and unbound when the last one goes; unlike on X11, the focused
// application does not see that Escape. Subclasses make and remove the
// binding and report its presses.
class BoundEscapeKeyMonitors : public QObject, public KeyMonitors {
    Q_OBJECT

public:
    // `x11` keeps serving the local monitors and whatever it hears globally.
    explicit BoundEscapeKeyMonitors(KeyMonitors& x11) : x11_(x11) {}

    std::optional<MonitorId> addLocalKeyDownMonitor(LocalHandler handler) final;
    std::optional<MonitorId> addGlobalKeyDownMonitor(GlobalHandler handler) final;
    void removeMonitor(MonitorId id) final;

protected:
    // Binds Escape in the compositor; false when it cannot be had.
    virtual bool bindEscape() = 0;
    virtual void unbindEscape() = 0;

    // The compositor reports a press of our Escape binding.
    void escapePressed();
    // The compositor dropped its bindings (a config reload): ours is made again.
    void bindEscapeAgain();
    // Unbinds what is bound; subclasses call it as they go, while they can.
    void releaseEscape();

private:
    KeyMonitors& x11_;
    MonitorId nextId_ = 1;
    // Our id → the X11 monitor's id, when it made one.
    std::map<MonitorId, std::optional<MonitorId>> monitors_;
    std::map<MonitorId, GlobalHandler> globalHandlers_;
    bool escapeBound_ = false;
};
