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
    : BoundEscapeKeyMonitors(x11), ipc_(std::move(ipc)) {
    connect(ipc_.get(), &HyprlandIpc::customEvent, this, &HyprlandKeyMonitors::customEvent);
    // A reload drops the bindings made at run time.
    connect(ipc_.get(), &HyprlandIpc::configReloaded, this, &HyprlandKeyMonitors::bindEscapeAgain);
}

HyprlandKeyMonitors::~HyprlandKeyMonitors() {
    releaseEscape();
}

QString HyprlandKeyMonitors::escapeToken(qint64 processId) {
    return QStringLiteral("clipwren-escape-%1").arg(processId);
}

void HyprlandKeyMonitors::customEvent(const QString& data) {
    if (data.trimmed() == escapeToken(QCoreApplication::applicationPid())) {
        escapePressed();
    }
}

bool HyprlandKeyMonitors::bindEscape() {
    const auto binds = ipc_->requestJson(QStringLiteral("binds"));
    // Escape is the user's where their config binds it.
    if (!binds || configBindsEscape(*binds) || !ipc_->listenToEvents()) {
        return false;
    }
    return ipc_->keyword(QStringLiteral("bind"),
                         escapeCombination + QStringLiteral(",event,") +
                             escapeToken(QCoreApplication::applicationPid()));
}

void HyprlandKeyMonitors::unbindEscape() {
    ipc_->keyword(QStringLiteral("unbind"), escapeCombination);
}
