#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "platform/KeyMonitors.h"

class HyprlandIpc;

// Key monitors in a Hyprland session. Our X11 monitors only hear keys while
// an XWayland window has the focus, so while a global monitor is installed
// Escape is also bound in Hyprland itself, to its `event` dispatcher with a
// token of this process, which we read back from the event socket; the
// binding goes when the last global monitor does. The focused application
// does not see that Escape. When the user's config binds Escape itself, or
// Hyprland has no `event` dispatcher, nothing is bound and Escape reaches us
// only through our own windows.
class HyprlandKeyMonitors final : public QObject, public KeyMonitors {
    Q_OBJECT

public:
    // `x11` keeps serving the local monitors and whatever it hears globally.
    HyprlandKeyMonitors(KeyMonitors& x11, std::unique_ptr<HyprlandIpc> ipc);
    ~HyprlandKeyMonitors() override;

    std::optional<MonitorId> addLocalKeyDownMonitor(LocalHandler handler) override;
    std::optional<MonitorId> addGlobalKeyDownMonitor(GlobalHandler handler) override;
    void removeMonitor(MonitorId id) override;

    // The data our Escape binding sends, unique to this process.
    static QString escapeToken(qint64 processId);

private:
    void customEvent(const QString& data);
    void configReloaded();
    bool bindEscape();
    void unbindEscape();

    KeyMonitors& x11_;
    std::unique_ptr<HyprlandIpc> ipc_;
    MonitorId nextId_ = 1;
    // Our id → the X11 monitor's id, when it made one.
    std::map<MonitorId, std::optional<MonitorId>> monitors_;
    std::map<MonitorId, GlobalHandler> globalHandlers_;
    bool escapeBound_ = false;
};
