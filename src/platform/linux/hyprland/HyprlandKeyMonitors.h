#pragma once

#include <QString>
#include <memory>

#include "platform/linux/BoundEscapeKeyMonitors.h"

class HyprlandIpc;

// Key monitors in a Hyprland session: Escape is bound to Hyprland's `event`
// dispatcher with a token of this process, which we read back from the
// event socket, and bound again after a config reload. When the user's
// config binds Escape itself, or Hyprland has no `event` dispatcher, nothing
// is bound and Escape reaches us only through our own windows.
class HyprlandKeyMonitors final : public BoundEscapeKeyMonitors {
    Q_OBJECT

public:
    HyprlandKeyMonitors(KeyMonitors& x11, std::unique_ptr<HyprlandIpc> ipc);
    ~HyprlandKeyMonitors() override;

    // The data our Escape binding sends, unique to this process.
    static QString escapeToken(qint64 processId);

protected:
    bool bindEscape() override;
    void unbindEscape() override;

private:
    void customEvent(const QString& data);

    std::unique_ptr<HyprlandIpc> ipc_;
};
