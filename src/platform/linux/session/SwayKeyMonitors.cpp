/*
 * Binds Escape in sway to a command carrying our process id and picks that command out of the
 * binding runs sway reports, so another instance's binding is ignored.
 */
#include "platform/linux/session/SwayKeyMonitors.h"

#include <QCoreApplication>
#include <utility>

#include "platform/linux/sway/SwayIpc.h"

namespace {

const QString escapeBinding = QStringLiteral("--no-repeat Escape");

}  // namespace

SwayKeyMonitors::SwayKeyMonitors(KeyMonitors& x11, std::unique_ptr<SwayIpc> ipc)
    : BoundEscapeKeyMonitors(x11), ipc_(std::move(ipc)) {
    connect(ipc_.get(), &SwayIpc::bindingRun, this, &SwayKeyMonitors::bindingRun);
}

// Released here, while ipc_ exists and unbindEscape() still resolves to this class; neither holds
// in the base destructor.
SwayKeyMonitors::~SwayKeyMonitors() {
    releaseEscape();
}

QString SwayKeyMonitors::escapeCommand(qint64 processId) {
    return QStringLiteral("nop clipwren-escape-%1").arg(processId);
}

void SwayKeyMonitors::bindingRun(const QString& command) {
    if (command.simplified() == escapeCommand(QCoreApplication::applicationPid())) {
        escapePressed();
    }
}

bool SwayKeyMonitors::bindEscape() {
    // Subscribed before binding, so no press goes unreported.
    if (!ipc_->subscribeToBindings()) {
        return false;
    }
    return ipc_->runCommand(
        QStringLiteral("bindsym %1 %2")
            .arg(escapeBinding, escapeCommand(QCoreApplication::applicationPid())));
}

void SwayKeyMonitors::unbindEscape() {
    ipc_->runCommand(QStringLiteral("unbindsym ") + escapeBinding);
}
