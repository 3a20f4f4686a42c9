#include "platform/linux/session/SwayKeyMonitors.h"

#include <QCoreApplication>
#include <utility>

#include "platform/linux/sway/SwayIpc.h"

namespace {

const QString escapeBinding = QStringLiteral("--no-repeat Escape");

}  // namespace

SwayKeyMonitors::SwayKeyMonitors(KeyMonitors& x11, std::unique_ptr<SwayIpc> ipc)
    : x11_(x11), ipc_(std::move(ipc)) {
    connect(ipc_.get(), &SwayIpc::bindingRun, this, &SwayKeyMonitors::bindingRun);
}

SwayKeyMonitors::~SwayKeyMonitors() {
    unbindEscape();
}

QString SwayKeyMonitors::escapeCommand(qint64 processId) {
    return QStringLiteral("nop clipwren-escape-%1").arg(processId);
}

std::optional<KeyMonitors::MonitorId> SwayKeyMonitors::addLocalKeyDownMonitor(
    LocalHandler handler) {
    const std::optional<MonitorId> x11 = x11_.addLocalKeyDownMonitor(std::move(handler));
    if (!x11) {
        return std::nullopt;
    }
    const MonitorId id = nextId_++;
    monitors_.emplace(id, x11);
    return id;
}

std::optional<KeyMonitors::MonitorId> SwayKeyMonitors::addGlobalKeyDownMonitor(
    GlobalHandler handler) {
    // Both may report the same press (an XWayland window focused); handlers
    // of a global monitor take a press twice without harm.
    const std::optional<MonitorId> x11 = x11_.addGlobalKeyDownMonitor(handler);
    const bool escape = escapeBound_ || bindEscape();
    if (!x11 && !escape) {
        return std::nullopt;
    }
    const MonitorId id = nextId_++;
    monitors_.emplace(id, x11);
    globalHandlers_.emplace(id, std::move(handler));
    return id;
}

void SwayKeyMonitors::removeMonitor(MonitorId id) {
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
        unbindEscape();
    }
}

void SwayKeyMonitors::bindingRun(const QString& command) {
    if (command.simplified() != escapeCommand(QCoreApplication::applicationPid())) {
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

bool SwayKeyMonitors::bindEscape() {
    if (!ipc_->subscribeToBindings()) {
        return false;
    }
    escapeBound_ = ipc_->runCommand(
        QStringLiteral("bindsym %1 %2")
            .arg(escapeBinding, escapeCommand(QCoreApplication::applicationPid())));
    return escapeBound_;
}

void SwayKeyMonitors::unbindEscape() {
    if (escapeBound_) {
        escapeBound_ = false;
        ipc_->runCommand(QStringLiteral("unbindsym ") + escapeBinding);
    }
}
