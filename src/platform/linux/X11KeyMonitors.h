#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <map>
#include <memory>

#include "platform/KeyMonitors.h"

// Key-press observers. Local ones filter the key presses Qt delivers to our
// windows and may swallow them; global ones read XInput2 raw key presses from
// the X server, which arrive whichever client has the focus or a grab. Raw
// events are only asked for while a global monitor exists.
class X11KeyMonitors final : public QObject, public QAbstractNativeEventFilter, public KeyMonitors {
    Q_OBJECT

public:
    X11KeyMonitors();
    ~X11KeyMonitors() override;

    std::optional<MonitorId> addLocalKeyDownMonitor(LocalHandler handler) override;
    std::optional<MonitorId> addGlobalKeyDownMonitor(GlobalHandler handler) override;
    void removeMonitor(MonitorId id) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct RawKeyEvents;

    bool startRawKeyEvents();
    void stopRawKeyEvents();

    MonitorId nextId_ = 1;
    std::map<MonitorId, LocalHandler> localHandlers_;
    std::map<MonitorId, GlobalHandler> globalHandlers_;
    std::unique_ptr<RawKeyEvents> raw_;
};
