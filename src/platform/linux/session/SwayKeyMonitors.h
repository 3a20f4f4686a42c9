#pragma once

#include <QString>
#include <memory>

#include "platform/linux/BoundEscapeKeyMonitors.h"

class SwayIpc;

// Key monitors in a sway session: Escape is bound with bindsym to a no-op
// command of ours, whose runs sway reports over its IPC.
class SwayKeyMonitors final : public BoundEscapeKeyMonitors {
    Q_OBJECT

public:
    SwayKeyMonitors(KeyMonitors& x11, std::unique_ptr<SwayIpc> ipc);
    ~SwayKeyMonitors() override;

    // The no-op command our Escape binding runs, unique to this process.
    static QString escapeCommand(qint64 processId);

protected:
    bool bindEscape() override;
    void unbindEscape() override;

private:
    void bindingRun(const QString& command);

    std::unique_ptr<SwayIpc> ipc_;
};
