#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "platform/KeyMonitors.h"

class SwayIpc;

// Key monitors in a sway session. Our X11 monitors only hear keys while an
// XWayland window has the focus, so while a global monitor is installed
// Escape is also bound in sway itself (to a no-op command of ours whose runs
// sway reports over its IPC) and unbound when the last one goes. Unlike on
// X11, the focused application does not see that Escape.
class SwayKeyMonitors final : public QObject, public KeyMonitors {
    Q_OBJECT

public:
    // `x11` keeps serving the local monitors and whatever it hears globally.
    SwayKeyMonitors(KeyMonitors& x11, std::unique_ptr<SwayIpc> ipc);
    ~SwayKeyMonitors() override;

    std::optional<MonitorId> addLocalKeyDownMonitor(LocalHandler handler) override;
    std::optional<MonitorId> addGlobalKeyDownMonitor(GlobalHandler handler) override;
    void removeMonitor(MonitorId id) override;

    // The no-op command our Escape binding runs, unique to this process.
    static QString escapeCommand(qint64 processId);

private:
    void bindingRun(const QString& command);
    bool bindEscape();
    void unbindEscape();

    KeyMonitors& x11_;
    std::unique_ptr<SwayIpc> ipc_;
    MonitorId nextId_ = 1;
    // Our id → the X11 monitor's id, when it made one.
    std::map<MonitorId, std::optional<MonitorId>> monitors_;
    std::map<MonitorId, GlobalHandler> globalHandlers_;
    bool escapeBound_ = false;
};
