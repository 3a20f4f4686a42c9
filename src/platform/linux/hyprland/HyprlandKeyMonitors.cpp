#include "platform/linux/hyprland/HyprlandKeyMonitors.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <utility>

#include "platform/linux/hyprland/HyprlandIpc.h"

namespace {

// Escape without modifiers, as the bind keyword takes it.
const QString escapeCombination = QStringLiteral(",Escape");

// Whether the config binds Escape without modifiers outside any submap.
bool configBindsEscape(const QJsonDocument& binds) {
    for (const QJsonValue& value : binds.array()) {
        const QJsonObject binding = value.toObject();
        if (binding.value(QLatin1String("modmask")).toInt() == 0 &&
            binding.value(QLatin1String("submap")).toString().isEmpty() &&
            binding.value(QLatin1String("key"))
                    .toString()
                    .compare(QLatin1String("Escape"), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

HyprlandKeyMonitors::HyprlandKeyMonitors(KeyMonitors& x11, std::unique_ptr<HyprlandIpc> ipc)
    : x11_(x11), ipc_(std::move(ipc)) {
    connect(ipc_.get(), &HyprlandIpc::customEvent, this, &HyprlandKeyMonitors::customEvent);
    connect(ipc_.get(), &HyprlandIpc::configReloaded, this, &HyprlandKeyMonitors::configReloaded);
}

HyprlandKeyMonitors::~HyprlandKeyMonitors() {
    unbindEscape();
}

QString HyprlandKeyMonitors::escapeToken(qint64 processId) {
    return QStringLiteral("clipwren-escape-%1").arg(processId);
}

std::optional<KeyMonitors::MonitorId> HyprlandKeyMonitors::addLocalKeyDownMonitor(
    LocalHandler handler) {
    const std::optional<MonitorId> x11 = x11_.addLocalKeyDownMonitor(std::move(handler));
    if (!x11) {
        return std::nullopt;
    }
    const MonitorId id = nextId_++;
    monitors_.emplace(id, x11);
    return id;
}

std::optional<KeyMonitors::MonitorId> HyprlandKeyMonitors::addGlobalKeyDownMonitor(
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

void HyprlandKeyMonitors::removeMonitor(MonitorId id) {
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

void HyprlandKeyMonitors::customEvent(const QString& data) {
    if (!escapeBound_ || data.trimmed() != escapeToken(QCoreApplication::applicationPid())) {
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

void HyprlandKeyMonitors::configReloaded() {
    // A reload drops the bindings made at run time.
    if (escapeBound_) {
        escapeBound_ = false;
        bindEscape();
    }
}

bool HyprlandKeyMonitors::bindEscape() {
    const auto binds = ipc_->requestJson(QStringLiteral("binds"));
    // Escape is the user's where their config binds it.
    if (!binds || configBindsEscape(*binds) || !ipc_->listenToEvents()) {
        return false;
    }
    escapeBound_ =
        ipc_->keyword(QStringLiteral("bind"), escapeCombination + QStringLiteral(",event,") +
                                                  escapeToken(QCoreApplication::applicationPid()));
    return escapeBound_;
}

void HyprlandKeyMonitors::unbindEscape() {
    if (escapeBound_) {
        escapeBound_ = false;
        ipc_->keyword(QStringLiteral("unbind"), escapeCombination);
    }
}
