#pragma once

#include <QMap>

#include "platform/KeyMonitors.h"

// Monitors a test can press keys into, and count.
class FakeKeyMonitors : public KeyMonitors {
public:
    std::optional<MonitorId> addLocalKeyDownMonitor(LocalHandler handler) override {
        local.insert(++lastId, std::move(handler));
        return lastId;
    }
    std::optional<MonitorId> addGlobalKeyDownMonitor(GlobalHandler handler) override {
        if (!globalAvailable) {
            return std::nullopt;
        }
        global.insert(++lastId, std::move(handler));
        return lastId;
    }
    void removeMonitor(MonitorId id) override {
        local.remove(id);
        global.remove(id);
    }

    // A key press in one of our windows; answers whether a monitor consumed it.
    bool pressLocal(int keyCode) {
        bool consumed = false;
        for (const LocalHandler& handler : QMap(local)) {
            consumed = handler(keyCode) || consumed;
        }
        return consumed;
    }
    // A key press in another application.
    void pressGlobal(int keyCode) {
        for (const GlobalHandler& handler : QMap(global)) {
            handler(keyCode);
        }
    }

    bool globalAvailable = true;
    QMap<MonitorId, LocalHandler> local;
    QMap<MonitorId, GlobalHandler> global;
    MonitorId lastId = 0;
};
